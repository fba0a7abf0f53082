// CDoctorListDlg: every doctor of the doctors database, added, edited and
// deleted through CEnterDoctorDlg. Rows carry their record's slot number;
// every action reads the record again by slot.
#pragma once

#include "databases/doctors_database.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/static_ctrl.h"

class CDoctorListDlg : public CDialog {
public:
    static constexpr UINT IDD = 257;
    static constexpr UINT IDC_LIST = 1049;
    static constexpr UINT IDC_ADD = 1203;
    static constexpr UINT IDC_EDIT = 1275;
    static constexpr UINT IDC_DELETE = 1186;
    static constexpr UINT IDC_TEXT = 1021;

    explicit CDoctorListDlg(CWnd* parent = nullptr, CKRMDatabaseDoctors& database = theDoctorsDatabase);

    BOOL OnInitDialog() override;
    void FillList();
    void OnAddDoctor();
    void OnEditDoctor();
    void OnDeleteDoctor();

    CListCtrl& GetList() { return m_list; }
    CButton& GetAddButton() { return m_add; }
    CButton& GetEditButton() { return m_edit; }
    CButton& GetDeleteButton() { return m_delete; }

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void UpdateButtons();
    LONG SelectedSlot() const;

    CKRMDatabaseDoctors& m_database;
    CStatic m_text;
    CListCtrl m_list;
    CButton m_add;
    CButton m_edit;
    CButton m_delete;
    CButton m_close;
};
