#include "weak_reference.h"

#include <new>

#include "kocore/error.h"
#include "kocore/object.h"
#include "kocore/object_block.h"

namespace Vu {

HRESULT WeakRef::QueryInterface(const GUID& iid, void** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    if (Ko::SameId(iid, Ko::IWeakReference::IID) || Ko::SameId(iid, IUnknown::IID)) {
        AddRef();
        *out = static_cast<Ko::IWeakReference*>(this);
        return S_OK;
    }
    return SetError(E_NOINTERFACE);
}

ULONG WeakRef::AddRef()
{
    return static_cast<ULONG>(m_count.fetch_add(1, std::memory_order_relaxed) + 1);
}

ULONG WeakRef::Release()
{
    const LONG remaining = m_count.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (remaining == 0) {
        Block::DropAllocation(m_identity);
        delete this;
    }
    return static_cast<ULONG>(remaining);
}

HRESULT WeakRef::Resolve(const GUID& iid, void** out)
{
    // The strong reference is taken only while the count is above zero, in one
    // atomic step, so a target whose last reference is being dropped on another
    // thread is never handed out; the temporary reference keeps it alive
    // across the query.
    if (!m_target || Block::TryAddStrong(m_identity) == 0)
        return S_FALSE;
    const HRESULT result = m_target->QueryInterface(iid, out);
    m_target->Release();
    return result;
}

Ko::IWeakReference* NewWeakReference(IUnknown* target)
{
    void* identity = nullptr;
    const HRESULT query = target->QueryInterface(Ko::ObjectIdentityId, &identity);
    if (FAILED(query))
        ko::throw_system_error(query);
    if (!identity)
        ko::throw_system_error(E_POINTER);
    // A block whose allocation count is already 0 is gone: refuse rather than
    // hand out a reference that would later drop a count it never took.
    if (!Block::TryAddAllocation(identity))
        ko::throw_system_error(E_POINTER);
    auto* weak = new (std::nothrow) WeakRef(target, identity);
    if (!weak) {
        Block::DropAllocation(identity);
        throw std::bad_alloc();
    }
    return weak;
}

}  // namespace Vu
