/*
 * Lets the operator manage the capture scripts or, in selection mode, pick one. Edits go to
 * m_working, a deep copy of the shared collection, and reach that collection and its file only
 * through OnOK. List rows carry their index in m_working, and FillList rebuilds them after each
 * change so that these indexes stay right. A right click posts a message that opens the menu
 * later. The chosen script is handed back as a pointer into the shared collection, not into the
 * dialog's copy.
 */
#include "capture/capture_scripts_dlg.h"

#include <QWidget>

#include "capture/capture_script_dlg.h"
#include "controls/dialog_styling.h"
#include "platform/ui/menu.h"
#include "platform/ui/system_metrics.h"
#include "utility_ui/list_control.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace qm::capture {

namespace {

// The pop-up menu opens once the click that asked for it is over, so that
// the list's own handling of the release does not undo the selection the
// menu's command makes.
constexpr UINT kCaptureScriptsDlgShowMenuMessage = WM_APP + 0x51;
// Index 0 is a real script, so "none" needs a value that no index takes.
constexpr DWORD_PTR kNoScript = static_cast<DWORD_PTR>(-1);
constexpr COLORREF kCaptureScriptsDlgTransparent = 0xFF00FF;
constexpr COLORREF kCaptureScriptsDlgButtonFace = RGB(0xC0, 0xC0, 0xC0);
constexpr SIZE kCaptureScriptsDlgButtonSize{196, 48};
constexpr UINT kCaptureScriptsDlgRowPicture = 674;

void CaptureScriptsDlgStyleButton(COCTRLPButtonWithHelp& button, UINT picture, const char* help)
{
    StyleHelpButton(&button, picture, kCaptureScriptsDlgButtonFace, nullptr, FALSE, kCaptureScriptsDlgTransparent);
    button.SetHelpText(OSPTranslate(help));
    // Room for the 40-pixel picture beside the caption.
    button.GetWidget()->setMinimumSize(kCaptureScriptsDlgButtonSize.cx, kCaptureScriptsDlgButtonSize.cy);
}

}  // namespace

CCaptureScriptsDlg::CCaptureScriptsDlg(BOOL selectionMode, CWnd* parent)
    : COCTRLPDialog(IDD, parent), m_selectionMode(selectionMode)
{
    SetTemplateCaption("Capture Scripts");
    SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
}

// The 10 by 10 rectangles are placeholders; the layout places the controls. Row 0, the list, has
// the stretch and so takes the spare height, with the buttons in the row below.
void CCaptureScriptsDlg::CreateControls()
{
    const CRect any(0, 0, 10, 10);
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    m_list.Create(child | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, any, this, IDC_SCRIPTS);
    m_new.Create("New Script", child, any, this, IDC_NEW);
    m_edit.Create("Edit Script", child, any, this, IDC_EDIT);
    m_delete.Create("Delete Script", child, any, this, IDC_DELETE);
    m_ok.Create("OK", child | BS_DEFPUSHBUTTON, any, this, IDOK);
    m_cancel.Create("Cancel", child, any, this, IDCANCEL);
    CDialogLayout layout(this);
    layout.Add(&m_list, 0, 0);
    layout.SetRowStretch(0, 1);
    layout.AddButtonRow(1, {&m_new, &m_edit, &m_delete, &m_ok, &m_cancel});
}

