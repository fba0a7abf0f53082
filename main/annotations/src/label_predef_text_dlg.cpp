/*
 * Runs two modal dialogs: one picks a phrase from the database, the other edits the text of a
 * single phrase. The picker opens the editor for New and Edit, applies the result to the database
 * and then refills its list from it. List rows are sorted and database entries are not, so each
 * row carries its database index as item data, and code after a selection works with that index.
 * The chosen phrase reaches the caller through the public phrase member, set just before the
 * dialog closes with OK.
 */
#include "annotations/label_predef_text_dlg.h"

#include "annotations/label_properties.h"
#include "annotations/label_text_dlg.h"
#include "platform/ui/control_styles.h"
#include "utility_ui/message_box.h"
#include "utility/string_functions_trim.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// A starting rectangle only; the layout built in CreateControls arranges the controls.
const CRect kAny(0, 0, 10, 10);
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

}  // namespace

// The editing flag selects the caption and whether the box opens with the start text; for a new
// phrase it opens empty.
CLabelNewPredefinedTextDlg::CLabelNewPredefinedTextDlg(bool editing, const CString& start, CWnd* parent)
    : CDialog(294, parent), phrase(start), m_editing(editing)
{
    SetTemplateCaption(editing ? "Edit Predefined Text" : "New Predefined Text");
}

void CLabelNewPredefinedTextDlg::CreateControls()
{
    m_edit.Create(kChild | WS_TABSTOP | WS_BORDER | ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL, kAny, this, kPhrase);
    m_ok.Create("OK", kChild | WS_TABSTOP, kAny, this, IDOK);
    m_cancel.Create("Cancel", kChild | WS_TABSTOP, kAny, this, IDCANCEL);
    CDialogLayout layout(this);
    layout.Add(&m_edit, 0, 0);
    layout.SetRowStretch(0, 1);
    layout.AddButtonRow(1, {&m_ok, &m_cancel});
    m_edit.SetMinimumTrackSize(320, 120);
}

BOOL CLabelNewPredefinedTextDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    SetWindowText(OSPTranslate(m_editing ? "Edit Predefined Text" : "New Predefined Text"));
    // The edit box uses its own form of the text, and OnOK converts back with LabelTextToStored.
    // Both conversions are needed for a phrase to survive an edit unchanged.
    m_edit.SetWindowText(m_editing ? LabelTextToEdit(phrase.GetString()).c_str() : "");
    return TRUE;
}

void CLabelNewPredefinedTextDlg::OnOK()
{
    CString text;
    m_edit.GetWindowText(text);
    // Trimming first means that a phrase of blanks alone counts as empty. The early return skips
    // CDialog::OnOK, so the dialog stays open for another try.
    text.Trim();
    if (text.IsEmpty()) {
        OSPMessageBoxWarning(OSPTranslate("Predefined Text Phrase"), "%s",
                             OSPTranslate("You must supply a phrase or click on the 'Cancel' button").GetString());
        return;
    }
    phrase = LabelTextToStored(text.GetString()).c_str();
    CDialog::OnOK();
}

CLabelPredefinedTextDlg::CLabelPredefinedTextDlg(CLabelPredefTextDatabase& database, CWnd* parent)
    : CDialog(293, parent), m_database(database)
{
    SetTemplateCaption("Predefined Text");
}

void CLabelPredefinedTextDlg::CreateControls()
{
    // LBS_NOTIFY is needed for the selection and double-click messages that OnCommand handles.
    m_list.Create(kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOTIFY, kAny, this, kList);
    m_ok.Create("OK", kChild | WS_TABSTOP, kAny, this, IDOK);
    m_cancel.Create("Cancel", kChild | WS_TABSTOP, kAny, this, IDCANCEL);
    m_new.Create("New", kChild | WS_TABSTOP, kAny, this, kNew);
    m_edit.Create("Edit", kChild | WS_TABSTOP, kAny, this, kEdit);
    m_delete.Create("Delete", kChild | WS_TABSTOP, kAny, this, kDelete);
    m_separator.Create("", kChild, kAny, this, 0xFFFF);
    m_whole.Create("", kChild, kAny, this, kWhole);
    CDialogLayout layout(this);
    layout.Add(&m_list, 0, 0, 6, 1);
    layout.Add(&m_ok, 0, 1);
    layout.Add(&m_cancel, 1, 1);
    layout.Add(&m_new, 2, 1);
    layout.Add(&m_edit, 3, 1);
    layout.Add(&m_delete, 4, 1);
    layout.SetRowStretch(5, 1);
    layout.Add(&m_separator, 6, 0, 1, 2);
    layout.Add(&m_whole, 7, 0, 1, 2);
    m_list.SetMinimumTrackSize(300, 160);
    m_whole.SetMinimumTrackSize(300, 48);
}

