#include "message_queue.h"

#include "guest_layer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "platform/sync.h"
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
    HWND handle;  // null: a thread message of the UI thread
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::shared_ptr<SendWait> wait;
    DropAction onDropped;  // posts only
    DWORD time = 0;
};

const QEvent::Type kMessageEvent = static_cast<QEvent::Type>(QEvent::User + 0x51);

class Dispatcher;
void TearDown();

// One lock guards handles and queue together, so a post either sees a live
// window and is queued, or fails; never queued for a window already gone.
struct State {
    std::mutex mutex;
    std::unordered_map<uintptr_t, CWnd*> windows;
    uintptr_t nextHandle = 0x10000;
    std::deque<Queued> sent;
    std::deque<Queued> posted;
    QPointer<QObject> dispatcher;
    DWORD uiThread = 0;

    // What is still queued when the process ends is never delivered. A
    // guest's binary can be unloaded while the application lives on: its
    // dispatcher and its post routine, code of this binary, go with it.
    ~State()
    {
        for (Queued& item : posted)
            if (item.onDropped)
                item.onDropped();
        if (dispatcher && QCoreApplication::instance()) {
            qRemovePostRoutine(TearDown);
            delete dispatcher.data();
        }
    }
};

State& state()
{
    static State s;
    return s;
}

void Finish(SendWait& wait, LRESULT result)
{
    std::lock_guard lock(wait.mutex);
    wait.result = result;
    wait.finished = true;
    wait.done.notify_all();
}

void Deliver(Queued& item)
{
    LRESULT result = 0;
    bool delivered = false;
    if (!item.handle) {
        if (!item.wait)
            delivered = DeliverUiThreadMessage(MSG{nullptr, item.message, item.wParam, item.lParam, item.time, {0, 0}});
    } else if (CWnd* window = LookUpWindow(item.handle)) {
        // Through SendMessage so the layer knows a handler is running.
        result = window->SendMessage(item.message, item.wParam, item.lParam);
        delivered = true;
    }
    if (item.wait)
        Finish(*item.wait, result);
    if (!delivered && item.onDropped)
        item.onDropped();
}

// The application is going: what is queued will never be delivered, and
// posts fail from now on (until a new application makes a new dispatcher).
void TearDown()
{
    std::deque<Queued> sent, posted;
    QObject* dispatcher = nullptr;
    {
        std::lock_guard lock(state().mutex);
        sent.swap(state().sent);
        posted.swap(state().posted);
        dispatcher = state().dispatcher.data();
        state().dispatcher = nullptr;
        state().uiThread = 0;
    }
    delete dispatcher;
    for (Queued& item : sent)
        Finish(*item.wait, 0);
    for (Queued& item : posted)
        if (item.onDropped)
            item.onDropped();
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
    // A guest's numbers come from the host's table, taken before the lock:
    // the host's creation messages come back to this copy.
    const HWND hosted = TakeHostHandle();
    State& s = state();
    std::lock_guard lock(s.mutex);
    uintptr_t handle = reinterpret_cast<uintptr_t>(hosted);
    if (!handle) {
        handle = s.nextHandle;
        s.nextHandle += 2;
    }
    s.windows.emplace(handle, window);
    return reinterpret_cast<HWND>(handle);
}

void UnregisterWindow(HWND handle)
{
    {
        std::lock_guard lock(state().mutex);
        state().windows.erase(reinterpret_cast<uintptr_t>(handle));
    }
    ReleaseHostHandle(handle);
}

CWnd* LookUpOwnWindow(HWND handle)
{
    if (!handle)
        return nullptr;
    std::lock_guard lock(state().mutex);
    auto it = state().windows.find(reinterpret_cast<uintptr_t>(handle));
    return it == state().windows.end() ? nullptr : it->second;
}

CWnd* LookUpWindow(HWND handle)
{
    CWnd* own = LookUpOwnWindow(handle);
    return own || !handle ? own : HostWindow(handle);
}

bool IsLiveWindow(HWND handle)
{
    if (!handle)
        return false;
    {
        std::lock_guard lock(state().mutex);
        if (state().windows.count(reinterpret_cast<uintptr_t>(handle)) != 0)
            return true;
    }
    return IsHostWindow(handle);
}

bool Post(HWND handle, UINT message, WPARAM wParam, LPARAM lParam, DropAction onDropped)
{
    // A host window's message goes to the host's queue; a refused post
    // leaves what lParam points at with the poster, as any failed post.
    if (handle && !LookUpOwnWindow(handle) && IsHostWindow(handle))
        return PostToHost(handle, message, wParam, lParam);
    return Enqueue(Queued{handle, message, wParam, lParam, nullptr, std::move(onDropped), MessageTime()}, false);
}

LRESULT SendFromOtherThread(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (handle && !LookUpOwnWindow(handle) && IsHostWindow(handle))
        return SendToHost(handle, message, wParam, lParam);  // the host waits for its UI thread
    auto wait = std::make_shared<SendWait>();
    if (!Enqueue(Queued{handle, message, wParam, lParam, wait, nullptr, MessageTime()}, true))
        return 0;
    std::unique_lock lock(wait->mutex);
    wait->done.wait(lock, [&] { return wait->finished; });
    return wait->result;
}

void CreateDispatcher()
{
    std::lock_guard lock(state().mutex);
    if (state().dispatcher)
        return;
    state().dispatcher = new Dispatcher;
    state().uiThread = GetCurrentThreadId();
    qAddPostRoutine(TearDown);  // runs when the application is destroyed
}

DWORD UiThreadId()
{
    std::lock_guard lock(state().mutex);
    return state().uiThread;
}

DWORD MessageTime()
{
    using namespace std::chrono;
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

size_t PendingMessages()
{
    std::lock_guard lock(state().mutex);
    return state().sent.size() + state().posted.size();
}

}  // namespace qm::platform::ui::detail