BOOL CCaptureScriptsDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    // Must come before FillList, which shows m_working and not the shared collection.
    m_working.CopyFrom(GetCaptureScripts());
    CaptureScriptsDlgStyleButton(m_ok, 146, "Accepts the changes.");
    CaptureScriptsDlgStyleButton(m_cancel, 147, "Discards the changes.");
    CaptureScriptsDlgStyleButton(m_new, 24019, "Creates a new Capture Script.");
    CaptureScriptsDlgStyleButton(m_edit, 13081, "Edits the selected Capture Script.");
    CaptureScriptsDlgStyleButton(m_delete, 13089, "Deletes the selected Capture Script.");
    for (const char* heading : {"Capture Script Name", "Description", "Notes"})
        m_list.InsertColumn(m_list.GetColumnCount(), OSPTranslate(heading));
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    if (OSPCreateImageList(&m_rowImages, kCaptureScriptsDlgRowPicture, 16, 0, kCaptureScriptsDlgTransparent))
        m_list.SetImageList(&m_rowImages, LVSIL_SMALL);
    // The message carries a script index in its WPARAM, and kNoScript is turned into -1 for a menu
    // that belongs to no row.
    MapMessage(kCaptureScriptsDlgShowMenuMessage, [this](WPARAM script, LPARAM) -> LRESULT {
        ShowScriptMenu(script == kNoScript ? -1 : static_cast<int>(script));
        return 0;
    });
    FillList();
    SetWindowPos(nullptr, 0, 0, 1040, 380, SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

// Rebuilds the rows from m_working and then selects one. The argument is a row number, which
// equals the script index because rows are appended in collection order. A value outside the list
// selects nothing.
void CCaptureScriptsDlg::FillList(int select)
{
    m_list.DeleteAllItems();
    for (int i = 0; i < m_working.GetCount(); ++i) {
        const CCaptureScript& script = *m_working.GetAt(i);
        const int row = m_list.InsertItem(m_list.GetItemCount(), script.m_name, 0);
        // The selection is read back through this index, not through the row's text, so two
        // scripts may share a name.
        m_list.SetItemData(row, static_cast<DWORD_PTR>(i));
        m_list.SetItemText(row, 1, script.m_description);
        m_list.SetItemText(row, 2, script.Describe("; "));
    }
    OSPListAutoSizeColumns(&m_list, 40, 24);
    if (select >= 0 && select < m_list.GetItemCount()) {
        m_list.SetItemState(select, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_list.EnsureVisible(select, FALSE);
    }
    // Emptying the list dropped the selection, so the buttons must be brought in line again.
    UpdateButtons();
}

// Gives -1 when no row is selected. Callers may pass that straight to GetAt, which answers an
// index out of range with nullptr. The cast is there because the helper is given a non-const list.
int CCaptureScriptsDlg::SelectedScript() const
{
    const DWORD_PTR data = OSPListGetSelectedData(const_cast<CListCtrl*>(&m_list), kNoScript);
    return data == kNoScript ? -1 : static_cast<int>(data);
}

void CCaptureScriptsDlg::UpdateButtons()
{
    const BOOL selected = SelectedScript() >= 0;
    m_edit.EnableWindow(selected);
    m_delete.EnableWindow(selected);
}

// A selected script serves as the starting point for the new one; with none selected the dialog
// starts from a blank script. Nothing is added unless the script dialog ends with OK.
void CCaptureScriptsDlg::OnNewScript()
{
    CCaptureScript start;
    if (const CCaptureScript* selected = m_working.GetAt(SelectedScript()))
        start.CopyFrom(*selected);
    CCaptureScriptDlg dialog(start, this);
    if (dialog.DoModal() != IDOK)
        return;
    // A copy of another script is a script of its own.
    auto* added = new CCaptureScript;
    // The identifier the new object was created with is put back after CopyFrom, so that it does
    // not end up with the one held by the dialog's script.
    const CString identifier = added->m_identifier;
    added->CopyFrom(dialog.m_script);
    added->m_identifier = identifier;
    m_working.Add(added);
    m_changed = TRUE;
    // Add appends, so the new script is the last row: with three scripts before, it gets index 3
    // and is selected.
    FillList(m_working.GetCount() - 1);
}

// The script object in m_working is updated in place and keeps its index, so the same row can be
// selected again afterwards. Cancel in the script dialog leaves it as it was.
void CCaptureScriptsDlg::OnEditScript()
{
    const int selected = SelectedScript();
    CCaptureScript* script = m_working.GetAt(selected);
    if (!script)
        return;
    CCaptureScriptDlg dialog(*script, this);
    if (dialog.DoModal() != IDOK)
        return;
    // Kept across the copy because OnOK finds the chosen script in the shared collection by this
    // identifier.
    const CString identifier = script->m_identifier;
    script->CopyFrom(dialog.m_script);
    script->m_identifier = identifier;
    m_changed = TRUE;
    FillList(selected);
}

// An index without a script, such as -1, returns before the question is asked. After a deletion
// the later scripts move down by one, so the rows are rebuilt with fresh indexes and none is
// selected.
void CCaptureScriptsDlg::OnDeleteScript(int script)
{
    if (!m_working.GetAt(script) ||
        !OSPMessageBoxYesNo(OSPTranslate("Delete Capture Script?"), "%s",
                            OSPTranslate("Are you sure that you want to delete the selected capture script?")
                                .GetString()))
        return;
    m_working.RemoveAt(script);
    m_changed = TRUE;
    FillList();
}

void CCaptureScriptsDlg::ShowScriptMenu(int script)
{
    CMenu menu;
    menu.CreatePopupMenu();
    if (m_working.GetCount() > 0) {
        menu.AppendMenu(MF_STRING, ID_EDIT_SCRIPT, OSPTranslate("&Edit Script"));
        menu.AppendMenu(MF_STRING, ID_DELETE_SCRIPT, OSPTranslate("&Delete Script"));
        menu.AppendMenu(MF_STRING, ID_DELETE_ALL, OSPTranslate("&Delete All Scripts"));
    } else {
        // Only an empty list opens the menu away from the items: it offers
        // the built-in scripts alone.
        menu.AppendMenu(MF_STRING, ID_ADD_DEFAULTS, OSPTranslate("&Add Defaults"));
    }
    CPoint point;
    GetCursorPos(&point);
    // TPM_RETURNCMD makes the call return the chosen command instead of sending it to the window.
    // Closing the menu without a choice gives 0 and ends in the default branch.
    switch (menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, point.x, point.y, this)) {
    case ID_EDIT_SCRIPT:
        OnEditScript();
        break;
    case ID_DELETE_SCRIPT:
        OnDeleteScript(script);
        break;
    case ID_DELETE_ALL:
        if (OSPMessageBoxYesNo(OSPTranslate("Delete All Capture Scripts?"), "%s",
                               OSPTranslate("Are you sure that you want to delete all of the capture scripts?")
                                   .GetString())) {
            m_working.RemoveAll();
            m_changed = TRUE;
            FillList();
        }
        break;
    case ID_ADD_DEFAULTS:
        m_working.AddDefaults();
        m_changed = TRUE;
        FillList();
        break;
    default:
        break;
    }
}

// Changes are published first and the choice is looked up second. The order matters: CopyFrom
// deletes the scripts the shared collection held, so a pointer taken before it would dangle.
void CCaptureScriptsDlg::OnOK()
{
    if (m_changed) {
        GetCaptureScripts().CopyFrom(m_working);
        // A failed save is not told here; the collection in memory is current.
        GetCaptureScripts().Save();
        // If the warning below keeps the dialog open, a second OK with no further edits does not
        // copy and save again.
        m_changed = FALSE;
    }
    if (m_selectionMode) {
        const CCaptureScript* selected = m_working.GetAt(SelectedScript());
        if (!selected) {
            OSPAppMessageBoxWarning("%s", OSPTranslate("You must select a capture script before clicking on the OK "
                                                       "button.  To cancel the selection, please click on the "
                                                       "Cancel button.")
                                              .GetString());
            return;
        }
        // The script in m_working dies with the dialog, so its counterpart in the shared
        // collection is returned instead.
        m_chosen = GetCaptureScripts().FindById(selected->m_identifier);
    }
    COCTRLPDialog::OnOK();
}

BOOL CCaptureScriptsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_NEW:
            OnNewScript();
            return TRUE;
        case IDC_EDIT:
            OnEditScript();
            return TRUE;
        case IDC_DELETE:
            OnDeleteScript(SelectedScript());
            return TRUE;
        default:
            break;
        }
    }
    return COCTRLPDialog::OnCommand(wParam, lParam);
}

