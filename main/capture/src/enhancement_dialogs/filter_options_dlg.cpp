/*
 * Lets the user edit the parameters of one filter in place, through one of three dialogs picked by
 * the filter's type id. RunFilterOptionsDialog sets m_filter and runs the dialog; the shared
 * OnInitDialog styles the common parts and then calls the dialog's own SetupControls, which loads
 * the fields from the filter. OnOK reads the controls back and writes to the filter, and the
 * levels and mask dialogs first refuse values out of range and stay open. Cancel writes nothing,
 * so the filter keeps its old values.
 */
#include "capture/filter_options_dlg.h"

#include <cstdlib>

#include "capture/enhancement_filters.h"
#include "controls/dialog_styling.h"
#include "utility_ui/background_set.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

constexpr COLORREF kButtonGrey = 0xC0C0C0;
// The index here is also the row in the mask combo, so order and count must match the texts added
// in CFilterOptions_MaskDlg::SetupControls. Size 7, for example, is row 2, "7 x 7".
constexpr int kMaskSizes[7] = {3, 5, 7, 9, 11, 13, 15};
const CRect kAny(0, 0, 10, 10);

// The mask size and level fields of the mask kinds; null where a kind has none.
int32_t* MaskSizeOf(CFilterBaseObject* filter)
{
    // These ids must stay the same as those in CFilterOptions_MaskDlg::Handles: once Handles has
    // passed, the dialog dereferences the result without a null check.
    switch (filter->GetTypeId()) {
    case 5:
    case 12:
    case 14:
    case 22:
    case 23:
    case 24:
    case 25: return &static_cast<CEnhancementFilter*>(filter)->m_maskSize;
    default: return nullptr;
    }
}

int32_t* MaskLevelOf(CFilterBaseObject* filter)
{
    // A subset of the mask kinds. For 5, 23 and 25 the null result makes SetupControls hide the
    // level controls and OnOK skip the level check.
    switch (filter->GetTypeId()) {
    case 12:
    case 14:
    case 22:
    case 24: return &static_cast<CEnhancementFilter*>(filter)->m_level;
    default: return nullptr;
    }
}

// The one level of the single-row kinds 16 to 19.
int32_t& SingleLevelOf(CFilterBaseObject* filter) { return static_cast<CEnhancementFilter*>(filter)->m_level; }

// Callers return straight after this, before CDialog::OnOK, so the dialog stays open with the
// typed text still there. The message goes through "%s" so that a percent sign in a translation is
// not taken as a format.
void Warn(const char* message)
{
    OSPMessageBoxWarning(OSPTranslate("Invalid Level Specified"), "%s", OSPTranslate(message).GetString());
}

CString Text(const CWnd& window)
{
    CString text;
    window.GetWindowText(text);
    return text;
}

// Text that is not a number reads as 0, as the C library has it.
int ReadSigned(const CWnd& edit) { return std::atoi(Text(edit).GetString()); }

void WriteNumber(CWnd& edit, long value)
{
    CString text;
    text.Format("%ld", value);
    edit.SetWindowText(text);
}

}  // namespace

CFilterOptionsDlgBase::CFilterOptionsDlgBase(UINT templateId, CWnd* parent) : CDialog(templateId, parent)
{
    SetTemplateCaption("Filter Options");
}

