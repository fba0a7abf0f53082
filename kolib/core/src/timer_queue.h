// The process's timer thread: it waits for the earliest due time and hands
// each due timer to the completion pool. Timers are held weakly: a timer
// whose last reference is gone is skipped, never revived.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>

namespace Vu {

class Timer;

class TimerQueue {
public:
    using Clock = std::chrono::system_clock;

    static TimerQueue& Instance();

    // Replaces any due time queued for the timer. Throws std::system_error
    // when the timer thread cannot be started.
    void Schedule(Timer* timer, Clock::time_point due, uint64_t generation);
    // Forgets the timer's queued due time, if any.
    void Remove(Timer* timer) noexcept;

private:
    struct Entry {
        Timer* timer;
        uint64_t generation;
    };

    TimerQueue() = default;
    void RemoveLocked(Timer* timer) noexcept;
    void Run();

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::multimap<Clock::time_point, Entry> m_due;
    bool m_started = false;
};

}  // namespace Vu
