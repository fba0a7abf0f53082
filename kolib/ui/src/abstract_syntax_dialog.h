// The abstract syntax editor (Ko::Dialogs::IEditDicomServiceAbstractSyntaxDialog):
// one entry of an association profile on four tabs over one property grid:
// its transfer syntaxes, the tags it adds and removes, and its role
// selection and extended negotiation options. It edits the entry it holds
// in place; a caller that wants Cancel to undo hands it a copy.
#pragma once

#include <cstdint>
#include <string>

#include "Ko/Dialogs.h"
#include "Ko/PropertySet.h"
#include "dialog_object.h"

namespace Vu::Dialogs {

class EditDicomServiceAbstractSyntaxDialog final
    : public DialogObject<EditDicomServiceAbstractSyntaxDialog, Ko::Dialogs::IEditDicomServiceAbstractSyntaxDialog> {
public:
    static constexpr UINT kTabsId = 1001;
    static constexpr UINT kGridId = 1002;
    static constexpr UINT kAddId = 1003;
    static constexpr UINT kRemoveId = 1004;

    HRESULT SetPropertySet(Ko::IPropertySet* entry) override;
    HRESULT GetPropertySet(Ko::IPropertySet** out) override;

    void CreateTemplate(Ko::DialogTemplate& out, DWORD style, HWND owner) override;
    Ko::MessageResult DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnInitDialog() override;
    bool OnOK() override;
    void OnCommand(UINT id, UINT code, HWND control) override;
    Ko::MessageResult OnNotify(NMHDR* header) override;

    // The OK check without a window: a "Transfer" vector with an element.
    static bool HasTransferSyntaxes(const Ko::PropertySet& entry);

private:
    void Load();
    void ShowPage();
    void FillTransferPage();
    void FillTagPage(const char* setName, const char* emptyText);
    void Add();
    void Remove();
    void UpdateButtons();
    void Layout();
    int CurrentTab() const;
    HWND Item(UINT id) const;

    Ko::PropertySet m_entry{nullptr};
    Ko::PropertySet m_options{nullptr};
    Ko::DialogLayout m_layout;
};

}  // namespace Vu::Dialogs
