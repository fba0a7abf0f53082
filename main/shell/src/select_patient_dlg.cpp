/*
 * Lists the patients of a database and returns the record of the one chosen. Fill reads the
 * records into rows and stores each record number as the row's item data; sorting, accepting and
 * double clicking all go back to the database through that number. Row positions therefore carry
 * no meaning of their own, and code that moves rows must move the item data with them. The species
 * and breed columns exist only for certain disciplines.
 */
#include "shell/select_patient_dlg.h"

#include <strings.h>

#include <QWidget>
#include <algorithm>
#include <cstring>

#include "configuration/program_configuration.h"
#include "dicom_adapters/patient_codes.h"
#include "platform/ole_date_time.h"
#include "utility/id_masker.h"
#include "utility_ui/list_control.h"
#include "utility/translator.h"

namespace {

constexpr int kColumnSpecies = 6;
constexpr int kColumnBreed = 7;

CString DateText(double date) { return COleDateTime(date).Format("%Y/%m/%d"); }

// A description's place among the table's texts: descriptions found in the
// table compare by the table's text, those not found sort after them all.
int CompareTableTexts(const DicomCodeEntry* a, const DicomCodeEntry* b) {
    // Yields 0 when both are missing, -1 when only b is and 1 when only a is, which puts missing
    // entries last.
    if (!a || !b)
        return (a ? 0 : 1) - (b ? 0 : 1);
    return std::strcmp(a->description, b->description);
}

}  // namespace

// m_patients is bound to the caller's database, or to the global one when null is passed. As no
// copy is meant here, the database must outlive the dialog.
CSelectPatientDlg::CSelectPatientDlg(CWnd* parent, CKRMDatabasePatients* patients)
    : COCTRLPDialog(IDD, parent), m_patients(patients ? *patients : thePatientsDatabase) {
    SetTemplateCaption("Select Patient");
}

BOOL CSelectPatientDlg::HasVeterinaryColumns() const {
    return theConfiguration.m_discipline == 2 || theConfiguration.m_discipline == 3;
}

void CSelectPatientDlg::CreateControls() {
    const CRect r(0, 0, 10, 10);
    const DWORD child = WS_CHILD | WS_VISIBLE;
    m_list.Create(child | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, r, this, IDC_LIST);
    m_count.Create("", child, r, this, IDC_COUNT);
    m_ok.Create("OK", child | WS_TABSTOP | BS_DEFPUSHBUTTON, r, this, IDOK);
    m_cancel.Create("Cancel", child | WS_TABSTOP, r, this, IDCANCEL);
    CDialogLayout layout(this);
    layout.Add(&m_list, 0, 0, 1, 3);
    layout.Add(&m_count, 1, 0);
    layout.Add(&m_ok, 1, 1);
    layout.Add(&m_cancel, 1, 2);
    layout.SetColumnStretch(0, 1);
    layout.SetRowStretch(0, 1);
}

