/*
 * Runs a modal dialog that edits how a label shows a time or date, with a sample line that follows
 * each click. RunTimeDateFormat copies the caller's record into the dialog, OnInitDialog sets the
 * buttons from that copy, and OnCommand writes each click straight back into it and refreshes the
 * sample. The copy reaches the caller's record when the dialog ends with IDOK, so options must be
 * filled before DoModal.
 */
#include "annotations/label_time_date_dlg.h"

#include "annotations/label_properties.h"
#include "platform/ui/control_styles.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// Shared starting rectangle for the controls; the grid in CreateControls decides where they go.
const CRect kLabelTimeDateDlgAny(0, 0, 10, 10);
constexpr DWORD kLabelTimeDateDlgChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kCheck = kLabelTimeDateDlgChild | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr const char* kLabelTimeDateDlgCaption = "Time/Date Properties";

}  // namespace

CLableTimeDateDlg::CLableTimeDateDlg(CWnd* parent) : CDialog(365, parent)
{
    SetTemplateCaption(kLabelTimeDateDlgCaption);
}

void CLableTimeDateDlg::CreateControls()
{
    const DWORD radio = kLabelTimeDateDlgChild | WS_TABSTOP | BS_AUTORADIOBUTTON;
    m_formatGroup.Create("Time/Date Format", kLabelTimeDateDlgChild | BS_GROUPBOX, kLabelTimeDateDlgAny, this, kFormatGroup);
    // WS_GROUP here opens the radio group and WS_GROUP on m_longDate closes it. Windows clears the
    // other automatic radio buttons within one group, so a control added between them must not
    // carry that style.
    m_timeAndDate.Create("Time and date", radio | WS_GROUP, kLabelTimeDateDlgAny, this, kTimeAndDate);
    m_dateOnly.Create("Date only", radio, kLabelTimeDateDlgAny, this, kDateOnly);
    m_timeOnly.Create("Time only", radio, kLabelTimeDateDlgAny, this, kTimeOnly);
    m_longDate.Create("Long date format", kCheck | WS_GROUP, kLabelTimeDateDlgAny, this, kLongDate);
    m_timeGroup.Create("Time Format", kLabelTimeDateDlgChild | BS_GROUPBOX, kLabelTimeDateDlgAny, this, kTimeGroup);
    m_hours24.Create("Use 24 hour clock", kCheck, kLabelTimeDateDlgAny, this, kHours24);
    m_zeroPadHour.Create("Zero pad the hour", kCheck, kLabelTimeDateDlgAny, this, kZeroPadHour);
    m_seconds.Create("Include seconds", kCheck, kLabelTimeDateDlgAny, this, kSeconds);
    m_dateGroup.Create("Date Format", kLabelTimeDateDlgChild | BS_GROUPBOX, kLabelTimeDateDlgAny, this, kDateGroup);
    m_dayFirst.Create("Put date before month", kCheck, kLabelTimeDateDlgAny, this, kDayFirst);
    m_fullYear.Create("Use the full year", kCheck, kLabelTimeDateDlgAny, this, kFullYear);
    m_zeroPadDate.Create("Zero pad the date", kCheck, kLabelTimeDateDlgAny, this, kZeroPadDate);
    m_weekday.Create("Include weekday (long format only)", kCheck, kLabelTimeDateDlgAny, this, kWeekday);
    m_sampleLabel.Create("Format Sample:", kLabelTimeDateDlgChild, kLabelTimeDateDlgAny, this, kSampleLabel);
    m_sample.Create(kLabelTimeDateDlgChild | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL, kLabelTimeDateDlgAny, this, kSample);
    m_ok.Create("OK", kLabelTimeDateDlgChild | WS_TABSTOP, kLabelTimeDateDlgAny, this, IDOK);
    m_cancel.Create("Cancel", kLabelTimeDateDlgChild | WS_TABSTOP, kLabelTimeDateDlgAny, this, IDCANCEL);

    CDialogLayout layout(this);
    // One control per row: the group box takes row 0 and the sample row 15, which leaves row = 16
    // for the buttons. A new control needs just its own row++ in the right place.
    int row = 0;
    layout.Add(&m_formatGroup, row++, 0);
    layout.Add(&m_timeAndDate, row++, 0);
    layout.Add(&m_dateOnly, row++, 0);
    layout.Add(&m_timeOnly, row++, 0);
    layout.Add(&m_longDate, row++, 0);
    layout.Add(&m_timeGroup, row++, 0);
    layout.Add(&m_hours24, row++, 0);
    layout.Add(&m_zeroPadHour, row++, 0);
    layout.Add(&m_seconds, row++, 0);
    layout.Add(&m_dateGroup, row++, 0);
    layout.Add(&m_dayFirst, row++, 0);
    layout.Add(&m_fullYear, row++, 0);
    layout.Add(&m_zeroPadDate, row++, 0);
    layout.Add(&m_weekday, row++, 0);
    layout.Add(&m_sampleLabel, row++, 0);
    layout.Add(&m_sample, row++, 0);
    layout.AddButtonRow(row, {&m_ok, &m_cancel});
    m_sample.SetMinimumTrackSize(340, 24);
}

