// Vu::WeakRef: a weak reference to an object block. It holds one allocation
// reference on the target's block (so the memory stays) but no strong one.
#pragma once

#include <atomic>

#include "Ko/Object.h"

namespace Vu {

class WeakRef final : public Ko::IWeakReference {
public:
    WeakRef(IUnknown* target, void* identity) noexcept : m_target(target), m_identity(identity) {}

    HRESULT QueryInterface(const GUID& iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Resolve(const GUID& iid, void** out) override;

private:
    ~WeakRef() = default;

    std::atomic<LONG> m_count{1};
    IUnknown* m_target;
    void* m_identity;
};

}  // namespace Vu
