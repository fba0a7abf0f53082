// Vu::CancellationToken: a once-only cancelled flag with a copy-on-write list
// of sinks that the cancelling thread calls with no lock held.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "Ko/Handle.h"
#include "Ko/Sync.h"
#include "delegate_array.h"
#include "kocore/object.h"

namespace Vu {

class CancellationToken final : public Ko::Object<CancellationToken, Ko::ICancellationToken, Ko::IEventSource> {
public:
    HRESULT Cancel() override;
    bool IsCancelled() override { return m_cancelled.load(); }
    HRESULT Advise(IUnknown* sink) override;
    HRESULT Unadvise(IUnknown* sink) override;

private:
    using SinkList = DelegateArray<Ko::ICancellationEvent>;

    // Builds the next list from the current one; false when `remove` is not in it.
    bool Replace(Ko::ICancellationEvent* add, Ko::ICancellationEvent* remove);
    Ko::Handle<SinkList> Snapshot();

    std::atomic<bool> m_cancelled{false};
    Ko::Handle<SinkList> m_sinks;
    std::mutex m_writers;  // serialises Advise and Unadvise
    std::mutex m_swap;     // guards replacing and reading m_sinks
};

}  // namespace Vu