// The derived dialog gives the top edge and must leave 50 units for the row: 185 in a window 245
// high, or 260 in one 320 high. The ids IDOK and IDCANCEL are what lead the clicks to OnOK and
// OnCancel.
void CFilterOptionsDlgBase::CreateButtons(int top)
{
    m_ok.Create("OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(10, top, 295, top + 50), this,
                IDOK);
    m_cancel.Create("Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(305, top, 590, top + 50), this, IDCANCEL);
}

BOOL CFilterOptionsDlgBase::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Runs before the header and the filter's own texts are filled in, as those are put through
    // OSPTranslate one by one.
    OSPTranslateWindow(this);
    const BOOL background = DrawButtonsOnBackground();
    StyleHelpButton(&m_ok, 146, kButtonGrey, nullptr, background, kButtonGrey);
    m_ok.SetHelpText(OSPTranslate("Accepts the changes."));
    StyleHelpButton(&m_cancel, 147, kButtonGrey, nullptr, background, kButtonGrey);
    m_cancel.SetHelpText(OSPTranslate("Discards the changes."));
    StyleTitleStatic(&m_header, FALSE, FALSE, 0);
    // Without a filter the header keeps the empty text it was created with.
    if (m_filter) {
        CString name, parameters;
        m_filter->Describe(name, parameters);
        CString header;
        // The translated sentence is itself the format string, so a translation must keep exactly
        // one %s for the filter's name.
        header.Format(OSPTranslate("Please enter the parameters for the %s filter.").GetString(), name.GetString());
        m_header.SetWindowText(header);
    }
    // Comes last so that the derived dialog can overwrite the general texts with those of its
    // filter kind.
    SetupControls();
    return TRUE;
}

BOOL CFilterOptionsDlgBase::OnEraseBkgnd(CDC* dc) { return OSPGetBackgroundSet().DrawDefault(this, dc); }

// ---- levels ----

CFilterOptions_LevelsDlg::CFilterOptions_LevelsDlg(CWnd* parent) : CFilterOptionsDlgBase(IDD, parent) {}

BOOL CFilterOptions_LevelsDlg::Handles(int typeId)
{
    // Each id here needs a case in both SetupControls and OnOK. One that is missing there would
    // open with an unset middle row, and OK would close the dialog without storing anything.
    switch (typeId) {
    case 7: case 13: case 15: case 16: case 17: case 18: case 19: case 21: return TRUE;
    default: return FALSE;
    }
}

void CFilterOptions_LevelsDlg::CreateControls()
{
    m_header.Create("", WS_CHILD | WS_VISIBLE, CRect(10, 10, 590, 50), this, IDC_HEADER);
    // Brightness and contrast run below zero: their edit takes a minus sign,
    // which a digits-only box would refuse to the keyboard.
    const int type = TypeId();
    const BOOL signedLevel = type == 16 || type == 17;
    for (int row = 0; row < 3; ++row) {
        // The three rows stand side by side: they start at 10, 205 and 400, each 185 wide, inside
        // a window 600 wide.
        const int left = 10 + row * 195;
        m_labels[row].Create("Level:", WS_CHILD | WS_VISIBLE, CRect(left, 60, left + 185, 85), this, kRowIds[row][0]);
        const DWORD number = (row == 1 && signedLevel) ? 0 : ES_NUMBER;
        m_edits[row].Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | number,
                            CRect(left, 90, left + 150, 115), this, kRowIds[row][1]);
        m_spins[row].Create(WS_CHILD | WS_VISIBLE | UDS_ARROWKEYS, CRect(left + 152, 90, left + 185, 115), this,
                            kRowIds[row][2]);
        m_ranges[row].Create("", WS_CHILD | WS_VISIBLE, CRect(left, 120, left + 185, 170), this, kRowIds[row][3]);
    }
    CreateButtons(185);
    SetWindowPos(nullptr, 0, 0, 600, 245, SWP_NOMOVE | SWP_NOZORDER);
}

void CFilterOptions_LevelsDlg::ShowRow(int row, BOOL show)
{
    const int command = show ? SW_SHOW : SW_HIDE;
    m_labels[row].ShowWindow(command);
    m_edits[row].ShowWindow(command);
    m_spins[row].ShowWindow(command);
    m_ranges[row].ShowWindow(command);
}

void CFilterOptions_LevelsDlg::SetRow(int row, int lower, int upper, int value, const char* range)
{
    // The range goes in before the position, because a spin control keeps its position within its
    // range. The edit gets the raw value, so a stored value outside the range is shown as it is
    // and OnOK refuses it until it is changed.
    m_spins[row].SetRange32(lower, upper);
    m_spins[row].SetPos(value);
    WriteNumber(m_edits[row], value);
    m_ranges[row].SetWindowText(OSPTranslate(range));
}

