/*
 * Shows the records of a patient database in a sortable table and lets the user delete selected
 * ones or purge those older than a number of days, months or years. Fill reads the database anew
 * after a delete, a purge or a click on a column heading. Each row carries its record number as
 * item data, which ties it to its record in any sort order. The purge age lives in
 * theConfiguration: OnInitDialog shows it, and StoreSettings takes it back before a purge and when
 * the dialog is closed through OnOK.
 */
#include "databases/manage_auto_match_dlg.h"

#include <strings.h>

#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "configuration/program_configuration.h"
#include "databases/auto_match_purge.h"
#include "databases/record_text.h"
#include "utility/id_masker.h"
#include "utility_ui/list_control.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// A date of 0 stands for none and becomes "-"; formatted as a date it would read 1899/12/30.
CString DateText(double date)
{
    return date != 0 ? COleDateTime(date).Format("%Y/%m/%d") : CString("-");
}

// Takes the widths along because a field is read by its size, and compares without regard to case.
int CompareText(const char* a, size_t widthA, const char* b, size_t widthB)
{
    return strcasecmp(KRMFieldText(a, widthA), KRMFieldText(b, widthB));
}

// A macro, so that sizeof is applied to the member itself; inside CompareText the field is a
// pointer and its width is lost.
#define COMPARE_FIELD(a, b, field) CompareText((a).field, sizeof((a).field), (b).field, sizeof((b).field))

// Strict order for std::stable_sort: equal values must give false both ways, hence "<" throughout.
// Column 0 and any unknown number sort by patient ID. A missing date, 0, comes ahead of a later
// one such as 36526 (2000/01/01).
bool Before(const _KRMPatientRecord& x, const _KRMPatientRecord& y, int column)
{
    const _KRMPatientEntry& a = x.entry;
    const _KRMPatientEntry& b = y.entry;
    switch (column) {
    case 1:
        return COMPARE_FIELD(a, b, patientName) < 0;
    case 2:
        return a.birthDate < b.birthDate;
    case 3:
        return COMPARE_FIELD(a, b, sex) < 0;
    case 4:
        return COMPARE_FIELD(a, b, otherPatientIds) < 0;
    case 5:
        return a.lastAccessed < b.lastAccessed;
    default:
        return COMPARE_FIELD(a, b, patientId) < 0;
    }
}

}  // namespace

// A null database means the program-wide thePatientsDatabase.
CManageAutoMatchListDlg::CManageAutoMatchListDlg(CWnd* parent, CKRMDatabasePatients* patients)
    : CDialog(IDD, parent), m_patients(patients ? *patients : thePatientsDatabase)
{
    SetTemplateCaption("Manage Auto-Match List");
}

void CManageAutoMatchListDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const CRect r(0, 0, 10, 10);
    CDialogLayout layout(this);
    m_list.Create(child | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, r, this, IDC_LIST);
    layout.Add(&m_list, 0, 0, 1, 5);
    m_delete.Create("Delete Selected", child | WS_TABSTOP, r, this, IDC_DELETE);
    m_purge.Create("Purge Entries Older Than ...", child | WS_TABSTOP, r, this, IDC_PURGE);
    // ES_NUMBER keeps typing to digits, but the box can still be empty or hold 0; StoreSettings
    // deals with both.
    m_number.Create(child | WS_TABSTOP | WS_BORDER | ES_NUMBER, r, this, IDC_NUMBER);
    m_unit.Create(child | WS_TABSTOP | CBS_DROPDOWNLIST, r, this, IDC_UNIT);
    layout.Add(&m_delete, 1, 0);
    layout.Add(&m_purge, 1, 1);
    layout.Add(&m_number, 1, 2);
    layout.Add(&m_unit, 1, 3);
    m_status.Create("", child, r, this, IDC_STATUS);
    m_close.Create("Close", child | WS_TABSTOP | BS_DEFPUSHBUTTON, r, this, IDOK);
    layout.Add(&m_status, 2, 0, 1, 4);
    layout.Add(&m_close, 2, 4);
    // Row 0 and column 4 take up the spare room, so the list grows while the purge controls in
    // columns 0 to 3 stay together at the left.
    layout.SetColumnStretch(4, 1);
    layout.SetRowStretch(0, 1);
}

