/*
 * Shows an ordered list of rules and lets the user add, edit, delete and reorder them. The dialog
 * works on m_rules, a copy of the rules it is given, so cancelling leaves the program's rules
 * alone; EditRealTimeFilterRules copies the result back and saves it on OK. Each change goes to
 * m_rules first, then FillList rebuilds the rows from it. Each row carries its rule's index as
 * item data, which the selection, menu and drag code use to get back to the rule.
 */
#include "capture/iadll_rules_dlg.h"

#include <QWidget>

#include <algorithm>

#include "capture/iadll_rule_dlg.h"
#include "platform/ui/menu.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/ui_application.h"
#include "utility/last_error.h"
#include "utility_ui/list_control.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// Stands for "no row selected". It has all bits set because 0 is a real rule index.
constexpr DWORD_PTR kNoRule = static_cast<DWORD_PTR>(-1);
constexpr UINT kIadllRulesDlgRowPicture = 24018;
constexpr COLORREF kIadllRulesDlgTransparent = RGB(255, 0, 255);

// The tooltip goes to the Qt widget behind the control, so the control must have been created
// before this is called. The translated bytes are read as UTF-8.
void IadllRulesDlgSetToolTip(CWnd& control, const char* text)
{
    control.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate(text).GetString()));
}

}  // namespace

CIADLLRulesDlg::CIADLLRulesDlg(const CIADLLRules& rules, CWnd* parent) : CDialog(IDD, parent)
{
    // A copy, so nothing done in the dialog reaches the caller's rules until they are assigned
    // back.
    m_rules.Assign(rules);
    // Kept as the program has always shown it.
    SetTemplateCaption("Real-Time FIlter Rules");
    SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
}

