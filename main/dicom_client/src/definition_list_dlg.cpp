/*
 * Runs the window side of a dialog that edits a list of definitions: one report list and a set of
 * push buttons. CreateList and CreateButtons make the controls at a placeholder size, and LayOut
 * then gives them their real places. Button clicks and list notifications are turned into calls of
 * OnAdd, OnUpdate, OnDelete, OnVerify and OnListClicked, and after a list notification handled
 * here UpdateButtons matches the buttons to the selection.
 */
#include "dicom_client/definition_list_dlg.h"

#include "platform/ui/control_styles.h"

namespace {

// Placeholder only; the controls get their real rectangle from LayOut.
const CRect kDefinitionListAny(0, 0, 10, 10);
constexpr DWORD kDefinitionListChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kDefinitionListPush = kDefinitionListChild | WS_TABSTOP;

}  // namespace

CDefinitionListDlg::CDefinitionListDlg(UINT templateId, CWnd* parent) : COCTRLPDialog(templateId, parent) {}

void CDefinitionListDlg::CreateList()
{
    // LVS_SINGLESEL is what lets SelectedRowData take the first selected row as the whole
    // selection.
    m_list.Create(kDefinitionListChild | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL, kDefinitionListAny, this,
                  IDC_LIST);
}

void CDefinitionListDlg::CreateButtons(std::initializer_list<COCTRLPButton*> order)
{
    struct Button {
        COCTRLPButton* button;
        const char* caption;
        UINT id;
        DWORD style;
    };
    const Button buttons[] = {{&m_add, "Add", IDC_ADD, kDefinitionListPush},
                              {&m_update, "Update", IDC_UPDATE, kDefinitionListPush},
                              {&m_delete, "Delete", IDC_DELETE, kDefinitionListPush},
                              {&m_verify, "Verify", IDC_VERIFY, kDefinitionListPush},
                              {&m_ok, "OK", IDOK, kDefinitionListPush | BS_DEFPUSHBUTTON}};
    // The outer loop follows the caller's order, so the buttons are created, and tabbed through,
    // in that order; a button not named is not created.
    for (COCTRLPButton* wanted : order)
        for (const Button& button : buttons)
            if (button.button == wanted)
                button.button->Create(button.caption, button.style, kDefinitionListAny, this, button.id);
}

void CDefinitionListDlg::LayOut(CWnd& title, CWnd& label, std::initializer_list<CWnd*> buttons)
{
    CDialogLayout layout(this);
    layout.Add(&title, 0, 0);
    layout.Add(&label, 1, 0);
    layout.Add(&m_list, 2, 0);
    layout.AddButtonRow(3, buttons);
    // Only the list's row stretches, so extra height goes to the list and not to the title, label
    // or buttons.
    layout.SetRowStretch(2, 1);
    layout.SetColumnStretch(0, 1);
}

int CDefinitionListDlg::SelectedRowData() const
{
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    // The result is the row's item data, not its position: row 3 holding 7 gives 7, and no
    // selection gives -1.
    return row < 0 ? -1 : static_cast<int>(m_list.GetItemData(row));
}

void CDefinitionListDlg::UpdateButtons()
{
    const BOOL selected = HasSelectedDefinition();
    m_verify.EnableWindow(selected);
    m_update.EnableWindow(selected);
    m_delete.EnableWindow(selected);
}

BOOL CDefinitionListDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_ADD: OnAdd(); return TRUE;
        case IDC_UPDATE: OnUpdate(); return TRUE;
        case IDC_DELETE: OnDelete(); return TRUE;
        case IDC_VERIFY: OnVerify(); return TRUE;
        default: break;
        }
    }
    return COCTRLPDialog::OnCommand(wParam, lParam);
}

BOOL CDefinitionListDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == IDC_LIST) {
        if (header->code == NM_CLICK) {
            OnListClicked();
            UpdateButtons();
            return TRUE;
        }
        if (header->code == LVN_ITEMCHANGED) {
            UpdateButtons();
            return TRUE;
        }
        // A double-click stands for Update. The list also reports one on its empty area, so
        // OnUpdate has to cope with no selection.
        if (header->code == NM_DBLCLK) {
            UpdateButtons();
            OnUpdate();
            return TRUE;
        }
    }
    return COCTRLPDialog::OnNotify(wParam, lParam, result);
}
