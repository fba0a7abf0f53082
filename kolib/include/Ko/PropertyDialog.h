// The library's property dialog: edits a copy of a property set in a
// property grid, checks the top-level values on OK against their
// "MayBeNull", "Min" and "Max" metadata, and can offer extra commands on a
// split OK button. Made with Ko_CreateDialog(&IPropertyDialog::IID, ...).
#pragma once

#include "Ko/DialogObjects.h"
#include "Ko/PropertySet.h"
#include "Ko/String.h"

namespace Ko::Dialogs {

struct IPropertyDialog : IDialog {
    static constexpr GUID IID = {0xE7D1F07A, 0x4292, 0x4515, {0x88, 0xAC, 0x05, 0x40, 0x97, 0x12, 0x34, 0x8A}};
    using BaseInterface = IDialog;

    // Replaces the title (a borrowed reference is copied); 0.
    virtual HRESULT SetTitle(KoString* title) = 0;
    // Appends a command to the OK button's menu; the dialog ends with the
    // command's identifier when it is chosen and the values are valid. 0.
    virtual HRESULT AddCommand(UINT id, KoString* text) = 0;
    // The dialog edits a clone of the set: the caller's set never changes.
    // Null: E_INVALIDARG, the held set kept.
    virtual HRESULT SetPropertySet(IPropertySet* set) = 0;
    // The held set with a new reference, or null; 0.
    virtual HRESULT GetPropertySet(IPropertySet** out) = 0;

protected:
    ~IPropertyDialog() = default;
};

}  // namespace Ko::Dialogs