void CIADLLRulesDlg::CreateControls()
{
    // A placeholder size for every control; the layout at the end of this method gives them their
    // real places.
    const CRect any(0, 0, 10, 10);
    // LVS_SINGLESEL matters to SelectedRule, which can report only one row. LVS_SHOWSELALWAYS
    // keeps the chosen row visible when the focus moves to a button.
    m_list.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                  any, this, IDC_RULES);
    m_note.Create("Rules will be checked in the order they appear in the Rules List.  You can create a "
                  "derivative/copy of a filter by first selecting it and then clicking the \xE2\x80\x98New "
                  "Rule\xE2\x80\x99 button.",
                  WS_CHILD | WS_VISIBLE, any, this, IDC_NOTE);
    m_new.Create("New Rule", WS_CHILD | WS_VISIBLE | WS_TABSTOP, any, this, IDC_NEW);
    m_edit.Create("Edit Rule", WS_CHILD | WS_VISIBLE | WS_TABSTOP, any, this, IDC_EDIT);
    m_delete.Create("Delete Rule", WS_CHILD | WS_VISIBLE | WS_TABSTOP, any, this, IDC_DELETE);
    m_ok.Create("OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, any, this, IDOK);
    m_cancel.Create("Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, any, this, IDCANCEL);
    // The grid keeps every control in its place as the dialog resizes.
    CDialogLayout layout(this);
    layout.Add(&m_list, 0, 0);
    // Row 0 holds the list and takes the extra height when the dialog grows; the note and the
    // buttons keep theirs.
    layout.SetRowStretch(0, 1);
    layout.Add(&m_note, 1, 0);
    layout.AddButtonRow(2, {&m_new, &m_edit, &m_delete, &m_ok, &m_cancel});
}

BOOL CIADLLRulesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    IadllRulesDlgSetToolTip(m_ok, "Accepts the changes.");
    IadllRulesDlgSetToolTip(m_cancel, "Discards the changes.");
    IadllRulesDlgSetToolTip(m_new, "Creates a new rule.");
    IadllRulesDlgSetToolTip(m_edit, "Edits the selected rule.");
    IadllRulesDlgSetToolTip(m_delete, "Deletes the selected rule.");
    // The order of the headings is fixed by FillList: column 0 takes the filter text and columns 1
    // to 8 take its texts array in order. A new column has to be added in both places.
    for (const char* heading : {"Real-Time Filter", "Manufacturer", "Hardware Model", "Modality", "Dimensions",
                                "Teeth", "Species", "Taken Date", "Image Color Schemes"})
        m_list.InsertColumn(m_list.GetColumnCount(), OSPTranslate(heading));
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    if (OSPCreateImageList(&m_rowImages, kIadllRulesDlgRowPicture, 16, 0, kIadllRulesDlgTransparent))
        m_list.SetImageList(&m_rowImages, LVSIL_SMALL);
    // Comes after the columns are inserted, since the rows write into columns 0 to 8.
    FillList();
    SetWindowPos(nullptr, 0, 0, 900, 360, SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

// Rebuilds all rows from m_rules and then selects the row given. A select value outside the list,
// such as -1, leaves no row selected, and Edit and Delete end up disabled.
void CIADLLRulesDlg::FillList(int select)
{
    m_list.DeleteAllItems();
    for (INT_PTR i = 0; i < m_rules.GetCount(); ++i) {
        const CIADLLRuleEntry& rule = *m_rules.GetAt(i);
        const int row = m_list.InsertItem(m_list.GetItemCount(), rule.GetFilterText(), 0);
        // The rule's index in m_rules, read back by SelectedRule and the drag code. Removing or
        // moving a rule makes these numbers stale, so the callers refill the whole list after such
        // a change.
        m_list.SetItemData(row, static_cast<DWORD_PTR>(i));
        const CString texts[] = {rule.GetManufacturerText(), rule.GetModelText(),     rule.GetModalityText(),
                                 rule.GetDimensionText(),    rule.GetTeethText(),     rule.GetSpeciesText(),
                                 rule.GetTakenDateText(),    rule.GetColorSchemeText()};
        for (int column = 0; column < 8; ++column)
            m_list.SetItemText(row, column + 1, texts[column]);
    }
    OSPListAutoSizeColumns(&m_list, 40, 24);
    if (select >= 0 && select < m_list.GetItemCount()) {
        m_list.SetItemState(select, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_list.EnsureVisible(select, FALSE);
    }
    UpdateButtons();
}

int CIADLLRulesDlg::SelectedRule() const
{
    // The const_cast is needed because the helper takes a non-const list, while this method only
    // reads the selection.
    const DWORD_PTR data = OSPListGetSelectedData(const_cast<CListCtrl*>(&m_list), kNoRule);
    return data == kNoRule ? -1 : static_cast<int>(data);
}

void CIADLLRulesDlg::UpdateButtons()
{
    const BOOL selected = SelectedRule() >= 0;
    m_edit.EnableWindow(selected);
    m_delete.EnableWindow(selected);
}

// A selected rule serves as the starting point for the new one; with no selection the editor opens
// on a default-constructed entry. The new rule goes to the end, so it is checked last until it is
// moved.
void CIADLLRulesDlg::OnNewRule()
{
    const int selected = SelectedRule();
    CIADLLRuleEntry start;
    if (selected >= 0)
        start = *m_rules.GetAt(selected);
    CIADLLRuleDlg dialog(start, this);
    if (dialog.DoModal() == IDCANCEL)
        return;
    // The rule is cloned because dialog.m_rule dies with the dialog when this method returns.
    m_rules.Add(dialog.m_rule.Clone());
    FillList(static_cast<int>(m_rules.GetCount() - 1));
}

// Reached from the button, the menu and a double click. A double click can come with no row
// selected, hence the check. The editor gets the rule, and its result is assigned into the
// existing entry, which keeps its place in the order.
void CIADLLRulesDlg::OnEditRule()
{
    const int selected = SelectedRule();
    if (selected < 0)
        return;
    CIADLLRuleDlg dialog(*m_rules.GetAt(selected), this);
    if (dialog.DoModal() == IDCANCEL)
        return;
    *m_rules.GetAt(selected) = dialog.m_rule;
    FillList(selected);
}

void CIADLLRulesDlg::OnDeleteRule()
{
    const int selected = SelectedRule();
    // The question is passed through "%s", so a percent sign in a translation is not taken as a
    // format code.
    if (selected < 0 || !OSPMessageBoxYesNo(OSPTranslate("Delete Rule?"), "%s",
                                            OSPTranslate("Are you sure that you want to delete the selected rule?")
                                                .GetString()))
        return;
    m_rules.RemoveAt(selected);
    FillList();
}

// Moves a rule to where it was dropped. The from value must be a valid index, while a target
// outside the list means the end. Dropping a rule on itself changes nothing.
void CIADLLRulesDlg::MoveRuleTo(int from, int target)
{
    if (from < 0 || from >= m_rules.GetCount() || from == target)
        return;
    // With four rules, a drop below the last row arrives as -1 and becomes 4; the row selected
    // afterwards is min(4, 3) = 3. Dragging rule 0 onto rule 2 gives target 1, since taking out
    // rule 0 shifts the later ones up by one.
    if (target < 0 || target >= m_rules.GetCount())
        target = static_cast<int>(m_rules.GetCount());
    else if (from < target)
        --target;  // the source is taken out first
    m_rules.Move(from, target);
    FillList(std::min(target, static_cast<int>(m_rules.GetCount() - 1)));
}

// The rule argument is used by the two move commands only; edit and delete ask SelectedRule again.
// The caller passes the selected rule, so both mean the same row.
void CIADLLRulesDlg::ShowRuleMenu(int rule)
{
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, ID_EDIT_RULE, OSPTranslate("&Edit Rule"));
    menu.AppendMenu(MF_STRING, ID_DELETE_RULE, OSPTranslate("&Delete Rule"));
    menu.AppendMenu(MF_STRING, ID_DELETE_ALL, OSPTranslate("&Delete All Rules"));
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_MOVE_UP, OSPTranslate("Move &Up"));
    menu.AppendMenu(MF_STRING, ID_MOVE_DOWN, OSPTranslate("Move &Down"));
    CPoint point;
    GetCursorPos(&point);
    // TPM_RETURNCMD makes the call return the chosen id instead of sending a command. Closing the
    // menu without a choice returns 0, which falls to the default case.
    const UINT choice = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, point.x, point.y, this);
    switch (choice) {
    case ID_EDIT_RULE:
        OnEditRule();
        break;
    case ID_DELETE_RULE:
        OnDeleteRule();
        break;
    case ID_DELETE_ALL:
        if (OSPMessageBoxYesNo(OSPTranslate("Delete All Rules?"), "%s",
                               OSPTranslate("Are you sure that you want to delete all of the rules?").GetString())) {
            m_rules.RemoveAll();
            FillList();
        }
        break;
    case ID_MOVE_UP:
        // The index returned by the move is the row to select, so the selection follows the rule
        // and the command can be repeated.
        FillList(static_cast<int>(m_rules.MoveUp(rule)));
        break;
    case ID_MOVE_DOWN:
        FillList(static_cast<int>(m_rules.MoveDown(rule)));
        break;
    default:
        break;
    }
}