BOOL CManageAutoMatchListDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    m_close.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Close this dialog").GetString()));
    OSPListSetFullRowSelect(&m_list);
    // The position of a heading is the column number used by Before and by Fill, so the three have
    // to change together.
    const char* const columns[] = {"ID", "Name", "DOB", "Gender", "Other IDs", "Last Accessed"};
    for (int c = 0; c < 6; ++c)
        m_list.InsertColumn(c, OSPTranslate(columns[c]));
    // The position in this box is the value stored in the configuration: 0 for days, 1 for months,
    // 2 for years.
    for (const char* unit : {"Days", "Months", "Years"})
        m_unit.AddString(OSPTranslate(unit));
    CString number;
    // A stored count below 1 is shown as 1, and a unit outside 0 to 2 as days.
    number.Format("%d", std::max(1, static_cast<int>(theConfiguration.m_autoMatchListCount)));
    m_number.SetWindowText(number);
    const int unit = theConfiguration.m_autoMatchListValue;
    m_unit.SetCurSel(unit >= 0 && unit <= 2 ? unit : 0);
    Fill();
    SetWindowPos(nullptr, 0, 0, 700, 380, SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

void CManageAutoMatchListDlg::Fill()
{
    // With the database closed the rows and the status text stay as they are.
    if (!m_patients.IsOpen())
        return;
    m_list.DeleteAllItems();
    std::vector<_KRMPatientRecord> records;
    LONG cursor = -1;
    if (m_patients.GetFirst(cursor)) {
        _KRMPatientRecord record;
        while (m_patients.GetNext(cursor, &record))
            records.push_back(record);
    }
    // The sort is stable, so records equal in the chosen column keep the order in which the
    // database gave them.
    std::stable_sort(records.begin(), records.end(), [this](const _KRMPatientRecord& a, const _KRMPatientRecord& b) {
        return Before(a, b, m_sortColumn);
    });
    for (const _KRMPatientRecord& record : records) {
        const _KRMPatientEntry& e = record.entry;
        const int row = m_list.InsertItem(m_list.GetItemCount(), KRMFieldText(e.patientId));
        // The delete command reads this number back from the selected rows.
        m_list.SetItemData(row, static_cast<DWORD_PTR>(record.recordNumber));
        m_list.SetItemText(row, 1, KRMFieldText(e.patientName));
        m_list.SetItemText(row, 2, DateText(e.birthDate));
        m_list.SetItemText(row, 3, KRMFieldText(e.sex));
        // Only the displayed text is masked; Before sorts by the stored IDs.
        m_list.SetItemText(row, 4, OSPGetIDMasker().MaskID(KRMFieldText(e.otherPatientIds)));
        m_list.SetItemText(row, 5, DateText(e.lastAccessed));
    }
    OSPListAutoSizeColumns(&m_list, 20, 0);
    CString status;
    status.Format(OSPTranslate("%lu entries"), static_cast<unsigned long>(records.size()));
    m_status.SetWindowText(status);
}

void CManageAutoMatchListDlg::StoreSettings()
{
    CString text;
    m_number.GetWindowText(text);
    // strtol gives 0 for an empty box, so both "" and "0" are stored as 1, while "30" is stored as
    // 30.
    const long number = std::strtol(text, nullptr, 10);
    theConfiguration.m_autoMatchListCount = static_cast<int32_t>(number < 1 ? 1 : number);
    // GetCurSel answers -1 when nothing is selected, which is stored as days.
    const int unit = m_unit.GetCurSel();
    theConfiguration.m_autoMatchListValue = unit < 0 ? 0 : unit;
}

BOOL CManageAutoMatchListDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_DELETE) {
        OSPItemDataArray selected;
        OSPListGetSelectedDataArray(&m_list, selected);
        // The numbers are collected first and deleted in one call, before Fill discards the rows
        // they came from.
        std::vector<LONG> numbers;
        for (INT_PTR i = 0; i < selected.GetSize(); ++i)
            numbers.push_back(static_cast<LONG>(selected[i]));
        if (!numbers.empty())
            m_patients.DeletePatients(numbers);
        Fill();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_PURGE) {
        // Must come first: the purge below takes its count and unit from the configuration, not
        // from the controls.
        StoreSettings();
        // Whole seconds, as the clock shows them.
        const DATE now = m_purgeNow != 0 ? m_purgeNow
                                         : std::floor(double(COleDateTime::GetCurrentTime()) * 86400.0) / 86400.0;
        // A nonzero m_purgeNow is used in place of the clock. Clock time is in days, so it is
        // multiplied by 86400, floored and divided again: 0.50001 is 43200.864 seconds, cut to
        // 43200, which is 0.5.
        PurgeAutoMatchEntries(m_patients, theConfiguration.m_autoMatchListCount, theConfiguration.m_autoMatchListValue,
                              now);
        Fill();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CManageAutoMatchListDlg::OnOK()
{
    // Read the controls before the base class ends the dialog.
    StoreSettings();
    CDialog::OnOK();
}

BOOL CManageAutoMatchListDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header != nullptr && header->idFrom == IDC_LIST && header->code == LVN_COLUMNCLICK) {
        // The direction is not switched: a second click on the same heading sorts ascending again,
        // from freshly read records.
        m_sortColumn = reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem;
        Fill();
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}
