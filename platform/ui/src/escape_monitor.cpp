#include "platform/ui/escape_monitor.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

#include <memory>
#include <vector>

#include "platform/ui/ui_application.h"

namespace {

// Takes key events out of delivery while the waiting input is drained.
// Esc only sets the flag; other keys are kept, in order, with their target.
class KeyCollector : public QObject {
public:
    bool escapeSeen = false;
    struct Kept {
        QPointer<QObject> target;
        std::unique_ptr<QKeyEvent> event;
    };
    std::vector<Kept> kept;

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            escapeSeen = true;
        } else {
            kept.push_back({target, std::make_unique<QKeyEvent>(key->type(), key->key(), key->modifiers(),
                                                                 key->text(), key->isAutoRepeat(),
                                                                 static_cast<ushort>(key->count()))});
        }
        return true;
    }
};

}  // namespace

void COSPEscapeMonitor::Reset()
{
    m_abort = FALSE;
}

BOOL COSPEscapeMonitor::CheckEscape()
{
    QCoreApplication* application = QCoreApplication::instance();
    // Pumping belongs to the thread that owns the windows; elsewhere the
    // flag is all there is to answer.
    if (application == nullptr || !qm::platform::ui::IsUiThread())
        return m_abort;
    KeyCollector collector;
    application->installEventFilter(&collector);
    // Delivers what is waiting now; keys posted meanwhile by the events being
    // delivered are not waited for.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    application->removeEventFilter(&collector);
    if (collector.escapeSeen)
        m_abort = TRUE;
    for (auto& kept : collector.kept) {
        if (kept.target)
            QCoreApplication::postEvent(kept.target, kept.event.release());
    }
    return m_abort;
}