int CFilterOptions_LevelsDlg::ReadRow(int row) const { return ReadSigned(m_edits[row]); }

void CFilterOptions_LevelsDlg::SetupControls()
{
    for (int row = 0; row < 3; ++row) {
        StyleTitleStatic(&m_labels[row], FALSE, FALSE, 0);
        StyleLabelStatic(&m_ranges[row], FALSE, FALSE);
    }
    const int type = TypeId();
    // A kind this dialog cannot edit ends it as a cancel. RunFilterOptionsDialog asks Handles
    // beforehand, so this matters for a dialog started in another way.
    if (!Handles(type)) {
        EndDialog(IDCANCEL);
        return;
    }
    // Kind 7 uses the two outer rows, 15 uses all three, and the other kinds use just the middle
    // one. OnOK relies on the same layout when it picks a, b or c.
    ShowRow(0, type == 7 || type == 15);
    ShowRow(1, type != 7);
    ShowRow(2, type == 7 || type == 15);
    switch (type) {
    case 7: {
        auto* filter = static_cast<CFilter_NormalizeAdaptive*>(m_filter);
        m_labels[0].SetWindowText(OSPTranslate("Low Percentage"));
        m_labels[2].SetWindowText(OSPTranslate("High Percentage"));
        // The range shown is the range accepted.
        SetRow(0, 0, 100, filter->m_lowPercent, "Level ranges from 0 to 100");
        SetRow(2, 0, 100, filter->m_highPercent, "Level ranges from 0 to 100");
        break;
    }
    case 13:
        // The factor is edited in hundredths, so 1.5 shows as 150. OnOK turns it back by dividing
        // by 100.0.
        SetRow(1, 1, 300, static_cast<int>(static_cast<CFilter_Gamma*>(m_filter)->m_factor * 100.0),
               "Level ranges from 1 to 300");
        break;
    case 15: {
        auto* filter = static_cast<CFilter_Level*>(m_filter);
        m_labels[0].SetWindowText(OSPTranslate("Minimum Level"));
        m_labels[1].SetWindowText(OSPTranslate("Pivot"));
        m_labels[2].SetWindowText(OSPTranslate("High Level"));
        SetRow(0, 0, 255, filter->m_minimum, "Level ranges from 0 to 255");
        SetRow(1, 0, 255, filter->m_pivot, "Level ranges from 0 to 255");
        SetRow(2, 0, 255, filter->m_maximum, "Level ranges from 0 to 255");
        break;
    }
    case 16:
    case 17: SetRow(1, -100, 100, SingleLevelOf(m_filter), "Level ranges from -100 to 100"); break;
    case 18:
    case 19: SetRow(1, 1, 100, SingleLevelOf(m_filter), "Level ranges from 1 to 100"); break;
    case 21:
        SetRow(1, 1, 1000, static_cast<int>(static_cast<CFilter_Resize*>(m_filter)->m_factor * 100.0),
               "Level ranges from 1 to 1000 and is scalled by 100 (e.g. 50 = .5)");
        break;
    default: break;
    }
}

