#include "timer_queue.h"

#include <thread>

#include "Ko/Handle.h"
#include "kocore/completion_pool.h"
#include "timer.h"

namespace Vu {

TimerQueue& TimerQueue::Instance()
{
    // Never destroyed: its thread runs until the process ends.
    static TimerQueue* queue = new TimerQueue();
    return *queue;
}

void TimerQueue::Schedule(Timer* timer, Clock::time_point due, uint64_t generation)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_started) {
        std::thread(&TimerQueue::Run, this).detach();
        m_started = true;
    }
    RemoveLocked(timer);
    m_due.emplace(due, Entry{timer, generation});
    m_changed.notify_one();
}

void TimerQueue::Remove(Timer* timer) noexcept
{
    std::lock_guard<std::mutex> guard(m_lock);
    RemoveLocked(timer);
}

void TimerQueue::RemoveLocked(Timer* timer) noexcept
{
    for (auto it = m_due.begin(); it != m_due.end();) {
        if (it->second.timer == timer)
            it = m_due.erase(it);
        else
            ++it;
    }
}

void TimerQueue::Run()
{
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        if (m_due.empty()) {
            m_changed.wait(lock);
            continue;
        }
        const auto first = m_due.begin();
        if (Clock::now() < first->first) {
            // The wall clock, as absolute Windows timers follow it.
            m_changed.wait_until(lock, first->first);
            continue;
        }
        const Entry entry = first->second;
        m_due.erase(first);
        // A timer being destroyed waits for this lock in its destructor, so
        // its memory is still there while the count is tested.
        if (!entry.timer->TryAddReference())
            continue;
        Ko::Handle<Ko::ITimer> held;
        *held.ReleaseAndGetAddressOf() = entry.timer;
        lock.unlock();
        try {
            CompletionPool::Instance().Submit([held, entry] { entry.timer->Deliver(entry.generation); });
        } catch (...) {
            // No pool thread could take it: the due time is lost, not the timer thread.
        }
        held = nullptr;
        lock.lock();
    }
}

}  // namespace Vu
