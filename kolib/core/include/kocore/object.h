// Ko::ObjectAllocator and Ko::Object: the bases of every library object.
// An object lives in an object block; its address (the block plus 8) is its
// identity and the address of its primary (first) interface.
#pragma once

#include <cstddef>
#include <type_traits>

#include "Ko/Object.h"
#include "kocore/error.h"
#include "kocore/object_block.h"

namespace Ko {

// Empty base whose allocation creates an object block. Allocation failure
// yields null (E_OUTOFMEMORY recorded), so `new` of a library object is
// checked, never caught.
struct ObjectAllocator {
    static void* operator new(std::size_t size) noexcept { return Vu::Block::Allocate(size); }
    static void operator delete(void* object) noexcept { Free(object); }
    // Drops the object's own allocation reference; frees the block unless weak
    // references still hold it.
    static void Free(void* object) noexcept { Vu::Block::DropAllocation(object); }
};

namespace detail {

template <class I>
bool InterfaceMatches(const GUID& iid) noexcept
{
    if constexpr (std::is_same_v<I, IUnknown>) {
        return false;  // answered last, by the primary interface
    } else {
        return SameId(iid, I::IID) || InterfaceMatches<typename I::BaseInterface>(iid);
    }
}

}  // namespace detail

}  // namespace Ko

namespace Vu {

// A new weak reference to the object behind `target` (whose identity is asked
// for); raises the identity query's failure as a system error.
Ko::IWeakReference* NewWeakReference(IUnknown* target);

}  // namespace Vu

namespace Ko {

// Impl is the complete class; Primary its first interface, whose address is the
// object's identity; Others its further interfaces.
template <class Impl, class Primary, class... Others>
class Object : public ObjectAllocator, public Primary, public Others... {
public:
    HRESULT QueryInterface(const GUID& iid, void** out) override { return QueryObject(iid, out, true); }

    // The same body as Ko_AddRef: a destroyed object is never revived.
    ULONG AddRef() override
    {
        const LONG count = Vu::Block::TryAddStrong(Identity());
        if (count == 0)
            Vu::SetError(E_POINTER);
        return static_cast<ULONG>(count);
    }

    ULONG Release() override
    {
        LONG remaining = 0;
        if (Vu::Block::DropStrong(Identity(), remaining) && remaining == 0)
            delete static_cast<Impl*>(this);
        return static_cast<ULONG>(remaining);
    }

    virtual ~Object() = default;

protected:
    void* Identity() noexcept { return static_cast<void*>(static_cast<Impl*>(this)); }

    // The QueryInterface order shared by every object: own interfaces (and
    // those they derive from), IUnknown, then - unless the class opts out - the
    // weak-reference and object-identity identifiers.
    HRESULT QueryObject(const GUID& iid, void** out, bool answerWeakAndIdentity) noexcept
    {
        if (!out)
            return Vu::SetError(E_INVALIDARG);
        void* found = nullptr;
        (void)(Find<Primary>(iid, found) || ... || Find<Others>(iid, found));
        if (!found && SameId(iid, IUnknown::IID))
            found = static_cast<IUnknown*>(static_cast<Primary*>(this));
        if (found) {
            AddRef();
            *out = found;
            return S_OK;
        }
        if (answerWeakAndIdentity) {
            if (SameId(iid, IWeakReference::IID)) {
                return Vu::Guarded([&] {
                    *out = Vu::NewWeakReference(static_cast<IUnknown*>(static_cast<Primary*>(this)));
                    return S_OK;
                });
            }
            if (SameId(iid, ObjectIdentityId)) {
                *out = Identity();
                return S_OK;
            }
        }
        return Vu::SetError(E_NOINTERFACE);
    }

private:
    template <class I>
    bool Find(const GUID& iid, void*& found) noexcept
    {
        if (!detail::InterfaceMatches<I>(iid))
            return false;
        found = static_cast<I*>(this);
        return true;
    }
};

}  // namespace Ko
