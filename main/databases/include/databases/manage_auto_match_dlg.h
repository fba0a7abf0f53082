// CManageAutoMatchListDlg: shows the patients the auto-match search draws on
// (the local patient database), deletes the selected ones and purges those
// not accessed for a chosen age. Rows sort by the column last clicked.
#pragma once

#include <vector>

#include "databases/patients_database.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/static_ctrl.h"

class CManageAutoMatchListDlg : public CDialog {
public:
    static constexpr UINT IDD = 248;
    static constexpr UINT IDC_LIST = 1049;
    static constexpr UINT IDC_DELETE = 1541;
    static constexpr UINT IDC_PURGE = 1538;
    static constexpr UINT IDC_NUMBER = 1539;
    static constexpr UINT IDC_UNIT = 1540;
    static constexpr UINT IDC_STATUS = 1008;

    // The program's patient database unless another is given.
    explicit CManageAutoMatchListDlg(CWnd* parent = nullptr, CKRMDatabasePatients* patients = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // The moment the purge measures ages from; the current time when unset.
    DATE m_purgeNow = 0;

    CListCtrl& GetList() { return m_list; }
    CButton& GetDeleteButton() { return m_delete; }
    CButton& GetPurgeButton() { return m_purge; }
    CEdit& GetNumberEdit() { return m_number; }
    CComboBox& GetUnitCombo() { return m_unit; }
    CButton& GetCloseButton() { return m_close; }
    CStatic& GetStatus() { return m_status; }

protected:
    void CreateControls() override;

private:
    void Fill();
    void StoreSettings();

    CKRMDatabasePatients& m_patients;
    int m_sortColumn = 0;
    CListCtrl m_list;
    CButton m_delete;
    CButton m_purge;
    CEdit m_number;
    CComboBox m_unit;
    CButton m_close;
    CStatic m_status;
};
