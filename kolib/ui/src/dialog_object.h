// The frame of the library's dialog objects: a library object (object block,
// atomic counts, weak references and identity) whose one interface derives
// from Ko::Dialogs::IDialog and whose dialog is a Ko::DialogHandle, and the
// factory's table that Ko_CreateDialog searches.
//
// A dialog is
//     class FooDialog final : public Vu::Dialogs::DialogObject<FooDialog, Ko::Dialogs::IFooDialog> {
//         void CreateTemplate(Ko::DialogTemplate& out, DWORD style, HWND owner) override;
//         // ... the interface's own operations and the DialogHandle handlers
//     };
// and a row {IFooDialog::IID, &Vu::Dialogs::Make<FooDialog>} in kDialogKinds
// (dialog_factory.cpp).
#pragma once

#include "Ko/DialogObjects.h"
#include "Ko/Window.h"
#include "kocore/object.h"

namespace Vu::Dialogs {

template <class Impl, class Interface>
class DialogObject : public Ko::Object<Impl, Interface>, public Ko::DialogHandle {
public:
    using DialogInterface = Interface;

    // Only the dialog's own interface, IUnknown, weak references and the
    // identity: the interfaces it derives from are not answered.
    HRESULT QueryInterface(const GUID& iid, void** out) override
    {
        if (!out)
            return Vu::SetError(E_INVALIDARG);
        *out = nullptr;
        if (Ko::SameId(iid, Interface::IID) || Ko::SameId(iid, IUnknown::IID) ||
            Ko::SameId(iid, Ko::IWeakReference::IID) || Ko::SameId(iid, Ko::ObjectIdentityId))
            return this->QueryObject(iid, out, true);
        return Vu::SetError(E_NOINTERFACE);
    }

    int ShowModal(HWND owner) override { return Ko::DialogHandle::ShowModal(owner); }
    HWND CreateModeless(HWND owner) override { return Ko::DialogHandle::CreateModeless(owner); }
    HWND CreateChild(HWND parent) override { return Ko::DialogHandle::CreateChild(parent); }
};

// Makes a dialog of the class: its interface with one reference, or null
// (E_OUTOFMEMORY recorded) without memory.
template <class Impl>
void* Make()
{
    Impl* made = new Impl;
    return made ? static_cast<typename Impl::DialogInterface*>(made) : nullptr;
}

struct DialogKind {
    GUID id;
    void* (*make)();
};

// Makes the dialog of the first kind whose identifier matches, as
// Ko_CreateDialog does over the library's table.
HRESULT CreateDialogOf(const DialogKind* kinds, size_t count, const GUID* id, void** out) noexcept;

}  // namespace Vu::Dialogs
