// A worker thread of the socket tests that runs its own message loop, as a
// thread target of a socket does.
#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <ostream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/sync.h"
#include "platform/ui/posted_messages.h"

class MessageLoopThread {
public:
    // Starts the thread; it has its queue when this returns. Each message
    // but WM_QUIT goes to onMessage on that thread. With read false the
    // thread only holds its queue until Stop.
    void Start(std::function<void(const MSG&)> onMessage, bool read = true)
    {
        m_thread = std::thread([this, onMessage, read] {
            MSG msg;
            PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
            m_ready.set_value(GetCurrentThreadId());
            if (!read) {
                m_leave.get_future().wait();
                return;
            }
            while (GetMessage(&msg, nullptr, 0, 0) > 0) {
                onMessage(msg);
                ++m_handled;
            }
        });
        m_id = m_ready.get_future().get();
        m_read = read;
    }
    DWORD Id() const { return m_id; }
    int Handled() const { return m_handled; }
    // Ends the loop, or the idle thread with what is queued, and waits.
    void Stop()
    {
        if (!m_thread.joinable())
            return;
        if (m_read)
            PostThreadMessage(m_id, WM_QUIT, 0, 0);
        else
            m_leave.set_value();
        m_thread.join();
    }
    ~MessageLoopThread() { Stop(); }

private:
    std::thread m_thread;
    std::promise<DWORD> m_ready;
    std::promise<void> m_leave;
    std::atomic<int> m_handled{0};
    DWORD m_id = 0;
    bool m_read = true;
};

// Where a thread-targeted socket test sends its messages: a worker with a
// loop of its own, or the UI thread's thread-message handler.
struct ThreadTargetCase {
    const char* name;
    bool worker;
    friend void PrintTo(const ThreadTargetCase& c, std::ostream* os) { *os << c.name; }
};

inline auto ThreadTargetCases()
{
    return ::testing::Values(ThreadTargetCase{"WorkerLoop", true}, ThreadTargetCase{"UiThread", false});
}

inline std::string ThreadTargetName(const ::testing::TestParamInfo<ThreadTargetCase>& info)
{
    return info.param.name;
}

// Hands each thread message to take on the chosen thread, until Stop or the
// end of the scope; Id is the thread to target.
class ThreadTarget {
public:
    ThreadTarget(const ThreadTargetCase& where, std::function<BOOL(const MSG&)> take)
    {
        if (where.worker) {
            m_worker.Start([take](const MSG& msg) { take(msg); });
            m_id = m_worker.Id();
        } else {
            qm::platform::ui::SetThreadMessageHandler(std::move(take));
            m_id = GetCurrentThreadId();
        }
    }
    ~ThreadTarget() { qm::platform::ui::SetThreadMessageHandler(nullptr); }
    DWORD Id() const { return m_id; }
    void Stop() { m_worker.Stop(); }

private:
    MessageLoopThread m_worker;
    DWORD m_id = 0;
};