void CFilterOptions_LevelsDlg::OnOK()
{
    const int type = TypeId();
    // Hidden rows are read too. Nothing is ever written to their edits, so they read as 0, and
    // each case below tests just the rows that it shows.
    const int a = ReadRow(0), b = ReadRow(1), c = ReadRow(2);
    switch (type) {
    case 7:
        if (a < 0 || a > 100 || c < 0 || c > 100)
            return Warn("The level must be between the range 0 to 100");
        static_cast<CFilter_NormalizeAdaptive*>(m_filter)->m_lowPercent = a;
        static_cast<CFilter_NormalizeAdaptive*>(m_filter)->m_highPercent = c;
        break;
    case 13:
        if (b < 1 || b > 300)
            return Warn("The level must be between the range 1 to 300");
        // The divisor is a floating-point number on purpose: with a plain 100, an entry of 150
        // would be stored as 1 instead of 1.5.
        static_cast<CFilter_Gamma*>(m_filter)->m_factor = b / 100.0;
        break;
    case 15: {
        if (a < 0 || a > 255 || b < 0 || b > 255 || c < 0 || c > 255)
            return Warn("The level must be between the range 0 to 255");
        // Together the two tests demand minimum <= pivot <= maximum, with equal values accepted.
        // The levels 10, 5, 200 stop here; 10, 200, 100 pass here and stop at the next test.
        if (b < a || c < a)
            return Warn("The minimum level must be less than the pivot and max values");
        if (c < b)
            return Warn("The pivot level must be less than the max value");
        auto* filter = static_cast<CFilter_Level*>(m_filter);
        // Written once all three values have passed, so a refused entry never leaves the filter
        // half changed.
        filter->m_minimum = a;
        filter->m_pivot = b;
        filter->m_maximum = c;
        break;
    }
    case 16:
    case 17:
        if (b < -100 || b > 100)
            return Warn("The level must be between the range -100 to 100");
        SingleLevelOf(m_filter) = b;
        break;
    case 18:
    case 19:
        if (b < 1 || b > 100)
            return Warn("The level must be between the range 1 to 100");
        SingleLevelOf(m_filter) = b;
        break;
    case 21:
        if (b < 1 || b > 1000)
            return Warn("The level must be between the range 1 to 1000");
        static_cast<CFilter_Resize*>(m_filter)->m_factor = b / 100.0;
        break;
    default: break;
    }
    // Closes with IDOK after the new values are in the filter, so the caller can use them at once.
    CDialog::OnOK();
}

// ---- mask ----

CFilterOptions_MaskDlg::CFilterOptions_MaskDlg(CWnd* parent) : CFilterOptionsDlgBase(IDD, parent) {}

BOOL CFilterOptions_MaskDlg::Handles(int typeId)
{
    switch (typeId) {
    case 5: case 12: case 14: case 22: case 23: case 24: case 25: return TRUE;
    default: return FALSE;
    }
}

void CFilterOptions_MaskDlg::CreateControls()
{
    m_header.Create("", WS_CHILD | WS_VISIBLE, CRect(10, 10, 590, 50), this, IDC_HEADER);
    m_maskLabel.Create("Mask Size:", WS_CHILD | WS_VISIBLE, CRect(10, 60, 290, 85), this, IDC_MASK_LABEL);
    // The rectangle reaches down to 250 because the height of a drop-down combo includes its
    // opened list. Closed, it takes one line and leaves room for the level controls that start at
    // 130. There is no CBS_SORT style, since the row number has to match kMaskSizes.
    m_mask.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(10, 90, 290, 250), this,
                  IDC_MASK);
    m_levelLabel.Create("Level:", WS_CHILD | WS_VISIBLE, CRect(10, 130, 290, 155), this, IDC_LEVEL_LABEL);
    m_level.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_NUMBER,
                   CRect(10, 160, 255, 185), this, IDC_LEVEL);
    m_spin.Create(WS_CHILD | WS_VISIBLE | UDS_ARROWKEYS, CRect(257, 160, 290, 185), this, IDC_SPIN);
    m_range.Create("", WS_CHILD | WS_VISIBLE, CRect(10, 190, 590, 215), this, IDC_RANGE);
    CreateButtons(260);
    SetWindowPos(nullptr, 0, 0, 600, 320, SWP_NOMOVE | SWP_NOZORDER);
}

void CFilterOptions_MaskDlg::SelectMaskSize(int size)
{
    // A size that is not in the table falls back to row 0. A stored size of 4, say, shows as "3 x
    // 3", and OK then stores 3.
    int item = 0;
    for (int i = 0; i < 7; ++i)
        if (kMaskSizes[i] == size)
            item = i;
    m_mask.SetCurSel(item);
}

int CFilterOptions_MaskDlg::GetSelectedMaskSize() const
{
    const int item = m_mask.GetCurSel();
    // GetCurSel gives -1 when nothing is selected, and the range test turns that into 3. Row 0
    // takes the same way out, as its size is 3 too.
    return item >= 1 && item <= 6 ? kMaskSizes[item] : 3;
}

