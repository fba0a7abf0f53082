// Vu::Timer: a one-shot timer for an absolute date-time whose sink runs on a
// pool thread. A cancelled or superseded due time is never delivered.
#pragma once

#include <cstdint>
#include <mutex>

#include "Ko/Handle.h"
#include "Ko/Sync.h"
#include "kocore/object.h"

namespace Vu {

class Timer final : public Ko::Object<Timer, Ko::ITimer> {
public:
    explicit Timer(Ko::ITimerEvents* events) noexcept : m_events(events) {}
    ~Timer() override;

    HRESULT SetDueTime(Ko::DateTime due) override;
    HRESULT Cancel() override;
    HRESULT GetDueTime(Ko::DateTime* out) override;

    // From the timer thread: a strong reference when the timer still lives.
    bool TryAddReference() noexcept;
    // On a pool thread: calls the sink when that arming is still in force.
    void Deliver(uint64_t generation) noexcept;

private:
    Ko::DateTime m_due = Ko::DateTime::Invalid();
    Ko::Handle<Ko::ITimerEvents> m_events;
    std::mutex m_mutex;
    uint64_t m_generation = 0;  // advanced by every arming and cancelling
    bool m_armed = false;
};

}  // namespace Vu