BOOL CSelectPatientDlg::OnInitDialog() {
    COCTRLPDialog::OnInitDialog();
    m_ok.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Accepts the selected patient").GetString()));
    m_cancel.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Close this dialog").GetString()));
    m_ok.GetWidget()->setStyleSheet("background: rgb(192,192,192);");
    m_cancel.GetWidget()->setStyleSheet("background: rgb(192,192,192);");
    OSPListSetFullRowSelect(&m_list);
    // The headings are the stored field names, not translated.
    const char* const columns[] = {"ID", "Name", "DOB", "Gender", "Other IDs", "Last Accessed", "Species", "Breed"};
    // Six columns end at index 5, just before the species and breed columns at 6 and 7. Fill makes
    // the same check before it writes those two.
    const int count = HasVeterinaryColumns() ? 8 : 6;
    for (int c = 0; c < count; ++c)
        m_list.InsertColumn(c, columns[c]);
    Fill();
    SetWindowPos(nullptr, 0, 0, 720, 380, SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

// Rebuilds all rows from the database. A closed or empty database leaves the list empty and the
// count text untouched.
void CSelectPatientDlg::Fill() {
    m_list.DeleteAllItems();
    if (!m_patients.IsOpen() || m_patients.GetRecordCount() <= 0)
        return;
    LONG cursor = -1;
    if (!m_patients.GetFirst(cursor))
        return;
    const bool veterinary = HasVeterinaryColumns();
    _KRMPatientRecord record;
    while (m_patients.GetNext(cursor, &record)) {
        const _KRMPatientEntry& e = record.entry;
        // The record's texts are fixed-size character fields that may fill their whole width
        // without a closing zero, so each length is capped at the width of its field.
        const int row = m_list.InsertItem(m_list.GetItemCount(), CString(e.patientId, static_cast<int>(strnlen(e.patientId, 64))));
        m_list.SetItemData(row, static_cast<DWORD_PTR>(record.recordNumber));
        m_list.SetItemText(row, 1, CString(e.patientName, static_cast<int>(strnlen(e.patientName, 64))));
        // A birth date of 0 means unknown here. Formatted, it would read 1899/12/30, the zero day
        // of OLE dates.
        m_list.SetItemText(row, 2, e.birthDate != 0 ? DateText(e.birthDate) : CString("-"));
        m_list.SetItemText(row, 3, CString(e.sex, static_cast<int>(strnlen(e.sex, 16))));
        m_list.SetItemText(row, 4, OSPGetIDMasker().MaskID(CString(e.otherPatientIds, static_cast<int>(strnlen(e.otherPatientIds, 64)))));
        m_list.SetItemText(row, 5, DateText(e.lastAccessed));
        if (veterinary) {
            const CString species(e.speciesDescription, static_cast<int>(strnlen(e.speciesDescription, 32)));
            const DicomCodeEntry* speciesEntry = FindSpeciesEntryByDescription(species);
            // A species not in the table is looked up by its own description in place of a code,
            // while an unknown breed is left blank.
            m_list.SetItemText(row, kColumnSpecies, GetSpeciesGroupName(speciesEntry ? speciesEntry->code : species.GetString()));
            const DicomCodeEntry* breed =
                FindBreedEntryByDescription(CString(e.breedDescription, static_cast<int>(strnlen(e.breedDescription, 32))));
            m_list.SetItemText(row, kColumnBreed, breed ? breed->description : "");
        }
    }
    OSPListAutoSizeColumns(&m_list, 20, 0);
    // Sorted after all rows are in, so a refilled list keeps the column last clicked.
    Sort();
    CString text;
    text.Format(OSPTranslateFormat("%lu entries"), static_cast<unsigned long>(m_list.GetItemCount()));
    m_count.SetWindowText(text);
}

// Tells whether record a belongs before record b in the chosen column. It compares the stored
// fields and not the cell texts, so dates sort as numbers and other IDs by their real value
// although the list shows them masked. Text is compared without regard to case.
bool CSelectPatientDlg::Before(LONG a, LONG b) const {
    _KRMPatientRecord ra, rb;
    if (!m_patients.GetRecord(a, &ra) || !m_patients.GetRecord(b, &rb))
        return false;
    const _KRMPatientEntry& x = ra.entry;
    const _KRMPatientEntry& y = rb.entry;
    switch (m_sortColumn) {
    case 1: return strncasecmp(x.patientName, y.patientName, 64) < 0;
    case 2: return x.birthDate < y.birthDate;
    case 3: return strncasecmp(x.sex, y.sex, 16) < 0;
    case 4: return strncasecmp(x.otherPatientIds, y.otherPatientIds, 64) < 0;  // unmasked
    case 5: return x.lastAccessed < y.lastAccessed;
    case kColumnSpecies:
        // Species are ordered by the table's description, although the cell shows the group name.
        return CompareTableTexts(FindSpeciesEntryByDescription(x.speciesDescription),
                                 FindSpeciesEntryByDescription(y.speciesDescription)) < 0;
    case kColumnBreed:
        return CompareTableTexts(FindBreedEntryByDescription(x.breedDescription),
                                 FindBreedEntryByDescription(y.breedDescription)) < 0;
    default: return strncasecmp(x.patientId, y.patientId, 64) < 0;
    }
}

void CSelectPatientDlg::Sort() {
    // The list has no sort of its own: the rows are read out, ordered by
    // their records and written back.
    const int rows = m_list.GetItemCount();
    const int columns = m_list.GetColumnCount();
    struct Row {
        LONG record;
        std::vector<CString> cells;
    };
    std::vector<Row> all;
    for (int i = 0; i < rows; ++i) {
        Row row{static_cast<LONG>(m_list.GetItemData(i)), {}};
        for (int c = 0; c < columns; ++c)
            row.cells.push_back(m_list.GetItemText(i, c));
        all.push_back(std::move(row));
    }
    // The sort is stable, so rows equal in this column keep their earlier order: clicking Name and
    // then Gender leaves the names ordered within each gender. Each comparison reads two records
    // from the database.
    std::stable_sort(all.begin(), all.end(), [this](const Row& a, const Row& b) { return Before(a.record, b.record); });
    for (int i = 0; i < rows; ++i) {
        for (int c = 0; c < columns; ++c)
            m_list.SetItemText(i, c, all[static_cast<size_t>(i)].cells[static_cast<size_t>(c)]);
        // The record number must follow the texts; otherwise OnOK would return a different patient
        // from the one shown.
        m_list.SetItemData(i, static_cast<DWORD_PTR>(all[static_cast<size_t>(i)].record));
    }
}

// Accepts the selected row. The record is read again by its number, and m_patient is set only if
// that works. With nothing selected, a closed database or a failed read, the dialog stays open.
void CSelectPatientDlg::OnOK() {
    const DWORD_PTR none = static_cast<DWORD_PTR>(-1);
    const DWORD_PTR selected = OSPListGetSelectedData(&m_list, none);
    if (selected == none || !m_patients.IsOpen())
        return;
    _KRMPatientRecord record;
    if (!m_patients.GetRecord(static_cast<LONG>(selected), &record))
        return;
    m_patient = record;
    EndDialog(IDOK);
}

BOOL CSelectPatientDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == IDC_LIST) {
        if (header->code == LVN_COLUMNCLICK) {
            // The column index is stored as it is and matches the cases in Before, where column 0,
            // the ID, falls to the default. Clicking the same heading again does not reverse the
            // order.
            m_sortColumn = reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem;
            Sort();
            return TRUE;
        }
        if (header->code == NM_DBLCLK) {
            // A double click on an empty part of the list is harmless to pass on, as OnOK does
            // nothing without a selected row.
            OnOK();
            return TRUE;
        }
    }
    return COCTRLPDialog::OnNotify(wParam, lParam, result);
}
