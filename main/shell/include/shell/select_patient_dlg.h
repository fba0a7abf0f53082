// CSelectPatientDlg: every patient of the patients database in a sortable
// table; OK (or a double-click) returns the chosen one. A patient removed
// by another workstation after the table was filled cannot be chosen.
#pragma once

#include <vector>

#include "controls/dialog_base.h"
#include "databases/patients_database.h"
#include "platform/ui/button.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/static_ctrl.h"

class CSelectPatientDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 26020;
    static constexpr UINT IDC_LIST = 1049;
    static constexpr UINT IDC_COUNT = 1008;

    // The program's patients database unless another is given.
    explicit CSelectPatientDlg(CWnd* parent = nullptr, CKRMDatabasePatients* patients = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // The chosen patient after OK; zero until then.
    const _KRMPatientRecord& GetPatient() const { return m_patient; }
    BOOL HasVeterinaryColumns() const;

    CListCtrl& GetList() { return m_list; }
    CStatic& GetCount() { return m_count; }
    CButton& GetOkButton() { return m_ok; }
    CButton& GetCancelButton() { return m_cancel; }

protected:
    void CreateControls() override;

private:
    void Fill();
    void Sort();
    // Ascending by the column; a record that cannot be read compares equal.
    bool Before(LONG a, LONG b) const;

    CKRMDatabasePatients& m_patients;
    _KRMPatientRecord m_patient{};
    int m_sortColumn = 0;
    CListCtrl m_list;
    CStatic m_count;
    CButton m_ok, m_cancel;
};