void CFilterOptions_MaskDlg::SetupControls()
{
    StyleTitleStatic(&m_maskLabel, FALSE, FALSE, 0);
    StyleTitleStatic(&m_levelLabel, FALSE, FALSE, 0);
    StyleLabelStatic(&m_range, FALSE, FALSE);
    // The rows must be in the combo before SelectMaskSize runs, because SetCurSel cannot select a
    // row that does not exist yet.
    m_mask.ResetContent();
    for (const char* item : {"3 x 3", "5 x 5", "7 x 7", "9 x 9", "11 x 11", "13 x 13", "15 x 15"})
        m_mask.AddString(OSPTranslate(item));
    const int type = TypeId();
    if (!Handles(type)) {
        EndDialog(IDCANCEL);
        return;
    }
    // The dereference relies on the Handles check just above.
    SelectMaskSize(*MaskSizeOf(m_filter));
    int32_t* level = MaskLevelOf(m_filter);
    const int show = level ? SW_SHOW : SW_HIDE;
    // Label, edit, spin and range text are shown or hidden together, so a kind without a level
    // leaves no stray control behind.
    for (CWnd* control : {static_cast<CWnd*>(&m_levelLabel), static_cast<CWnd*>(&m_level),
                          static_cast<CWnd*>(&m_spin), static_cast<CWnd*>(&m_range)})
        control->ShowWindow(show);
    if (!level)
        return;
    // This limit, the range text below and the limit in OnOK have to change together; otherwise
    // the dialog would offer levels that it then refuses.
    const int upper = type == 24 ? 200 : 100;
    m_spin.SetRange32(1, upper);
    m_spin.SetPos(*level);
    WriteNumber(m_level, *level);
    m_range.SetWindowText(OSPTranslate(type == 24 ? "Level ranges from 1 to 200" : "Level ranges from 1 to 100"));
}

void CFilterOptions_MaskDlg::OnOK()
{
    // Closes without writing for a kind that has no mask fields; going on would dereference the
    // null from MaskSizeOf.
    if (!Handles(TypeId()))
        return CDialog::OnOK();
    if (int32_t* level = MaskLevelOf(m_filter)) {
        const int upper = TypeId() == 24 ? 200 : 100;
        // The level is checked before either field is written, so a refused level leaves the mask
        // size unchanged as well. An empty edit reads as 0 and is refused, since the lowest level
        // is 1.
        const int value = ReadSigned(m_level);
        if (value < 1 || value > upper)
            return Warn(upper == 200 ? "The level must be between the range 1 to 200"
                                     : "The level must be between the range 1 to 100");
        *level = value;
    }
    *MaskSizeOf(m_filter) = GetSelectedMaskSize();
    CDialog::OnOK();
}

// ---- trim ----

CFilterOptions_TrimDlg::CFilterOptions_TrimDlg(CWnd* parent) : CFilterOptionsDlgBase(IDD, parent) {}

void CFilterOptions_TrimDlg::CreateControls()
{
    m_header.Create("", WS_CHILD | WS_VISIBLE, CRect(10, 10, 590, 50), this, IDC_HEADER);
    m_colourLabel.Create("Trim Color:", WS_CHILD | WS_VISIBLE, CRect(10, 60, 290, 85), this, IDC_COLOR_LABEL);
    m_colour.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(10, 90, 290, 200), this,
                    IDC_COLOR);
    m_toleranceLabel.Create("Tolerance:", WS_CHILD | WS_VISIBLE, CRect(10, 130, 290, 155), this,
                            IDC_TOLERANCE_LABEL);
    m_tolerance.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_NUMBER,
                       CRect(10, 160, 255, 185), this, IDC_TOLERANCE);
    m_spin.Create(WS_CHILD | WS_VISIBLE | UDS_ARROWKEYS, CRect(257, 160, 290, 185), this, IDC_SPIN);
    CreateButtons(260);
    SetWindowPos(nullptr, 0, 0, 600, 320, SWP_NOMOVE | SWP_NOZORDER);
}

