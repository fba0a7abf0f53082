// CCalibrationFactorsDlg: every calibration of the calibrations database in
// a list, and the deletion of the selected one after a confirmation. It
// changes nothing else.
#pragma once

#include "databases/calibrations_database.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/static_ctrl.h"

class CCalibrationFactorsDlg : public CDialog {
public:
    static constexpr UINT IDD = 212;
    static constexpr UINT IDC_TITLE = 1160;
    static constexpr UINT IDC_LIST = 1049;
    static constexpr UINT IDC_DELETE = 1186;

    explicit CCalibrationFactorsDlg(CWnd* parent = nullptr,
                                    CKRMDatabaseCalibrations& database = theCalibrationsDatabase);

    BOOL OnInitDialog() override;
    void FillList();
    void OnClickList();
    void OnDeleteCalibration();

    CListCtrl& GetList() { return m_list; }
    CButton& GetDeleteButton() { return m_delete; }
    CButton& GetCloseButton() { return m_close; }

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    CKRMDatabaseCalibrations& m_database;
    CStatic m_title;
    CListCtrl m_list;
    CButton m_delete;
    CButton m_close;
};
