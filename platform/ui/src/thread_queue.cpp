// The message queues of threads other than the UI thread.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "message_queue.h"
#include "platform/sync.h"
#include "platform/ui/posted_messages.h"
#include "platform/win_error.h"

namespace {

using qm::platform::ui::DropAction;

struct ThreadItem {
    MSG msg;
    DropAction onDropped;
};

struct ThreadQueue {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<ThreadItem> items;
    // Set by PostQuitMessage: WM_QUIT comes once nothing else matches, so
    // what was posted before and after the quit is still handled.
    bool quitPending = false;
    int quitCode = 0;
};

// Posts look a queue up and fill it under the registry's lock, so a thread
// that ends (and unregisters first) cannot miss a message queued for it.
struct Registry {
    std::mutex mutex;
    std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>> queues;
};

Registry& registry()
{
    // Never destroyed: threads may end after static teardown.
    static Registry* r = new Registry;
    return *r;
}

// The calling thread's queue, made on first use and dropped when the
// thread ends; what it still holds then is never delivered.
struct QueueOwner {
    std::shared_ptr<ThreadQueue> queue;
    DWORD id = 0;

    ~QueueOwner()
    {
        if (!queue)
            return;
        {
            std::lock_guard lock(registry().mutex);
            auto it = registry().queues.find(id);
            if (it != registry().queues.end() && it->second == queue)
                registry().queues.erase(it);
        }
        std::deque<ThreadItem> left;
        {
            std::lock_guard lock(queue->mutex);
            left.swap(queue->items);
        }
        for (ThreadItem& item : left)
            if (item.onDropped)
                item.onDropped();
    }
};

thread_local QueueOwner t_owner;

ThreadQueue& OwnQueue()
{
    if (!t_owner.queue) {
        t_owner.queue = std::make_shared<ThreadQueue>();
        t_owner.id = GetCurrentThreadId();
        std::lock_guard lock(registry().mutex);
        registry().queues[t_owner.id] = t_owner.queue;
    }
    return *t_owner.queue;
}

bool Matches(const MSG& msg, UINT filterMin, UINT filterMax)
{
    if (msg.message == WM_QUIT || (filterMin == 0 && filterMax == 0))
        return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

// The checks GetMessage and PeekMessage share; false with the last error.
bool MayRead(LPMSG msg, HWND window)
{
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (qm::platform::ui::detail::UiThreadId() == GetCurrentThreadId()) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    if (window && window != reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    return true;
}

// Takes the pending quit as a message when nothing else matched.
bool TakeQuit(ThreadQueue& queue, LPMSG msg, bool remove)
{
    if (!queue.quitPending)
        return false;
    *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(static_cast<intptr_t>(queue.quitCode)), 0,
               qm::platform::ui::detail::MessageTime(), {0, 0}};
    if (remove)
        queue.quitPending = false;
    return true;
}

// The first matching message's place, or end.
std::deque<ThreadItem>::iterator FindMatch(ThreadQueue& queue, UINT filterMin, UINT filterMax)
{
    for (auto it = queue.items.begin(); it != queue.items.end(); ++it)
        if (Matches(it->msg, filterMin, filterMax))
            return it;
    return queue.items.end();
}

}  // namespace

namespace qm::platform::ui {

BOOL PostThreadMessageOwned(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam, DropAction onDropped)
{
    if (threadId != 0 && threadId == detail::UiThreadId()) {
        if (detail::Post(nullptr, message, wParam, lParam, std::move(onDropped)))
            return TRUE;
        SetLastError(ERROR_INVALID_THREAD_ID);  // the application went meanwhile
        return FALSE;
    }
    std::lock_guard lock(registry().mutex);
    auto it = registry().queues.find(threadId);
    if (threadId == 0 || it == registry().queues.end()) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    ThreadQueue& queue = *it->second;
    {
        std::lock_guard queueLock(queue.mutex);
        queue.items.push_back({MSG{nullptr, message, wParam, lParam, detail::MessageTime(), {0, 0}}, std::move(onDropped)});
    }
    queue.arrived.notify_all();
    return TRUE;
}

}  // namespace qm::platform::ui

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    return qm::platform::ui::PostThreadMessageOwned(threadId, message, wParam, lParam, nullptr);
}

BOOL GetMessage(LPMSG msg, HWND window, UINT filterMin, UINT filterMax)
{
    if (!MayRead(msg, window))
        return -1;
    ThreadQueue& queue = OwnQueue();
    std::unique_lock lock(queue.mutex);
    auto found = queue.items.end();
    queue.arrived.wait(lock, [&] {
        return (found = FindMatch(queue, filterMin, filterMax)) != queue.items.end() || queue.quitPending;
    });
    if (found == queue.items.end()) {
        TakeQuit(queue, msg, true);
        return FALSE;
    }
    *msg = found->msg;
    queue.items.erase(found);
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!MayRead(msg, window))
        return FALSE;
    ThreadQueue& queue = OwnQueue();
    std::lock_guard lock(queue.mutex);
    auto found = FindMatch(queue, filterMin, filterMax);
    if (found == queue.items.end())
        return TakeQuit(queue, msg, (removeFlags & PM_REMOVE) != 0) ? TRUE : FALSE;
    *msg = found->msg;
    if (removeFlags & PM_REMOVE)
        queue.items.erase(found);
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    if (qm::platform::ui::detail::UiThreadId() == GetCurrentThreadId()) {
        qm::platform::ui::detail::QuitUiLoop(exitCode);
        return;
    }
    ThreadQueue& queue = OwnQueue();
    {
        std::lock_guard lock(queue.mutex);
        queue.quitPending = true;
        queue.quitCode = exitCode;
    }
    queue.arrived.notify_all();
}