BOOL CLableTimeDateDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    SetWindowText(OSPTranslate(kLabelTimeDateDlgCaption));
    m_timeAndDate.SetCheck(options.parts == kTimeDateBoth ? BST_CHECKED : BST_UNCHECKED);
    m_dateOnly.SetCheck(options.parts == kTimeDateDateOnly ? BST_CHECKED : BST_UNCHECKED);
    // A parts value that is neither of the first two shows as "Time only", so one radio button is
    // checked whatever the record holds. The stored value stays as it was until a radio button is
    // clicked.
    m_timeOnly.SetCheck(options.parts != kTimeDateBoth && options.parts != kTimeDateDateOnly ? BST_CHECKED
                                                                                            : BST_UNCHECKED);
    // The flags are whole integers and a nonzero one counts as set: 5 shows as checked and stays 5
    // until the user clicks that box, which stores 1 or 0.
    const std::pair<CButton*, uint32_t> checks[] = {
        {&m_longDate, options.longDate}, {&m_hours24, options.hours24},   {&m_zeroPadHour, options.zeroPadHour},
        {&m_seconds, options.seconds},   {&m_dayFirst, options.dayFirst}, {&m_fullYear, options.fullYear},
        {&m_zeroPadDate, options.zeroPadDate}, {&m_weekday, options.weekday}};
    for (const auto& [button, value] : checks)
        button->SetCheck(value ? BST_CHECKED : BST_UNCHECKED);
    ShowSample();
    return TRUE;
}

void CLableTimeDateDlg::ShowSample()
{
    m_sample.SetWindowText(FormatLabelMoment(options.moment, options).c_str());
}

BOOL CLableTimeDateDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED) {
        // Automatic check boxes have already flipped when BN_CLICKED arrives, so GetCheck gives
        // the new state. A control that is not found reads as 0.
        const auto checked = [this](UINT control) {
            CWnd* item = GetDlgItem(static_cast<int>(control));
            return item != nullptr && static_cast<CButton*>(item)->GetCheck() == BST_CHECKED ? 1u : 0u;
        };
        bool handled = true;
        switch (id) {
        case kTimeAndDate: options.parts = kTimeDateBoth; break;
        case kDateOnly: options.parts = kTimeDateDateOnly; break;
        case kTimeOnly: options.parts = kTimeDateTimeOnly; break;
        case kLongDate: options.longDate = checked(id); break;
        case kHours24: options.hours24 = checked(id); break;
        case kZeroPadHour: options.zeroPadHour = checked(id); break;
        case kSeconds: options.seconds = checked(id); break;
        case kDayFirst: options.dayFirst = checked(id); break;
        case kFullYear: options.fullYear = checked(id); break;
        case kZeroPadDate: options.zeroPadDate = checked(id); break;
        case kWeekday: options.weekday = checked(id); break;
        // OK and Cancel also arrive as BN_CLICKED. They must fall through to CDialog::OnCommand,
        // or the dialog would not close.
        default: handled = false; break;
        }
        if (handled) {
            ShowSample();
            return TRUE;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL RunTimeDateFormat(LabelTimeDateRecord& options)
{
    CLableTimeDateDlg dialog;
    dialog.options = options;
    if (dialog.DoModal() != IDOK)
        return FALSE;
    options = dialog.options;
    return TRUE;
}