BOOL CIADLLRulesDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_NEW:
            OnNewRule();
            return TRUE;
        case IDC_EDIT:
            OnEditRule();
            return TRUE;
        case IDC_DELETE:
            OnDeleteRule();
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CIADLLRulesDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header != nullptr && header->idFrom == IDC_RULES) {
        switch (header->code) {
        case NM_CLICK:
        case LVN_ITEMCHANGED:
            UpdateButtons();
            return TRUE;
        case NM_DBLCLK:
            OnEditRule();
            return TRUE;
        case LVN_BEGINDRAG: {
            const auto* nm = reinterpret_cast<const NMLISTVIEW*>(header);
            // A negative m_dragSource means that no drag is running, so a second begin-drag cannot
            // replace the first source.
            if (m_dragSource < 0 && nm->iItem >= 0 && nm->iItem < m_list.GetItemCount()) {
                m_dragSource = static_cast<int>(m_list.GetItemData(nm->iItem));
                // With the mouse captured, the button release reaches this dialog's OnLButtonUp
                // even when the pointer is over the list or outside the window.
                SetCapture();
            }
            return TRUE;
        }
        case NM_RCLICK: {
            UpdateButtons();
            const int rule = SelectedRule();
            if (rule >= 0)
                ShowRuleMenu(rule);
            return TRUE;
        }
        default:
            break;
        }
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

// Takes screen coordinates, because the release is reported relative to the dialog while row
// rectangles are relative to the list. Returns -1 when the point is on no row.
int CIADLLRulesDlg::RowAt(CPoint screen) const
{
    CPoint at = screen;
    m_list.ScreenToClient(&at);
    for (int row = 0; row < m_list.GetItemCount(); ++row) {
        CRect r;
        if (m_list.GetItemRect(row, &r) && r.PtInRect(at))
            return row;
    }
    return -1;
}

// Ends a drag begun in OnNotify; without one the release goes to the base class.
void CIADLLRulesDlg::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_dragSource < 0) {
        CDialog::OnLButtonUp(flags, point);
        return;
    }
    const int source = m_dragSource;
    // Cleared before the rules are touched, so the drag is over whatever the move does and the
    // next one can start.
    m_dragSource = -1;
    ReleaseCapture();
    CPoint screen = point;
    ClientToScreen(&screen);
    const int row = RowAt(screen);
    const int target = row < 0 ? -1 : static_cast<int>(m_list.GetItemData(row));
    MoveRuleTo(source, target);
}

// Returns the rules key when the user accepted the dialog, and 0 on cancel or when it could not be
// shown. A null parent is replaced by the main window.
uint64_t EditRealTimeFilterRules(CWnd* parent)
{
    if (!parent)
        parent = AfxGetMainWnd();
    INT_PTR result = -1;
    // A dialog that cannot be made the first time is tried once more.
    for (int attempt = 0; attempt < 2 && result == -1; ++attempt) {
        // A new dialog for each attempt, filled from the current rules. DoModal gives -1 when the
        // window cannot be created, and only that leads to a second attempt.
        CIADLLRulesDlg dialog(GetIADLLRules(), parent);
        result = dialog.DoModal();
        if (result != -1 && result != IDCANCEL) {
            GetIADLLRules().Assign(dialog.m_rules);
            // The rules stay replaced in memory; a failed write leaves its
            // reason in OSPLastError for the caller to tell.
            OSPLastError.Empty();
            GetIADLLRules().Save();
            return CIADLLRules::kRulesKey;
        }
    }
    return 0;
}
