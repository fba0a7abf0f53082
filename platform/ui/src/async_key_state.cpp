#include "platform/ui/async_key_state.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <atomic>

#include "platform/ui/ui_application.h"
#include "platform/ui/win_messages.h"

namespace {

std::atomic<bool> g_escapePressed{false};
std::atomic<bool> g_escapeDown{false};
std::atomic<bool> g_installed{false};

// Watches, never consumes: the windows still get their keys.
class EscapeLatchFilter : public QObject {
protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape) {
                const bool down = event->type() == QEvent::KeyPress;
                if (down)
                    g_escapePressed.store(true);
                g_escapeDown.store(down);
            }
        }
        return QObject::eventFilter(target, event);
    }
};

}  // namespace

namespace qm::platform::ui {

void InstallKeyStateLatch()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || !IsUiThread())
        return;
    if (g_installed.exchange(true))
        return;
    // Lives as long as the application; a key event arriving after its end
    // finds no filter because the parent deletes it.
    auto* filter = new EscapeLatchFilter;
    filter->setParent(application);
    application->installEventFilter(filter);
}

void LatchEscapePress()
{
    g_escapePressed.store(true);
}

}  // namespace qm::platform::ui

SHORT GetAsyncKeyState(int virtualKey)
{
    if (virtualKey != static_cast<int>(VK_ESCAPE))
        return 0;
    qm::platform::ui::InstallKeyStateLatch();
    SHORT state = 0;
    if (g_escapePressed.exchange(false))
        state |= 1;
    if (g_escapeDown.load())
        state = static_cast<SHORT>(state | static_cast<SHORT>(0x8000));
    return state;
}
