// Objects of the program that the shared library holds and releases like its
// own (a retrieve's service provider, event sinks): each lives in a library
// object block, answers its one interface, IUnknown, weak references and the
// identity query, and is destroyed with its last strong reference.
#pragma once

#include <new>
#include <utility>

#include "Ko/Error.h"
#include "Ko/Handle.h"
#include "Ko/Object.h"
#include "Ko/Unknown.h"

namespace Ko::Dicom::Impl {

template <class Derived, class Interface>
class ObjectBlock : public Interface {
public:
    // A new object in its block; the handle is its only owner. Empty when
    // the block could not be allocated.
    template <class... Arguments>
    static Handle<Interface> Create(Arguments&&... arguments)
    {
        void* block = Ko_AllocObject(sizeof(Derived));
        if (!block)
            return Handle<Interface>();
        Derived* object = new (block) Derived(std::forward<Arguments>(arguments)...);
        Handle<Interface> held(static_cast<Interface*>(object));
        object->Release();  // the block's creation reference
        return held;
    }

    HRESULT QueryInterface(const GUID& iid, void** out) override
    {
        if (!out)
            return Ko_SetError(E_INVALIDARG, nullptr);
        *out = nullptr;
        if (SameId(iid, Interface::IID) || SameId(iid, IUnknown::IID)) {
            AddRef();
            *out = static_cast<Interface*>(this);
            return S_OK;
        }
        if (SameId(iid, IWeakReference::IID))
            return Ko_AddWeakRef(static_cast<Interface*>(this), reinterpret_cast<IWeakReference**>(out));
        if (SameId(iid, ObjectIdentityId)) {
            *out = static_cast<Derived*>(this);
            return S_OK;
        }
        return Ko_SetError(E_NOINTERFACE, nullptr);
    }
    ULONG AddRef() override { return static_cast<ULONG>(Ko_AddRef(static_cast<Derived*>(this))); }
    ULONG Release() override
    {
        Derived* self = static_cast<Derived*>(this);
        const LONG left = Ko_Release(self);
        if (left == 0) {
            self->~Derived();
            Ko_FreeObject(self);
        }
        return static_cast<ULONG>(left);
    }

protected:
    ObjectBlock() = default;
    virtual ~ObjectBlock() = default;
};

}  // namespace Ko::Dicom::Impl
