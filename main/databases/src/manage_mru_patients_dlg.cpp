/*
 * Shows the most-recently-used patient list in a sortable table and lets the user delete selected
 * entries. Fill copies the list into m_shown, sorts the copy and gives each row its index there as
 * item data, so rows and m_shown must be rebuilt together. DeleteSelected turns those indexes back
 * into entries, removes them from the list, saves it and calls Fill again.
 */
#include "databases/manage_mru_patients_dlg.h"

#include <strings.h>

#include <QWidget>
#include <algorithm>

#include "dicom_adapters/patient_codes.h"
#include "utility/id_masker.h"
#include "utility_ui/list_control.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// A birth date of 0 counts as not known and is shown as "-" instead of 1899/12/30.
CString ManageMruPatientsDlgDateText(double date)
{
    return date != 0 ? COleDateTime(date).Format("%Y/%m/%d") : CString("-");
}

// Ascending by the column: texts ignoring case, the birth date by value.
bool ManageMruPatientsDlgBefore(const tagPatientMRUEntry& a, const tagPatientMRUEntry& b, int column)
{
    // The numbers follow the headings in OnInitDialog. Species sorts by its stored code, though
    // the table shows the group name, so the visible names need not be in alphabetical order.
    // Column 0 and unknown numbers sort by patient ID.
    switch (column) {
    case 1:
        return strcasecmp(a.patientName, b.patientName) < 0;
    case 2:
        return a.birthDate < b.birthDate;
    case 3:
        return strcasecmp(a.sex, b.sex) < 0;
    case 4:
        return strcasecmp(a.otherPatientIds, b.otherPatientIds) < 0;
    case 5:
        return strcasecmp(a.species, b.species) < 0;
    default:
        return strcasecmp(a.patientId, b.patientId) < 0;
    }
}

}  // namespace

// Without a list of its own the dialog works on the program-wide thePatientMRUList.
CManageMRUPatientListDlg::CManageMRUPatientListDlg(CWnd* parent, CPatientMRUList* list)
    : CDialog(IDD, parent), m_patients(list ? *list : thePatientMRUList)
{
    SetTemplateCaption("Manage Most-Recently-Used Patient List");
}

void CManageMRUPatientListDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const CRect r(0, 0, 10, 10);
    CDialogLayout layout(this);
    m_list.Create(child | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, r, this, IDC_LIST);
    layout.Add(&m_list, 0, 0, 1, 3);
    m_status.Create("", child, r, this, IDC_STATUS);
    m_delete.Create("Delete Selected", child | WS_TABSTOP, r, this, IDC_DELETE);
    m_close.Create("Close", child | WS_TABSTOP | BS_DEFPUSHBUTTON, r, this, IDOK);
    layout.Add(&m_status, 1, 0);
    layout.Add(&m_delete, 1, 1);
    layout.Add(&m_close, 1, 2);
    // The status text in column 0 takes the spare width, which keeps the two buttons at the right.
    layout.SetColumnStretch(0, 1);
    layout.SetRowStretch(0, 1);
}

BOOL CManageMRUPatientListDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    m_close.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Close this dialog").GetString()));
    OSPListSetFullRowSelect(&m_list);
    // Fill and the sort function use these positions as column numbers.
    const char* const columns[] = {"ID", "Name", "DOB", "Gender", "Other IDs", "Species"};
    for (int c = 0; c < 6; ++c)
        m_list.InsertColumn(c, OSPTranslate(columns[c]));
    Fill();
    SetWindowPos(nullptr, 0, 0, 640, 360, SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

void CManageMRUPatientListDlg::Fill()
{
    // Refresh comes before the entries are counted and copied, so that the table is built from the
    // refreshed list.
    m_patients.Refresh();
    m_list.DeleteAllItems();
    m_shown.clear();
    for (int i = 0; i < m_patients.GetCount(); ++i)
        m_shown.push_back(m_patients.GetAt(i));
    // Has to be done before the rows are made, since a row stores its index in the sorted m_shown.
    // Entries equal in the column keep the order of the list.
    std::stable_sort(m_shown.begin(), m_shown.end(), [this](const tagPatientMRUEntry& a, const tagPatientMRUEntry& b) {
        return ManageMruPatientsDlgBefore(a, b, m_sortColumn);
    });
    for (size_t i = 0; i < m_shown.size(); ++i) {
        const tagPatientMRUEntry& e = m_shown[i];
        const int row = m_list.InsertItem(m_list.GetItemCount(), e.patientId);
        m_list.SetItemData(row, static_cast<DWORD_PTR>(i));
        m_list.SetItemText(row, 1, e.patientName);
        m_list.SetItemText(row, 2, ManageMruPatientsDlgDateText(e.birthDate));
        m_list.SetItemText(row, 3, e.sex);
        // Masked for display only; m_shown keeps the full text, which sorting uses.
        m_list.SetItemText(row, 4, OSPGetIDMasker().MaskID(e.otherPatientIds));
        m_list.SetItemText(row, 5, GetSpeciesGroupName(e.species));
    }
    OSPListAutoSizeColumns(&m_list, 20, 0);
    CString status;
    status.Format(OSPTranslate("%lu entries"), static_cast<unsigned long>(m_shown.size()));
    m_status.SetWindowText(status);
}

// Entries are removed by ID, name, birth date, sex and species, not by position, so taking one out
// does not shift the ones still to go.
void CManageMRUPatientListDlg::DeleteSelected()
{
    OSPItemDataArray selected;
    OSPListGetSelectedDataArray(&m_list, selected);
    std::vector<tagPatientMRUEntry> doomed;
    // An index outside m_shown is passed over. The entries are copied out, as Fill clears m_shown
    // at the end.
    for (INT_PTR i = 0; i < selected.GetSize(); ++i)
        if (selected[i] < m_shown.size())
            doomed.push_back(m_shown[selected[i]]);
    for (const tagPatientMRUEntry& e : doomed)
        m_patients.Remove(e.patientId, e.patientName, e.birthDate, e.sex, e.species, TRUE);
    // One save for the whole selection, and none if nothing was selected.
    if (!doomed.empty())
        m_patients.Save();
    Fill();
}

BOOL CManageMRUPatientListDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_DELETE && HIWORD(wParam) == BN_CLICKED) {
        DeleteSelected();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CManageMRUPatientListDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header != nullptr && header->idFrom == IDC_LIST && header->code == LVN_COLUMNCLICK) {
        // iSubItem is the clicked column. Fill then sorts by it, ascending each time.
        m_sortColumn = reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem;
        Fill();
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}
