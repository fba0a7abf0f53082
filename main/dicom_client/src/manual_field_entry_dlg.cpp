/*
 * Edits the value of one DICOM element in a small dialog whose control fits the kind of value. The
 * base class owns the heading, note, buttons and sequence, while the derived classes supply the
 * control, its loading and storing, and the failure text. The opener sets the element, title and
 * position before DoModal; OnInitDialog then calls Load, and OK calls Store and closes only if
 * that succeeds. Store writes straight into the element, and Cancel never reaches it.
 */
#include "dicom_client/manual_field_entry_dlg.h"

#include <QFont>
#include <QWidget>

#include "dicom_adapters/dicom_values.h"
#include "platform/ui/control_styles.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_placement.h"

namespace {

const CRect kManualFieldEntryDlgAny(0, 0, 10, 10);
constexpr DWORD kManualFieldEntryDlgChild = WS_CHILD | WS_VISIBLE;
// Shared by the date, time and combined editors.
constexpr const char* kDateFailure = "The date could not be set!  The value may be out of a valid range.";

// The picker keeps its default for a value of 0 (none or unreadable).
void ShowDate(CDateTimeCtrl& picker, DATE value)
{
    if (value != 0)
        picker.SetTime(COleDateTime(value));
}

// White space at both ends, including line breaks from the multi-line editor, is dropped before
// the text is parsed; separators and spaces inside it stay.
CString TrimmedText(CEdit& edit)
{
    CString text;
    edit.GetWindowText(text);
    text.Trim();
    return text;
}

}  // namespace

CManualFieldEntryDlg::CManualFieldEntryDlg(UINT templateId, CWnd* parent) : COCTRLPDialog(templateId, parent) {}

// CreateEditor is called from here and not from the constructor, where a virtual call would not
// reach the derived class.
void CManualFieldEntryDlg::CreateControls()
{
    CDialogLayout layout(this);
    m_heading.Create("", kManualFieldEntryDlgChild | SS_LEFT, kManualFieldEntryDlgAny, this, IDC_TITLE);
    m_noteText.Create("", kManualFieldEntryDlgChild | SS_LEFT, kManualFieldEntryDlgAny, this, IDC_NOTE);
    // The heading's own font is copied and enlarged, so it follows the user's font size: 10 points
    // become 12.
    QFont bold = m_heading.GetWidget()->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_heading.GetWidget()->setFont(bold);
    layout.Add(&m_heading, 0, 0);
    layout.Add(&m_noteText, 1, 0);
    CreateEditor(layout, 2);
    m_ok.Create("OK", kManualFieldEntryDlgChild | WS_TABSTOP | BS_DEFPUSHBUTTON, kManualFieldEntryDlgAny, this, IDOK);
    m_cancel.Create("Cancel", kManualFieldEntryDlgChild | WS_TABSTOP, kManualFieldEntryDlgAny, this, IDCANCEL);
    layout.AddButtonRow(3, {&m_ok, &m_cancel});
    layout.SetRowStretch(2, 1);
    layout.SetColumnStretch(0, 1);
}

BOOL CManualFieldEntryDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    // Without an element there is nothing to edit, so the dialog ends as cancelled before Load can
    // run, and the opener sees a result other than IDOK.
    if (!m_element) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_heading.SetWindowText(m_title);
    m_noteText.SetWindowText(m_note);
    // An empty note is hidden rather than shown as a blank line.
    m_noteText.ShowWindow(m_note.IsEmpty() ? SW_HIDE : SW_SHOW);
    Load();
    return TRUE;
}

void CManualFieldEntryDlg::PlaceWindow()
{
    // Beside the value it edits rather than over its opener's centre.
    OSPMoveWindowOnScreen(GetSafeHwnd(), m_position.x, m_position.y);
}

// A failed Store leaves the dialog open with the entry intact, so the user can correct it or
// cancel.
void CManualFieldEntryDlg::OnOK()
{
    if (!Store()) {
        OSPMessageBoxWarning(OSPTranslate("Set Data Value Error"), "%s", OSPTranslate(FailureText()).GetString());
        return;
    }
    COCTRLPDialog::OnOK();
}

// Date ----------------------------------------------------------------------

CManualFieldEntry_DateDlg::CManualFieldEntry_DateDlg(CWnd* parent) : CManualFieldEntryDlg(IDD, parent) {}

void CManualFieldEntry_DateDlg::CreateEditor(CDialogLayout& layout, int row)
{
    m_date.Create(kManualFieldEntryDlgChild | WS_TABSTOP, CRect(0, 0, 200, 24), this, 13019);
    layout.Add(&m_date, row, 0);
}

void CManualFieldEntry_DateDlg::Load() { ShowDate(m_date, GetElementDate(m_element)); }

BOOL CManualFieldEntry_DateDlg::Store()
{
    COleDateTime date;
    // The picker is asked first: unless it holds a valid date, the element is not touched and OnOK
    // shows the failure text.
    return m_date.GetTime(date) == GDT_VALID && SetElementDate(m_element, date);
}

const char* CManualFieldEntry_DateDlg::FailureText() const { return kDateFailure; }

// Time ----------------------------------------------------------------------

CManualFieldEntry_TimeDlg::CManualFieldEntry_TimeDlg(CWnd* parent) : CManualFieldEntryDlg(IDD, parent) {}

