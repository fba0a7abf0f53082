/*
 * Implements one-row input pages for plain text, a date range, an accession number and a study
 * description. Each page builds its controls in CreateControls(), styles them in OnInitDialog()
 * after the base call, and hands over trimmed input through a Read method. The date page turns its
 * two edits into an ordered pair of DATE values, where 0 stands for no date. The accession page
 * also times the typing and, once changes pause, tells its host if the entry was fast enough for a
 * scan. The study page fills its combo from the shared theStudyDescriptions.
 */
#include "pages/field_page_text_and_dates.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "shell/select_date_dlg.h"
#include "shell/study_descriptions.h"
#include "utility/date_parser.h"
#include "utility/translator.h"

namespace {

CString FieldPageTextAndDatesTrimmed(CWnd& control)
{
    CString text;
    control.GetWindowText(text);
    text.Trim();
    return text;
}

// RGB() leaves the top byte zero, so 0xFFFFFFFF cannot clash with a colour built by it.
constexpr COLORREF kDefaultColour = static_cast<COLORREF>(-1);

// Only bold == 1 counts as bold. With an explicit colour, other values ask for normal weight; with
// the default colour they leave the look that StyleNormalStatic() set.
void FieldPageTextAndDatesStyleCaption(COCTRLPColorStatic& caption, const COSPBackground& background, COLORREF colour, int bold,
                  BOOL centre = FALSE)
{
    StyleNormalStatic(&caption, centre, TRUE);
    caption.background.Assign(background);
    if (colour != kDefaultColour)
        caption.SetColorAndWeight(colour, bold == 1);
    else if (bold == 1)
        caption.SetColorAndWeight(caption.textColor, TRUE);
}

// An empty edit and any parse result that is not above zero both become 0, the one "no date" value
// that ReadRange() tests for.
DATE ParseEdge(CWnd& edit)
{
    const CString text = FieldPageTextAndDatesTrimmed(edit);
    if (text.IsEmpty())
        return 0;
    const DATE date = OSPParseNumericDate(text);
    return date > 0 ? date : 0;
}

}  // namespace

// ---- one line of text ----

CFieldPage_String::CFieldPage_String(CWnd* parent, int32_t fieldKey, FieldCaptionLook look)
    : CFieldPage_BASE(IDD, parent, fieldKey), m_look(std::move(look))
{
    templateName = "CFieldPage_String";
}

void CFieldPage_String::CreateControls()
{
    SizePage(1);
    m_caption.Create(m_look.caption, WS_CHILD | WS_VISIBLE, Units(0, 1, 85, 13), this, IDC_CAPTION);
    m_edit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, Units(90, 1, 165, 13), this,
                  IDC_EDIT);
}

BOOL CFieldPage_String::OnInitDialog()
{
    CFieldPage_BASE::OnInitDialog();
    FieldPageTextAndDatesStyleCaption(m_caption, background, m_look.colour, m_look.bold);
    m_caption.SetWindowText(OSPTranslate(m_look.caption));
    if (!m_look.cue.IsEmpty())
        m_edit.SetCueText(OSPTranslate(m_look.cue));
    return TRUE;
}

void CFieldPage_String::EnableFields(BOOL, BOOL enable)
{
    m_edit.EnableWindow(enable);
    EnableCaption(m_caption, enable);
}

void CFieldPage_String::ClearFields() { m_edit.SetWindowText(""); }

CString CFieldPage_String::ReadText() { return FieldPageTextAndDatesTrimmed(m_edit); }

void CFieldPage_String::SetText(const char* text) { m_edit.SetWindowText(text ? text : ""); }

// ---- date range ----

CFieldPage_DateRange::CFieldPage_DateRange(CWnd* parent, int32_t fieldKey, FieldCaptionLook look)
    : CFieldPage_BASE(IDD, parent, fieldKey), m_look(std::move(look))
{
    templateName = "CFieldPage_DateRange";
}

void CFieldPage_DateRange::CreateControls()
{
    SizePage(1);
    const DWORD visible = WS_CHILD | WS_VISIBLE;
    const DWORD edit = visible | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    m_caption.Create(m_look.caption, visible, Units(0, 1, 85, 13), this, IDC_CAPTION);
    m_from.Create(edit, Units(90, 1, 62, 13), this, IDC_FROM);
    m_fromButton.Create("", visible | WS_TABSTOP | BS_PUSHBUTTON, Units(154, 1, 14, 13), this, IDC_FROM_CALENDAR);
    m_toText.Create("to", visible, Units(169, 1, 12, 13), this, IDC_TO_TEXT);
    m_to.Create(edit, Units(182, 1, 62, 13), this, IDC_TO);
    m_toButton.Create("", visible | WS_TABSTOP | BS_PUSHBUTTON, Units(246, 1, 14, 13), this, IDC_TO_CALENDAR);
}

