// CManageMRUPatientListDlg: shows the recently used patients and deletes the
// selected ones. Rows sort by the column last clicked.
#pragma once

#include <vector>

#include "databases/patient_mru_list.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/static_ctrl.h"

class CManageMRUPatientListDlg : public CDialog {
public:
    static constexpr UINT IDD = 26062;
    static constexpr UINT IDC_LIST = 1049;
    static constexpr UINT IDC_DELETE = 1541;
    static constexpr UINT IDC_STATUS = 1008;

    // The program's list unless another is given.
    explicit CManageMRUPatientListDlg(CWnd* parent = nullptr, CPatientMRUList* list = nullptr);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    CListCtrl& GetList() { return m_list; }
    CButton& GetDeleteButton() { return m_delete; }
    CButton& GetCloseButton() { return m_close; }
    CStatic& GetStatus() { return m_status; }

protected:
    void CreateControls() override;

private:
    void Fill();
    void DeleteSelected();

    CPatientMRUList& m_patients;
    std::vector<tagPatientMRUEntry> m_shown;  // row item data indexes these
    int m_sortColumn = 0;
    CListCtrl m_list;
    CButton m_delete;
    CButton m_close;
    CStatic m_status;
};
