// Vu::DelegateArray: the copy-on-write sink list of event sources (a
// cancellation token's, a socket's, an association's). A change builds a new
// list and swaps it in, so firing holds one reference on an immutable list
// and no lock while it calls the sinks.
#pragma once

#include <vector>

#include "Ko/Handle.h"
#include "kocore/object.h"

namespace Vu {

// A published sink list; never changed after it is built.
template <class Sink>
class DelegateArray final : public Ko::Object<DelegateArray<Sink>, IUnknown> {
public:
    // Null with E_OUTOFMEMORY recorded when it cannot be allocated.
    static DelegateArray* Create(std::vector<Ko::Handle<Sink>> sinks) noexcept
    {
        auto* array = new DelegateArray();
        if (array)
            array->m_sinks = std::move(sinks);
        return array;
    }
    const std::vector<Ko::Handle<Sink>>& Sinks() const noexcept { return m_sinks; }

private:
    DelegateArray() noexcept = default;
    std::vector<Ko::Handle<Sink>> m_sinks;
};

}  // namespace Vu