BOOL CFieldPage_DateRange::OnInitDialog()
{
    CFieldPage_BASE::OnInitDialog();
    FieldPageTextAndDatesStyleCaption(m_caption, background, m_look.colour, m_look.bold);
    m_caption.SetWindowText(OSPTranslate(m_look.caption));
    FieldPageTextAndDatesStyleCaption(m_toText, background, m_look.colour, 0, TRUE);
    m_fromButton.SetBitmap(314, RGB(255, 0, 255));
    m_toButton.SetBitmap(314, RGB(255, 0, 255));
    if (!m_look.cue.IsEmpty()) {
        m_from.SetCueText(OSPTranslate(m_look.cue));
        m_to.SetCueText(OSPTranslate(m_look.cue));
    }
    return TRUE;
}

void CFieldPage_DateRange::EnableFields(BOOL, BOOL enable)
{
    // The calendar buttons stay usable: a date can always be picked.
    m_from.EnableWindow(enable);
    m_to.EnableWindow(enable);
    EnableCaption(m_caption, enable);
    EnableCaption(m_toText, enable);
}

void CFieldPage_DateRange::ClearFields()
{
    m_from.SetWindowText("");
    m_to.SetWindowText("");
}

// Gives either two zeros or an ordered pair. A single filled edge is copied to the other, so a
// start of 45000 with no end becomes 45000 to 45000, a one-day range. Two filled edges in the
// wrong order are swapped: 45010 and 45000 become 45000 and 45010. The edits keep their text as
// typed.
void CFieldPage_DateRange::ReadRange(DATE& from, DATE& to)
{
    from = ParseEdge(m_from);
    to = ParseEdge(m_to);
    if (from == 0 && to != 0)
        from = to;
    else if (to == 0 && from != 0)
        to = from;
    else if (from != 0 && to != 0 && to < from)
        std::swap(from, to);
}

BOOL CFieldPage_DateRange::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED && (id == IDC_FROM_CALENDAR || id == IDC_TO_CALENDAR)) {
        OnCalendar(id == IDC_FROM_CALENDAR);
        return TRUE;
    }
    return CFieldPage_BASE::OnCommand(wParam, lParam);
}

// Opens the picker on the date already entered. Since ReadRange() copies a lone edge, pressing the
// end button with only a start typed begins at that start; with no date at all, the current time
// is used. The chosen date goes into the pressed edge alone, and ordering the two is left to the
// next ReadRange().
void CFieldPage_DateRange::OnCalendar(BOOL fromEdge)
{
    DATE from = 0, to = 0;
    ReadRange(from, to);
    const DATE start = fromEdge ? from : to;
    CSelectDateDlg dialog(this);
    if (start > 0)
        dialog.m_date = COleDateTime(start);
    else
        dialog.m_date = COleDateTime::GetCurrentTime();
    COCTRLPBitmapButton& button = fromEdge ? m_fromButton : m_toButton;
    CRect rect;
    button.GetWindowRect(rect);
    dialog.m_position = CPoint(rect.left, rect.top);
    if (dialog.DoModal() != IDOK)
        return;
    (fromEdge ? m_from : m_to).SetWindowText(dialog.m_date.Format("%Y/%m/%d"));
}

// ---- accession number ----

CFieldPage_Accession::CFieldPage_Accession(CWnd* parent) : CFieldPage_BASE(IDD, parent)
{
    templateName = "CFieldPage_Accession";
}

void CFieldPage_Accession::CreateControls()
{
    SizePage(1);
    m_caption.Create("Accession Number:", WS_CHILD | WS_VISIBLE, Units(0, 1, 85, 13), this, IDC_CAPTION);
    m_edit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, Units(90, 1, 165, 13), this,
                  IDC_EDIT);
}

BOOL CFieldPage_Accession::OnInitDialog()
{
    CFieldPage_BASE::OnInitDialog();
    StyleBoldStatic(&m_caption, FALSE, TRUE);
    m_caption.background.Assign(background);
    return TRUE;
}

BOOL CFieldPage_Accession::DestroyWindow()
{
    m_queryTimer.Stop();
    return CFieldPage_BASE::DestroyWindow();
}

BOOL CFieldPage_Accession::Refresh()
{
    m_typing.Reset();
    return TRUE;
}

// A query still waiting must not reach the host after the page has been left.
void CFieldPage_Accession::Deactivate() { m_queryTimer.Stop(); }

void CFieldPage_Accession::EnableFields(BOOL, BOOL enable)
{
    m_edit.EnableWindow(enable);
    EnableCaption(m_caption, enable);
}

void CFieldPage_Accession::ClearFields()
{
    m_edit.SetWindowText("");
    m_typing.Reset();
}

CString CFieldPage_Accession::ReadAccession() { return FieldPageTextAndDatesTrimmed(m_edit); }

// Replacing the tracker also drops the timing gathered so far, so set the source before typing
// starts.
void CFieldPage_Accession::SetTickSource(COSPStopwatch::TickSource source)
{
    m_typing = COSPInputSpeedTracker(source);
}

BOOL CFieldPage_Accession::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_EDIT && HIWORD(wParam) == EN_CHANGE) {
        OnTextChanged();
        return TRUE;
    }
    return CFieldPage_BASE::OnCommand(wParam, lParam);
}

