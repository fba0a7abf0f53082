/*
 * Passes messages to windows with an action attached for the case that they are dropped, and keeps
 * one process-wide handler for thread messages, guarded by a mutex because it may be set and read
 * on different threads.
 */
#include "platform/ui/posted_messages.h"

#include <mutex>

#include "message_queue.h"
#include "platform/ui/ui_application.h"
#include "platform/win_error.h"

namespace qm::platform::ui {
namespace {

std::mutex g_handlerMutex;
ThreadMessageHandler g_handler;

}  // namespace

BOOL PostMessageOwned(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DropAction onDropped)
{
    return detail::Post(window, message, wParam, lParam, std::move(onDropped)) ? TRUE : FALSE;
}

BOOL SendNotifyMessageOwned(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DropAction onDropped)
{
    // Off the UI thread the message is only queued, so TRUE then doesn't mean the window has
    // handled it.
    if (!IsUiThread())
        return PostMessageOwned(window, message, wParam, lParam, std::move(onDropped));
    if (window == nullptr || !IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    SendMessage(window, message, wParam, lParam);
    return TRUE;
}

void SetThreadMessageHandler(ThreadMessageHandler handler)
{
    std::lock_guard lock(g_handlerMutex);
    g_handler = std::move(handler);
}

namespace detail {

bool DeliverUiThreadMessage(const MSG& msg)
{
    ThreadMessageHandler handler;
    {
        // A copy, so that the handler may replace itself.
        std::lock_guard lock(g_handlerMutex);
        handler = g_handler;
    }
    // Called outside the lock; with no handler set the answer is false, meaning not handled.
    return handler && handler(msg);
}

}  // namespace detail
}  // namespace qm::platform::ui