BOOL CLabelPredefinedTextDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    SetWindowText(OSPTranslate("Predefined Text"));
    Fill();
    return TRUE;
}

// Must run after every change to the database, because adding or removing phrases can make the
// indexes stored in the rows wrong.
void CLabelPredefinedTextDlg::Fill()
{
    m_list.ResetContent();
    for (int i = 0; i < m_database.GetCount(); ++i) {
        // AddString returns the row where sorting put the text. With "pear" at index 0 and "apple"
        // at index 1, "apple" ends up in row 0 but keeps item data 1.
        const int item = m_list.AddString(OSPFirstLineWithEllipsis(m_database.GetPhrase(i).GetString()));
        if (item >= 0)
            m_list.SetItemData(item, static_cast<DWORD_PTR>(i));
    }
    // The refilled list starts with nothing selected, so SelectionChanged disables Edit and
    // Delete.
    m_list.SetCurSel(-1);
    SelectionChanged();
    m_whole.SetWindowText("");
}

// Gives a database index, not a list row, or -1 when nothing is selected.
int CLabelPredefinedTextDlg::SelectedPhrase() const
{
    const int item = m_list.GetCurSel();
    return item < 0 ? -1 : static_cast<int>(m_list.GetItemData(item));
}

void CLabelPredefinedTextDlg::SelectionChanged()
{
    const int index = SelectedPhrase();
    m_whole.SetWindowText(index >= 0 ? LabelTextToEdit(m_database.GetPhrase(index).GetString()).c_str() : "");
    m_edit.EnableWindow(index >= 0);
    m_delete.EnableWindow(index >= 0);
}

void CLabelPredefinedTextDlg::OnOK()
{
    const int index = SelectedPhrase();
    if (index < 0) {
        OSPMessageBoxWarning(
            OSPTranslate("Predefined Text"), "%s",
            OSPTranslate("You must select a predefined text phrase or click on the 'Cancel' button.").GetString());
        return;
    }
    phrase = m_database.GetPhrase(index);
    CDialog::OnOK();
}

// New, Edit and Delete change m_database as soon as they are confirmed; Cancel in this dialog does
// not undo them.
BOOL CLabelPredefinedTextDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == kList && code == LBN_SELCHANGE) {
        SelectionChanged();
        return TRUE;
    }
    if (id == kList && code == LBN_DBLCLK) {
        OnOK();
        return TRUE;
    }
    if (code == BN_CLICKED && id == kNew) {
        CLabelNewPredefinedTextDlg editor(false, CString(), this);
        if (editor.DoModal() == IDOK) {
            m_database.AddPhrase(editor.phrase);
            Fill();
        }
        return TRUE;
    }
    if (code == BN_CLICKED && id == kEdit) {
        const int index = SelectedPhrase();
        if (index < 0)
            return TRUE;
        CLabelNewPredefinedTextDlg editor(true, m_database.GetPhrase(index), this);
        if (editor.DoModal() == IDOK) {
            // Removing comes first so that AddPhrase cannot match the old entry. The edited phrase
            // goes to the end, or replaces another entry equal but for case: with "A" and "B"
            // stored, editing "A" to "b" leaves just "b".
            m_database.RemovePhrase(index);
            m_database.AddPhrase(editor.phrase);
            Fill();
        }
        return TRUE;
    }
    if (code == BN_CLICKED && id == kDelete) {
        const int index = SelectedPhrase();
        if (index < 0)
            return TRUE;
        if (OSPMessageBoxYesNo(OSPTranslate("Delete Predefined Text"),
                               OSPTranslate("Are you sure you want to delete the following phrase?\n\n%s").GetString(),
                               m_database.GetPhrase(index).GetString())) {
            m_database.RemovePhrase(index);
            Fill();
        }
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// The caller's phrase is written only after OK; any other ending returns FALSE and leaves it
// alone.
BOOL RunPredefinedTextChoice(CLabelPredefTextDatabase& database, CString& phrase)
{
    CLabelPredefinedTextDlg dialog(database);
    if (dialog.DoModal() != IDOK)
        return FALSE;
    phrase = dialog.phrase;
    return TRUE;
}
