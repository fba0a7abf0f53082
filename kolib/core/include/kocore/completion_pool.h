// The process-wide pool of threads on which asynchronous completions run.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace Vu {

class CompletionPool {
public:
    // The one pool of the process; it lives until the process ends.
    static CompletionPool& Instance();

    // Queues work; throws std::bad_alloc or std::system_error when it cannot.
    void Submit(std::function<void()> work);

    // Called from work running on a pool thread: that work may run long, so
    // the pool may start one more thread for the work queued behind it. Only
    // the first call of each piece of work counts.
    void MayRunLong();

private:
    CompletionPool();
    void StartThreadLocked();
    void Run();

    std::mutex m_lock;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_queue;
    unsigned m_threads = 0;
    unsigned m_idle = 0;
    unsigned m_longRunning = 0;
    unsigned m_baseLimit;
};

}  // namespace Vu
