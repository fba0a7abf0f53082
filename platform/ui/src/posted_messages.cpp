#include "platform/ui/posted_messages.h"

#include <mutex>

#include "message_queue.h"

namespace qm::platform::ui {
namespace {

std::mutex g_handlerMutex;
ThreadMessageHandler g_handler;

}  // namespace

BOOL PostMessageOwned(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DropAction onDropped)
{
    return detail::Post(window, message, wParam, lParam, std::move(onDropped)) ? TRUE : FALSE;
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
    return handler && handler(msg);
}

}  // namespace detail
}  // namespace qm::platform::ui
