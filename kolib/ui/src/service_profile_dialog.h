// The association profile editor (Ko::Dialogs::IEditDicomServiceProfileDialog):
// a server's profile in a property grid, a row per service group and below
// it a row per abstract syntax entry; "+" adds an entry to the selected
// group, "..." edits the selected entry on a copy, "-" removes it, and
// "Select Profile" replaces the whole profile by a built-in or empty one.
#pragma once

#include "Ko/DicomDictionary.h"
#include "Ko/Dialogs.h"
#include "Ko/Handle.h"
#include "Ko/PropertyGrid.h"
#include "Ko/PropertySet.h"
#include "dialog_object.h"

namespace Vu::Dialogs {

class EditDicomServiceProfileDialog final
    : public DialogObject<EditDicomServiceProfileDialog, Ko::Dialogs::IEditDicomServiceProfileDialog> {
public:
    static constexpr UINT kGridId = 1001;
    static constexpr UINT kAddId = 1002;
    static constexpr UINT kEditId = 1003;
    static constexpr UINT kRemoveId = 1004;
    static constexpr UINT kLinkId = 1005;
    // The "Select Profile" menu.
    static constexpr UINT kDefaultCommand = 101;
    static constexpr UINT kVorirCommand = 102;
    static constexpr UINT kResetCommand = 200;
    // Row user data.
    static constexpr LPARAM kGroupRow = 1;
    static constexpr LPARAM kEntryRow = 2;

    HRESULT SetPropertySet(Ko::IPropertySet* profile) override;
    HRESULT GetPropertySet(Ko::IPropertySet** out) override;

    void CreateTemplate(Ko::DialogTemplate& out, DWORD style, HWND owner) override;
    Ko::MessageResult DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnInitDialog() override;
    void OnCommand(UINT id, UINT code, HWND control) override;
    Ko::MessageResult OnNotify(NMHDR* header) override;

    // The profile editor's handling of its grid's rows, for a grid of any
    // host: a group row shows its name (data 1), an entry row the
    // dictionary name of its UID and the UID in column 2 (data 2).
    static void LabelRow(HWND grid, Ko::PropertyGridRow row);
    // Attaches the profile to the grid with the columns the editor shows.
    static void FillGrid(HWND grid, const Ko::PropertySet& profile);

private:
    void Refresh();
    void UpdateButtons();
    void Add();
    void Edit();
    void Remove();
    void SelectProfile();
    void Layout();
    HWND Item(UINT id) const;

    Ko::PropertySet m_profile{nullptr};
    Ko::Handle<Ko::Dicom::IEnumUid> m_storageClasses;
    Ko::DialogLayout m_layout;
};

}  // namespace Vu::Dialogs