BOOL CFilterOptions_TrimDlg::OnInitDialog()
{
    // The range is the same for every filter, so it is set here and not in SetupControls. Its
    // upper end matches the cap in GetTolerance.
    m_spin.SetRange32(0, 100);
    return CFilterOptionsDlgBase::OnInitDialog();
}

// Follows the order in which SetupControls adds the colours: White, Black, Gray. A grey other than
// 0 or 128 shows as White, so 200 becomes 255 once the user presses OK.
void CFilterOptions_TrimDlg::SelectTrimColor(int grey) { m_colour.SetCurSel(grey == 0 ? 1 : grey == 128 ? 2 : 0); }

int CFilterOptions_TrimDlg::GetSelectedTrimColor() const
{
    // The reverse of SelectTrimColor. No selection, which is -1, counts as White.
    switch (m_colour.GetCurSel()) {
    case 1: return 0;
    case 2: return 128;
    default: return 255;
    }
}

void CFilterOptions_TrimDlg::SetTolerance(unsigned value) { WriteNumber(m_tolerance, static_cast<long>(value)); }

unsigned CFilterOptions_TrimDlg::GetTolerance() const
{
    // Too high a number is cut to 100 without a warning: 250 gives 100, and so does a number too
    // long for the type, which strtoul returns as its maximum. Empty text gives 0.
    const unsigned long value = std::strtoul(Text(m_tolerance).GetString(), nullptr, 10);
    return value > 100 ? 100u : static_cast<unsigned>(value);
}

void CFilterOptions_TrimDlg::SetupControls()
{
    StyleTitleStatic(&m_colourLabel, FALSE, FALSE, 0);
    StyleTitleStatic(&m_toleranceLabel, FALSE, FALSE, 0);
    m_colour.ResetContent();
    for (const char* item : {"White", "Black", "Gray (50%)"})
        m_colour.AddString(OSPTranslate(item));
    if (!Handles(TypeId())) {
        EndDialog(IDCANCEL);
        return;
    }
    auto* filter = static_cast<CFilter_TrimColor*>(m_filter);
    SelectTrimColor(filter->m_colour);
    // A negative tolerance is raised to 0 before the cast, as -1 would otherwise turn into
    // 4294967295.
    SetTolerance(static_cast<unsigned>(filter->m_tolerance < 0 ? 0 : filter->m_tolerance));
}

void CFilterOptions_TrimDlg::OnOK()
{
    // No warning is needed here, because both getters return a value in range whatever the
    // controls hold.
    if (Handles(TypeId())) {
        auto* filter = static_cast<CFilter_TrimColor*>(m_filter);
        filter->m_colour = GetSelectedTrimColor();
        filter->m_tolerance = static_cast<int32_t>(GetTolerance());
    }
    CDialog::OnOK();
}

// A null filter counts as cancelled, while a kind that none of the dialogs handles returns IDOK at
// once, so callers go on as if its options had been accepted.
INT_PTR RunFilterOptionsDialog(CFilterBaseObject* filter, CWnd* parent)
{
    if (!filter)
        return IDCANCEL;
    const int type = filter->GetTypeId();
    if (CFilterOptions_MaskDlg::Handles(type)) {
        CFilterOptions_MaskDlg dialog(parent);
        // Must be set before DoModal, since OnInitDialog already reads it. The dialog writes
        // through this pointer, so the filter has to live until DoModal returns.
        dialog.m_filter = filter;
        return dialog.DoModal();
    }
    if (CFilterOptions_LevelsDlg::Handles(type)) {
        CFilterOptions_LevelsDlg dialog(parent);
        dialog.m_filter = filter;
        return dialog.DoModal();
    }
    if (CFilterOptions_TrimDlg::Handles(type)) {
        CFilterOptions_TrimDlg dialog(parent);
        dialog.m_filter = filter;
        return dialog.DoModal();
    }
    return IDOK;
}
