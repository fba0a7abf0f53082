/*
 * Runs submitted work on detached threads that share one queue, one lock and the counts of
 * threads, idle threads and long-running work. Submit queues the work and starts a thread when
 * none is idle and the limit allows it. Work that may block calls MayRunLong from inside itself,
 * which raises the limit by one until Run sees that work return.
 */
#include "kocore/completion_pool.h"

#include <thread>

namespace Vu {
namespace {
thread_local bool t_toldMayRunLong = false;
}

CompletionPool& CompletionPool::Instance()
{
    // Never destroyed: completions may still run while the process exits.
    static CompletionPool* pool = new CompletionPool();
    return *pool;
}

CompletionPool::CompletionPool()
{
    // The standard lets this return 0 when the number is unknown; that and a single core both give
    // a limit of 2.
    const unsigned cores = std::thread::hardware_concurrency();
    m_baseLimit = cores < 2 ? 2 : cores;
}

void CompletionPool::StartThreadLocked()
{
    std::thread(&CompletionPool::Run, this).detach();
    ++m_threads;
}

void CompletionPool::Submit(std::function<void()> work)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_idle == 0 && m_threads < m_baseLimit + m_longRunning) {
        try {
            StartThreadLocked();
        } catch (...) {
            if (m_threads == 0)
                throw;  // nothing would ever run it
        }
    }
    m_queue.push_back(std::move(work));
    m_ready.notify_one();
}

void CompletionPool::MayRunLong()
{
    // Repeated calls by one piece of work count once, matching the single decrement in Run.
    if (t_toldMayRunLong)
        return;
    t_toldMayRunLong = true;
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_longRunning;
    if (!m_queue.empty() && m_idle == 0)
        StartThreadLocked();
}

void CompletionPool::Run()
{
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        ++m_idle;
        m_ready.wait(lock, [this] { return !m_queue.empty(); });
        --m_idle;
        std::function<void()> work = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        t_toldMayRunLong = false;
        work();  // the work catches its own exceptions
        const bool wasLong = t_toldMayRunLong;
        t_toldMayRunLong = false;
        lock.lock();
        if (wasLong)
            --m_longRunning;
    }
}

}  // namespace Vu
