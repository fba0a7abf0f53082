#include "timer.h"

#include "datetime_clock.h"
#include "kocore/error.h"
#include "kocore/object_block.h"
#include "timer_queue.h"

namespace Vu {
namespace {

constexpr uint64_t kUnixEpochTicks = Ko::DateTime::FileTimeOffset + 116444736000000000ull;

// The wall-clock moment of a due time; a local value is taken in the
// current local offset.
TimerQueue::Clock::time_point WallClockMoment(Ko::DateTime due) noexcept
{
    int64_t ticks = static_cast<int64_t>(due.Ticks());
    if (!due.IsUtc())
        ticks -= LocalOffsetTicks();
    const int64_t sinceUnixEpoch = ticks - static_cast<int64_t>(kUnixEpochTicks);
    const auto duration = std::chrono::duration<int64_t, std::ratio<1, 10000000>>(sinceUnixEpoch);
    return TimerQueue::Clock::time_point(std::chrono::duration_cast<TimerQueue::Clock::duration>(duration));
}

}  // namespace

Timer::~Timer() { TimerQueue::Instance().Remove(this); }

bool Timer::TryAddReference() noexcept { return Block::TryAddStrong(Identity()) != 0; }

HRESULT Timer::SetDueTime(Ko::DateTime due)
{
    if (!due.IsValid())
        return SetError(E_INVALIDARG);
    return Guarded([&] {
        std::lock_guard<std::mutex> lock(m_mutex);
        TimerQueue::Instance().Schedule(this, WallClockMoment(due), m_generation + 1);
        ++m_generation;
        m_due = due;
        m_armed = true;
        return S_OK;
    });
}

HRESULT Timer::Cancel()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_generation;
    m_armed = false;
    m_due = Ko::DateTime::Invalid();
    TimerQueue::Instance().Remove(this);
    return S_OK;
}

HRESULT Timer::GetDueTime(Ko::DateTime* out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_armed)
        return S_OK;
    if (out)
        *out = m_due;
    // Compared in the due time's own kind, so a UTC value is not off by the zone.
    const Ko::DateTime now = CurrentDateTime(m_due.IsUtc());
    return m_due.Ticks() > now.Ticks() ? 1 : 2;
}

void Timer::Deliver(uint64_t generation) noexcept
{
    Ko::Handle<Ko::ITimerEvents> events;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_armed || generation != m_generation)
            return;
        events = m_events;
    }
    if (!events)
        return;
    try {
        events->OnTimer(this);
    } catch (...) {
        // A sink's exception must not end the pool thread.
    }
}

}  // namespace Vu
