#include "databases/doctor_list_dlg.h"

#include <QWidget>

#include "databases/enter_doctor_dlg.h"
#include "databases/record_text.h"
#include "utility/id_masker.h"
#include "utility_ui/list_control.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {
constexpr DWORD_PTR kNoRow = static_cast<DWORD_PTR>(-1);
}  // namespace

CDoctorListDlg::CDoctorListDlg(CWnd* parent, CKRMDatabaseDoctors& database) : CDialog(IDD, parent), m_database(database)
{
    SetTemplateCaption("Doctor List");
}

void CDoctorListDlg::CreateControls()
{
    m_text.Create("Please add, modify or delete the doctors that are to be listed in referring doctor lists.",
                  WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, IDC_TEXT);
    m_list.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                  CRect(0, 0, 10, 10), this, IDC_LIST);
    m_add.Create("Add Doctor", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 10, 10), this, IDC_ADD);
    m_edit.Create("Edit Doctor", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 10, 10), this, IDC_EDIT);
    m_delete.Create("Delete Doctor", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 10, 10), this, IDC_DELETE);
    m_close.Create("Close", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(0, 0, 10, 10), this, IDOK);
    CDialogLayout layout(this);
    layout.Add(&m_text, 0, 0);
    layout.Add(&m_list, 1, 0);
    layout.SetRowStretch(1, 1);
    layout.AddButtonRow(2, {&m_add, &m_edit, &m_delete, &m_close});
}

BOOL CDoctorListDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    m_close.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Closes this dialog.").GetString()));
    for (const char* heading : {"ID", "Name", "Phone Number", "Email", "Address"})
        m_list.InsertColumn(m_list.GetColumnCount(), OSPTranslate(heading));
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    FillList();
    SetWindowPos(nullptr, 0, 0, 700, 320, SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

void CDoctorListDlg::FillList()
{
    m_list.DeleteAllItems();
    LONG cursor = -1;
    if (m_database.GetFirst(cursor)) {
        _KRMDoctorRecord record;
        while (m_database.GetNext(cursor, &record)) {
            const _KRMDoctorEntry& entry = record.entry;
            const int row = m_list.InsertItem(m_list.GetItemCount(), OSPGetIDMasker().MaskID(KRMFieldText(entry.doctorId)));
            m_list.SetItemData(row, static_cast<DWORD_PTR>(record.recordNumber));
            m_list.SetItemText(row, 1, KRMFieldText(entry.name));
            m_list.SetItemText(row, 2, KRMFieldText(entry.phone));
            m_list.SetItemText(row, 3, KRMFieldText(entry.email));
            m_list.SetItemText(row, 4, KRMFieldText(entry.address));
        }
    }
    OSPListAutoSizeColumns(&m_list, 40, 24);
    UpdateButtons();
}

LONG CDoctorListDlg::SelectedSlot() const
{
    const DWORD_PTR data = OSPListGetSelectedData(const_cast<CListCtrl*>(&m_list), kNoRow);
    return data == kNoRow ? -1 : static_cast<LONG>(data);
}

void CDoctorListDlg::UpdateButtons()
{
    const BOOL selected = SelectedSlot() != -1;
    m_edit.EnableWindow(selected);
    m_delete.EnableWindow(selected);
}

void CDoctorListDlg::OnAddDoctor()
{
    CEnterDoctorDlg dialog(this);
    if (dialog.DoModal() == IDOK)
        m_database.AddOrUpdateDoctor(&dialog.m_record);
    FillList();
}

void CDoctorListDlg::OnEditDoctor()
{
    const LONG slot = SelectedSlot();
    _KRMDoctorRecord record;
    if (slot == -1 || !m_database.GetRecord(slot, &record))
        return;
    CEnterDoctorDlg dialog(this);
    dialog.m_record = record.entry;
    if (dialog.DoModal() == IDOK)
        m_database.UpdateDoctor(slot, &dialog.m_record);
    FillList();
}

void CDoctorListDlg::OnDeleteDoctor()
{
    const LONG slot = SelectedSlot();
    _KRMDoctorRecord record;
    if (slot == -1 || !m_database.GetRecord(slot, &record))
        return;
    if (!OSPMessageBoxYesNo(OSPTranslate("Delete Doctor"),
                            OSPTranslateFormat("Are you sure you want to delete the doctor with ID '%s' and name '%s'?"),
                            KRMFieldText(record.entry.doctorId).GetString(), KRMFieldText(record.entry.name).GetString()))
        return;
    m_database.DeleteDoctor(slot);
    FillList();
}

BOOL CDoctorListDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_ADD:
            OnAddDoctor();
            return TRUE;
        case IDC_EDIT:
            OnEditDoctor();
            return TRUE;
        case IDC_DELETE:
            OnDeleteDoctor();
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CDoctorListDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header != nullptr && header->idFrom == IDC_LIST) {
        if (header->code == NM_CLICK) {
            UpdateButtons();
            return TRUE;
        }
        if (header->code == NM_DBLCLK) {
            OnEditDoctor();
            return TRUE;
        }
    }
    return CDialog::OnNotify(wParam, lParam, result);
}
