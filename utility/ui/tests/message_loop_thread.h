// A worker thread of the socket tests that runs its own message loop, as a
// thread target of a socket does.
#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <thread>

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
