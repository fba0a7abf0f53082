// CSelectDirectoryDlg: asks for a folder, typed or chosen with the folder
// picker. The caller sets the prompt, the starting text and whether the
// folder must exist; after IDOK `directory` holds the text as typed (path
// variables left in it).
#pragma once

#include "controls/color_static.h"
#include "controls/owner_drawn_button.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"

class CSelectDirectoryDlg : public CDialog {
public:
    static constexpr UINT IDD = 232;
    static constexpr UINT IDC_BROWSE = 1018;
    static constexpr UINT IDC_PROMPT = 1160;
    static constexpr UINT IDC_PATH = 1494;
    static constexpr UINT kBrowsePicture = 133;

    explicit CSelectDirectoryDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CString prompt = "Please select the target directory.";
    CString directory;
    BOOL mustExist = 1;

    CEdit& GetPathEdit() { return m_path; }
    COCTRLPButton& GetBrowseButton() { return m_browse; }
    COCTRLPColorStatic& GetPromptText() { return m_prompt; }
    CButton& GetOkButton() { return m_ok; }
    CButton& GetCancelButton() { return m_cancel; }

protected:
    void CreateControls() override;

private:
    void Browse();

    COCTRLPColorStatic m_prompt;
    CEdit m_path;
    COCTRLPButton m_browse;
    CButton m_ok;
    CButton m_cancel;
};
