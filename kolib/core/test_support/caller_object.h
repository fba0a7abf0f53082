// The base of the tests' caller-side objects, built through the Ko_ exports
// alone (a header of the client's side: it includes only Ko/Ko.h), the way the
// main program builds its event sinks.
#pragma once

#include <new>
#include <utility>

#include "Ko/Ko.h"

namespace kotest {

// Impl's block comes from Ko_AllocObject, its AddRef is Ko_AddRef, its
// Release calls Ko_Release and, at 0, destroys the object, which ends with
// Ko_FreeObject. It answers Interface, IUnknown, weak references and its
// identity. Impl names this base a friend when its constructor or destructor
// is private.
template <class Impl, class Interface>
class CallerObject : public Interface {
public:
    template <class... Args>
    static Impl* Create(Args&&... args)
    {
        void* block = Ko_AllocObject(sizeof(Impl));
        return block ? new (block) Impl(std::forward<Args>(args)...) : nullptr;
    }

    HRESULT QueryInterface(const GUID& iid, void** out) override
    {
        if (!out)
            return Ko_SetError(E_INVALIDARG, nullptr);
        if (Ko::SameId(iid, Interface::IID) || Ko::SameId(iid, IUnknown::IID)) {
            AddRef();
            *out = static_cast<Interface*>(this);
            return S_OK;
        }
        if (Ko::SameId(iid, Ko::IWeakReference::IID))
            return Ko_AddWeakRef(this, reinterpret_cast<Ko::IWeakReference**>(out));
        if (Ko::SameId(iid, Ko::ObjectIdentityId)) {
            *out = this;
            return S_OK;
        }
        return Ko_SetError(E_NOINTERFACE, nullptr);
    }
    ULONG AddRef() override { return static_cast<ULONG>(Ko_AddRef(this)); }
    ULONG Release() override
    {
        const LONG remaining = Ko_Release(this);
        if (remaining == 0) {
            Impl* self = static_cast<Impl*>(this);
            self->~Impl();
            Ko_FreeObject(self);
        }
        return static_cast<ULONG>(remaining);
    }
};

}  // namespace kotest
