// CIXDLLSelectionDlg: which of the installed capture plug-ins this computer
// shows, ticked in a list of the on/off file's records; OK saves the file.
#pragma once

#include "controls/color_static.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/tool_tip_ctrl.h"

namespace qm::capture {

class CIXDLLManager;

class CIXDLLSelectionDlg : public CDialog {
public:
    static constexpr UINT IDD = 186;
    static constexpr UINT IDC_PROMPT = 1257;
    static constexpr UINT IDC_LIST = 1259;
    // The row of an empty list.
    static constexpr DWORD_PTR kNoEntry = static_cast<DWORD_PTR>(-1);

    explicit CIXDLLSelectionDlg(CIXDLLManager& manager, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    CListCtrl& GetList() { return m_list; }
    CButton& GetOkButton() { return m_ok; }
    CButton& GetCancelButton() { return m_cancel; }

protected:
    void CreateControls() override;

private:
    void Fill();

    CIXDLLManager& m_manager;
    COCTRLPColorStatic m_prompt;
    CListCtrl m_list;
    CButton m_ok, m_cancel;
    CToolTipCtrl m_tips;
};

}  // namespace qm::capture