// Each change restarts the delay, so the timer fires only once kQueryDelay has passed without a
// further change. An emptied field clears the timing, so that the next entry is measured on its
// own.
void CFieldPage_Accession::OnTextChanged()
{
    m_queryTimer.Stop();
    CString text;
    m_edit.GetWindowText(text);
    if (text.IsEmpty())
        m_typing.Reset();
    else
        m_typing.Update(text);
    // An emptied field asks for nothing: there is no number to look up.
    if (theConfiguration.m_autoQueryOnAccession && !text.IsEmpty())
        m_queryTimer.Start(this, kQueryDelay);
}

BOOL CFieldPage_Accession::CountsAsScanned() const
{
    // Empty text is never a scan, whatever the minimum length says.
    if (m_typing.GetLength() == 0)
        return FALSE;
    // A negative setting would turn into a huge length when cast to DWORD (-1 becomes 4294967295),
    // so it is passed as 0.
    const int32_t minimum = theConfiguration.m_minimumAccessionLength;
    return m_typing.IsFastEntry(0, minimum > 0 ? static_cast<DWORD>(minimum) : 0, 0, 0) &&
           m_typing.GetAverageInterval() <= kScanAverageLimit;
}

// Acts once per pause, because the timer is stopped before anything else. The setting is read
// again since it may have changed during the delay, and the message goes out only if the entry
// counts as scanned and a host page exists.
void CFieldPage_Accession::OnTimer(UINT_PTR id)
{
    if (!m_queryTimer.IsTimerID(id)) {
        CFieldPage_BASE::OnTimer(id);
        return;
    }
    m_queryTimer.Stop();
    if (CountsAsScanned() && theConfiguration.m_autoQueryOnAccession && GetHostPage())
        PostToHost(kAccessionScannedMessage);
}

// ---- study description ----

CFieldPage_StudyDesc::CFieldPage_StudyDesc(CWnd* parent, BOOL addTyped, COLORREF colour, int bold)
    : CFieldPage_BASE(IDD, parent, kFieldKeyStudyDescription), m_addTyped(addTyped), m_colour(colour), m_bold(bold)
{
    templateName = "CFieldPage_StudyDesc";
}

void CFieldPage_StudyDesc::CreateControls()
{
    SizePage(1);
    m_caption.Create("Study Description:", WS_CHILD | WS_VISIBLE, Units(0, 1, 85, 13), this, IDC_CAPTION);
    // For a drop-down combo the height of 120 units includes the opened list, not just the edit
    // line.
    m_combo.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL,
                   Units(90, 1, 165, 120), this, IDC_COMBO);
}

BOOL CFieldPage_StudyDesc::OnInitDialog()
{
    CFieldPage_BASE::OnInitDialog();
    FieldPageTextAndDatesStyleCaption(m_caption, background, m_colour, m_bold);
    // FillCombo() copies only what is already loaded, so loading comes first.
    theStudyDescriptions.Load();
    FillCombo();
    return TRUE;
}

void CFieldPage_StudyDesc::FillCombo()
{
    // ResetContent() also empties the edit part, so the typed text is saved here and put back
    // after the rows are added.
    CString typed;
    m_combo.GetWindowText(typed);
    m_combo.ResetContent();
    const auto& descriptions = theStudyDescriptions.GetDescriptions();
    for (size_t i = 0; i < descriptions.size(); ++i) {
        // CBS_SORT lets AddString() place the row anywhere, so the item data keeps the index into
        // the descriptions. A negative result is an error code and has no row to tag.
        const int row = m_combo.AddString(descriptions[i]);
        if (row >= 0)
            m_combo.SetItemData(row, i);
    }
    m_combo.SetWindowText(typed);
}

BOOL CFieldPage_StudyDesc::Refresh()
{
    const BOOL reloaded = theStudyDescriptions.Load();
    if (reloaded || m_combo.GetCount() == 0)
        FillCombo();
    return TRUE;
}

void CFieldPage_StudyDesc::EnableFields(BOOL, BOOL enable)
{
    m_combo.EnableWindow(enable);
    EnableCaption(m_caption, enable);
}

void CFieldPage_StudyDesc::ClearFields()
{
    m_combo.SetCurSel(-1);
    m_combo.SetWindowText("");
}

// Reading can write: when m_addTyped is set, a text not yet in the list is added to it and the
// combo is refilled. The comparison ignores case, so "CHEST" matches a stored "Chest" and adds
// nothing, but the caller still gets the spelling that was typed.
CString CFieldPage_StudyDesc::ReadDescription()
{
    const CString text = FieldPageTextAndDatesTrimmed(m_combo);
    if (!m_addTyped || text.IsEmpty())
        return text;
    theStudyDescriptions.Load();
    for (const CString& known : theStudyDescriptions.GetDescriptions())
        if (known.CompareNoCase(text) == 0)
            return text;
    // A list that cannot be saved is left as it is; the text still counts.
    if (theStudyDescriptions.Add(text))
        FillCombo();
    return text;
}
