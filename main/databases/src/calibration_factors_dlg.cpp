/*
 * Shows the stored calibrations in a list and lets the user delete one. FillList rebuilds all rows
 * from the database and puts each record's number in its row's item data; a click then enables the
 * Delete button, and deleting reads that number back, asks for confirmation and fills the list
 * again. The database is held by reference, so it must outlive the dialog.
 */
#include "databases/calibration_factors_dlg.h"

#include <QWidget>

#include "databases/record_text.h"
#include "platform/ui/control_styles.h"
#include "utility_ui/list_control.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// Item data of the placeholder row. Both the button state and the delete step compare against it,
// so that row can never be taken for a record.
constexpr DWORD_PTR kNoCalibration = static_cast<DWORD_PTR>(-1);

void SetToolTip(CWnd& window, const char* text)
{
    window.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate(text).GetString()));
}

}  // namespace

CCalibrationFactorsDlg::CCalibrationFactorsDlg(CWnd* parent, CKRMDatabaseCalibrations& database)
    : CDialog(IDD, parent), m_database(database)
{
    SetTemplateCaption("Calibration Factors");
}

void CCalibrationFactorsDlg::CreateControls()
{
    m_title.Create("The following calibration factors have been defined.", WS_CHILD | WS_VISIBLE,
                   CRect(0, 0, 10, 10), this, IDC_TITLE);
    m_list.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL,
                  CRect(0, 0, 10, 10), this, IDC_LIST);
    m_delete.Create("Delete Selected Calibration", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 10, 10), this,
                    IDC_DELETE);
    m_close.Create("Close", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(0, 0, 10, 10), this, IDOK);
    CDialogLayout layout(this);
    layout.Add(&m_title, 0, 0);
    layout.Add(&m_list, 1, 0);
    // The list's row takes the spare height when the dialog grows.
    layout.SetRowStretch(1, 1);
    layout.AddButtonRow(2, {&m_delete, &m_close});
}

BOOL CCalibrationFactorsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    SetToolTip(m_close, "Returns back to the main application.");
    SetToolTip(m_delete, "Deletes the selected calibration entry.");
    // Each heading is inserted at the current column count, which gives columns 0 to 4, the
    // indexes FillList writes to.
    for (const char* heading :
         {"Manufacturer", "Manufacturer Model", "Image Size", "Resolution", "Calibration Factor"})
        m_list.InsertColumn(m_list.GetColumnCount(), OSPTranslate(heading));
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    FillList();
    SetWindowPos(nullptr, 0, 0, 640, 300, SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

void CCalibrationFactorsDlg::FillList()
{
    m_list.DeleteAllItems();
    // The walk starts from -1 and runs only if GetFirst succeeds and leaves the cursor at
    // something else.
    LONG cursor = -1;
    if (!m_database.GetFirst(cursor))
        cursor = -1;
    if (cursor != -1) {
        _KRMCalibrationInMemoryRecord record;
        while (m_database.GetNext(cursor, &record)) {
            const _KRMCalibrationRecord& stored = record.record;
            // Rows stay in ascending order of their first column.
            const CString manufacturer = KRMFieldText(stored.manufacturer);
            // Equal names are stepped over too, so records of one manufacturer keep their database
            // order: with "Acme" and "Beta" listed, a second "ACME" goes in at position 1.
            int position = 0;
            while (position < m_list.GetItemCount() &&
                   m_list.GetItemText(position, 0).CompareNoCase(manufacturer) <= 0)
                ++position;
            const int row = m_list.InsertItem(position, manufacturer);
            // Rows are sorted and so do not follow record order; the number stored here is what
            // ties a row to its record.
            m_list.SetItemData(row, static_cast<DWORD_PTR>(record.recordNumber));
            m_list.SetItemText(row, 1, KRMFieldText(stored.model));
            CString text;
            text.Format("%lu x %lu pixels", static_cast<unsigned long>(stored.sizeSmall),
                        static_cast<unsigned long>(stored.sizeLarge));
            m_list.SetItemText(row, 2, text);
            // Zero resolutions in a record match any image in FindCalibration, which the list
            // words as "All".
            if (stored.resolutionSmall != 0 && stored.resolutionLarge != 0)
                text.Format("%lu x %lu DPI", static_cast<unsigned long>(stored.resolutionSmall),
                            static_cast<unsigned long>(stored.resolutionLarge));
            else
                text = OSPTranslate("All");
            m_list.SetItemText(row, 3, text);
            text.Format("%lf", stored.factor);
            m_list.SetItemText(row, 4, text);
        }
    }
    if (m_database.GetRecordCount() == 0) {
        const int row = m_list.InsertItem(0, OSPTranslate("<No Entries Are Currently Defined>"));
        m_list.SetItemData(row, kNoCalibration);
    }
    OSPListAutoSizeColumns(&m_list, 40, 24);
    // Refilling drops the earlier selection, so Delete stays off until a row is clicked.
    m_delete.EnableWindow(FALSE);
}

void CCalibrationFactorsDlg::OnClickList()
{
    m_delete.EnableWindow(OSPListGetSelectedData(&m_list, kNoCalibration) != kNoCalibration);
}

void CCalibrationFactorsDlg::OnDeleteCalibration()
{
    const DWORD_PTR data = OSPListGetSelectedData(&m_list, kNoCalibration);
    if (data == kNoCalibration)
        return;
    const LONG number = static_cast<LONG>(data);
    _KRMCalibrationInMemoryRecord record;
    // The record is read again by its number, because it may have gone since the list was filled;
    // then nothing is asked or deleted. The reading also supplies the names for the question.
    if (!m_database.GetRecord(number, &record))
        return;
    if (!OSPMessageBoxYesNo(OSPTranslate("Delete Calibration"),
                            OSPTranslateFormat("Are you sure you want to delete the '%s / %s' calibration?"),
                            KRMFieldText(record.record.manufacturer).GetString(),
                            KRMFieldText(record.record.model).GetString()))
        return;
    m_database.DeleteRecord(number);
    // Reading everything again shows what the database now holds, including the placeholder once
    // the last record is gone.
    FillList();
}

BOOL CCalibrationFactorsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Only a click on Delete is handled here; other commands, Close with its IDOK among them, go
    // on to CDialog.
    if (LOWORD(wParam) == IDC_DELETE && HIWORD(wParam) == BN_CLICKED) {
        OnDeleteCalibration();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CCalibrationFactorsDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header != nullptr && header->idFrom == IDC_LIST && header->code == NM_CLICK) {
        OnClickList();
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}