// Only notifications from the script list are handled here; the rest go to the base class.
BOOL CCaptureScriptsDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header != nullptr && header->idFrom == IDC_SCRIPTS) {
        const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
        switch (header->code) {
        case NM_CLICK:
        case LVN_ITEMCHANGED:
            UpdateButtons();
            return TRUE;
        case NM_DBLCLK:
            // In selection mode a double click on a script acts as OK; otherwise it opens the
            // script for editing.
            if (!m_selectionMode)
                OnEditScript();
            else if (SelectedScript() >= 0)
                OnOK();
            return TRUE;
        case NM_RCLICK:
            UpdateButtons();
            // A click on a row sends that row's script index. A click beside the rows opens the
            // menu only when there are no scripts at all, and otherwise does nothing.
            if (activate->iItem >= 0 && activate->iItem < m_list.GetItemCount())
                PostMessage(kCaptureScriptsDlgShowMenuMessage, m_list.GetItemData(activate->iItem));
            else if (m_working.GetCount() == 0)
                PostMessage(kCaptureScriptsDlgShowMenuMessage, kNoScript);
            return TRUE;
        default:
            break;
        }
    }
    return COCTRLPDialog::OnNotify(wParam, lParam, result);
}

// Returns nullptr on Cancel. The result belongs to the shared collection: the caller must not
// delete it, nor keep it past the next CopyFrom or Read there.
CCaptureScript* ChooseCaptureScript(CWnd* parent)
{
    GetCaptureScripts().IsUnchanged();
    CCaptureScriptsDlg dialog(TRUE, parent);
    return dialog.DoModal() == IDOK ? dialog.m_chosen : nullptr;
}

void EditCaptureScripts(CWnd* parent)
{
    // The result of DoModal is not needed, since OnOK has already stored the changes.
    CCaptureScriptsDlg dialog(FALSE, parent);
    dialog.DoModal();
}

}  // namespace qm::capture