void CManualFieldEntry_TimeDlg::CreateEditor(CDialogLayout& layout, int row)
{
    // DTS_TIMEFORMAT makes the same picker class show a time instead of a date.
    m_time.Create(kManualFieldEntryDlgChild | WS_TABSTOP | DTS_TIMEFORMAT, CRect(0, 0, 200, 24), this, 13019);
    layout.Add(&m_time, row, 0);
}

void CManualFieldEntry_TimeDlg::Load() { ShowDate(m_time, GetElementTime(m_element)); }

BOOL CManualFieldEntry_TimeDlg::Store()
{
    COleDateTime time;
    // As with dates, an invalid picker state stops before the element is written.
    return m_time.GetTime(time) == GDT_VALID && SetElementTime(m_element, time);
}

const char* CManualFieldEntry_TimeDlg::FailureText() const { return kDateFailure; }

// Date and time ---------------------------------------------------------------

CManualFieldEntry_DateTimeDlg::CManualFieldEntry_DateTimeDlg(CWnd* parent) : CManualFieldEntryDlg(IDD, parent) {}

void CManualFieldEntry_DateTimeDlg::CreateEditor(CDialogLayout& layout, int row)
{
    m_date.Create(kManualFieldEntryDlgChild | WS_TABSTOP, CRect(0, 0, 200, 24), this, 13020);
    m_time.Create(kManualFieldEntryDlgChild | WS_TABSTOP | DTS_TIMEFORMAT, CRect(0, 0, 200, 24), this, 13021);
    layout.Add(&m_date, row, 0);
    layout.Add(&m_time, row + 1, 0);
}

// Both pickers receive the full value; one displays its date part and the other its time part.
void CManualFieldEntry_DateTimeDlg::Load()
{
    const DATE value = GetElementDateTime(m_element);
    ShowDate(m_date, value);
    ShowDate(m_time, value);
}

BOOL CManualFieldEntry_DateTimeDlg::Store()
{
    COleDateTime date, time;
    // Both halves must be valid before anything is written, so the element cannot end up with a
    // new date and an old time.
    if (m_date.GetTime(date) != GDT_VALID || m_time.GetTime(time) != GDT_VALID)
        return FALSE;
    // Each picker also carries a half it does not show, so the value is assembled from the visible
    // ones: 5 March 2024 in the first and 14:30:00 in the second give 5 March 2024 14:30:00.
    const COleDateTime both(date.GetYear(), date.GetMonth(), date.GetDay(), time.GetHour(), time.GetMinute(),
                            time.GetSecond());
    return SetElementDateTime(m_element, both);
}

const char* CManualFieldEntry_DateTimeDlg::FailureText() const { return kDateFailure; }

// Numbers ---------------------------------------------------------------------

CManualFieldEntry_NumberDlg::CManualFieldEntry_NumberDlg(CWnd* parent) : CManualFieldEntryDlg(IDD, parent) {}

void CManualFieldEntry_NumberDlg::CreateEditor(CDialogLayout& layout, int row)
{
    m_edit.Create(kManualFieldEntryDlgChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, CRect(0, 0, 280, 24), this, 1026);
    layout.Add(&m_edit, row, 0);
}

// Several values appear in one line, such as "1; 2". Store splits at the same semicolon, so the
// two separators have to change together.
void CManualFieldEntry_NumberDlg::Load() { m_edit.SetWindowText(GetElementText(m_element, TRUE, "; ")); }

BOOL CManualFieldEntry_NumberDlg::Store()
{
    // The whole text is handed over at once, and a failure to convert it shows up as the FALSE
    // that keeps the dialog open.
    return SetElementValuesFromText(m_element, TrimmedText(m_edit), ";");
}

const char* CManualFieldEntry_NumberDlg::FailureText() const
{
    return "The number(s) could not be set!  The value may be too long or out of a valid range.";
}

// Text ------------------------------------------------------------------------

CManualFieldEntry_TextDlg::CManualFieldEntry_TextDlg(CWnd* parent) : CManualFieldEntryDlg(IDD, parent) {}

void CManualFieldEntry_TextDlg::CreateEditor(CDialogLayout& layout, int row)
{
    // ES_WANTRETURN lets Enter start a new line here instead of pressing the default OK button.
    m_edit.Create(kManualFieldEntryDlgChild | WS_TABSTOP | WS_BORDER | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL,
                  CRect(0, 0, 320, 90), this, 1026);
    layout.Add(&m_edit, row, 0);
}

void CManualFieldEntry_TextDlg::Load()
{
    m_edit.SetWindowText(GetElementText(m_element, TRUE, "; "));
    m_edit.SetFocus();
    // Puts the caret at the start with nothing selected, so the first key typed does not overwrite
    // the existing text.
    m_edit.SetSel(0, 0);
}

BOOL CManualFieldEntry_TextDlg::Store()
{
    // The semicolon separates values here too, so text such as "A;B" is passed on as two values
    // rather than one.
    return SetElementStringsFromText(m_element, TrimmedText(m_edit), ";");
}

const char* CManualFieldEntry_TextDlg::FailureText() const
{
    return "The string could not be set!  The value may be too long or out of a valid range.";
}
