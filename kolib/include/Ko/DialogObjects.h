// The library's ready-made dialogs as objects: each exposes one interface
// derived from Ko::Dialogs::IDialog and is made by identifier with
// Ko_CreateDialog (the identifier is the dialog's interface identifier).
// An object answers QueryInterface for exactly its own interface, IUnknown,
// the weak-reference and the object-identity identifiers; base interfaces
// such as IDialog are not answered. References may be dropped on any
// thread; everything else belongs to the thread that runs the window, whose
// window must be gone before the last reference.
#pragma once

#include "Ko/Export.h"
#include "Ko/Unknown.h"
#include "platform/com.h"
#include "platform/win_messages.h"

namespace Ko::Dialogs {

struct IDialog : IUnknown {
    static constexpr GUID IID = {0x5FC10C4A, 0xCE29, 0x480E, {0xB3, 0x09, 0x42, 0xAE, 0x71, 0xC9, 0x05, 0x06}};
    using BaseInterface = IUnknown;

    // The end code: 1 OK, 2 Cancel, -1 refused or failed, or the dialog's own.
    virtual int ShowModal(HWND owner) = 0;
    virtual HWND CreateModeless(HWND owner) = 0;  // the new pop-up window, null on failure
    virtual HWND CreateChild(HWND parent) = 0;    // the new child window, null on failure

protected:
    ~IDialog() = default;
};

}  // namespace Ko::Dialogs

// A new dialog of the kind the identifier names, its interface with one
// reference in out. E_NOINTERFACE for an identifier the library has no
// dialog of (IDialog's own included), E_OUTOFMEMORY, E_INVALIDARG for a null
// argument; failures are recorded and leave out null.
KO_API HRESULT Ko_CreateDialog(const GUID* id, void** out);
