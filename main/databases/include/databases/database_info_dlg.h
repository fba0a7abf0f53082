// CDatabaseInfoDlg: edits the description of one local database. The caller
// sets the folder and the information before showing it and reads them back
// after OK; OK refuses an empty database name and keeps the dialog open.
#pragma once

#include "databases/database_info.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/static_ctrl.h"

class CDatabaseInfoDlg : public CDialog {
public:
    static constexpr UINT IDD = 252;
    static constexpr UINT IDC_PATH = 1531;
    static constexpr UINT IDC_NAME = 1532;
    static constexpr UINT IDC_DESCRIPTION = 1166;
    static constexpr UINT IDC_ADDRESS = 1167;
    static constexpr UINT IDC_DEPARTMENT = 1279;
    static constexpr UINT IDC_CONTACT = 1280;
    static constexpr UINT IDC_NOTES = 1008;
    static constexpr UINT IDC_ADD_TO_IMAGES = 1558;
    static constexpr UINT IDC_OVERWRITE = 1559;
    static constexpr UINT IDC_HEADING = 1160;

    explicit CDatabaseInfoDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CString m_folder;
    CKRMDatabaseInfo m_info;

    CEdit& GetEdit(int index) { return m_edits[index]; }  // name, description, address, department, contact, notes
    CEdit& GetPathEdit() { return m_path; }
    CButton& GetAddToImagesBox() { return m_addToImages; }
    CButton& GetOverwriteBox() { return m_overwrite; }
    CButton& GetOkButton() { return m_ok; }
    CButton& GetCancelButton() { return m_cancel; }

protected:
    void CreateControls() override;

private:
    void ApplyEnableRule();

    CStatic m_heading;
    CStatic m_labels[7];
    CEdit m_path;
    CEdit m_edits[6];
    CButton m_addToImages;
    CButton m_overwrite;
    CButton m_ok;
    CButton m_cancel;
};
