#include "message_queue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "platform/ui/wnd.h"
#include "platform/win_error.h"

namespace qm::platform::ui::detail {
namespace {

// A cross-thread send: the caller waits until the UI thread has a result.
struct SendWait {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    LRESULT result = 0;
};

struct Queued {
    HWND handle;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::shared_ptr<SendWait> wait;
};

const QEvent::Type kMessageEvent = static_cast<QEvent::Type>(QEvent::User + 0x51);

class Dispatcher;

// One lock guards handles and queue together, so a post either sees a live
// window and is queued, or fails; never queued for a window already gone.
struct State {
    std::mutex mutex;
    std::unordered_map<uintptr_t, CWnd*> windows;
    uintptr_t nextHandle = 0x10000;
    std::deque<Queued> sent;
    std::deque<Queued> posted;
    QPointer<QObject> dispatcher;
};

State& state()
{
    static State s;
    return s;
}

void Deliver(Queued& item)
{
    LRESULT result = 0;
    if (CWnd* window = LookUpWindow(item.handle))
        result = window->WindowProc(item.message, item.wParam, item.lParam);
    if (item.wait) {
        std::lock_guard lock(item.wait->mutex);
        item.wait->result = result;
        item.wait->finished = true;
        item.wait->done.notify_all();
    }
}

// Each queue entry has one event; an event takes the oldest entry (sent
// messages before posted ones), so nested event loops keep the order.
class Dispatcher : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() != kMessageEvent)
            return QObject::event(e);
        Queued item;
        {
            std::lock_guard lock(state().mutex);
            auto& from = !state().sent.empty() ? state().sent : state().posted;
            if (from.empty())
                return true;
            item = std::move(from.front());
            from.pop_front();
        }
        Deliver(item);
        return true;
    }
};

bool Enqueue(Queued item, bool asSend)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.dispatcher || (item.handle && !s.windows.count(reinterpret_cast<uintptr_t>(item.handle)))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    (asSend ? s.sent : s.posted).push_back(std::move(item));
    QCoreApplication::postEvent(s.dispatcher.data(), new QEvent(kMessageEvent));
    return true;
}

}  // namespace

HWND RegisterWindow(CWnd* window)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    const uintptr_t handle = s.nextHandle;
    s.nextHandle += 2;
    s.windows.emplace(handle, window);
    return reinterpret_cast<HWND>(handle);
}

void UnregisterWindow(HWND handle)
{
    std::lock_guard lock(state().mutex);
    state().windows.erase(reinterpret_cast<uintptr_t>(handle));
}

CWnd* LookUpWindow(HWND handle)
{
    if (!handle)
        return nullptr;
    std::lock_guard lock(state().mutex);
    auto it = state().windows.find(reinterpret_cast<uintptr_t>(handle));
    return it == state().windows.end() ? nullptr : it->second;
}

bool IsLiveWindow(HWND handle)
{
    if (!handle)
        return false;
    std::lock_guard lock(state().mutex);
    return state().windows.count(reinterpret_cast<uintptr_t>(handle)) != 0;
}

bool Post(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Enqueue(Queued{handle, message, wParam, lParam, nullptr}, false);
}

LRESULT SendFromOtherThread(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto wait = std::make_shared<SendWait>();
    if (!Enqueue(Queued{handle, message, wParam, lParam, wait}, true))
        return 0;
    std::unique_lock lock(wait->mutex);
    wait->done.wait(lock, [&] { return wait->finished; });
    return wait->result;
}

void CreateDispatcher()
{
    std::lock_guard lock(state().mutex);
    if (!state().dispatcher)
        state().dispatcher = new Dispatcher;
}

size_t PendingMessages()
{
    std::lock_guard lock(state().mutex);
    return state().sent.size() + state().posted.size();
}

}  // namespace qm::platform::ui::detail
