#include "platform/ui/message_pump.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <vector>

#include "message_queue.h"
#include "platform/ui/ui_application.h"

namespace qm::platform::ui {
namespace {

// Holds back the update requests that would paint, to post them again after.
class PaintDeferral : public QObject {
public:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() != QEvent::UpdateRequest)
            return false;
        held.emplace_back(receiver);
        return true;
    }
    std::vector<QPointer<QObject>> held;
};

}  // namespace

void PumpMessagesWithoutPainting()
{
    EnsureApplication();
    PaintDeferral deferral;
    QCoreApplication::instance()->installEventFilter(&deferral);
    // Messages posted by the handlers themselves are taken too, but a
    // bounded number of rounds keeps a self-reposting handler from spinning.
    for (int round = 0; round < 8; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (detail::PendingMessages() == 0)
            break;
    }
    QCoreApplication::instance()->removeEventFilter(&deferral);
    for (const QPointer<QObject>& receiver : deferral.held)
        if (receiver)
            QCoreApplication::postEvent(receiver.data(), new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}

int RunMessageLoop()
{
    if (QCoreApplication::instance() && !IsUiThread())
        return -1;
    EnsureApplication();
    return QCoreApplication::exec();
}

namespace detail {

void QuitUiLoop(int exitCode)
{
    // Queued behind what is waiting, so that messages posted before the quit
    // are still handled by the loop it ends.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
}

}  // namespace detail

}  // namespace qm::platform::ui
