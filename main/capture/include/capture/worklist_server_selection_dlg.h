// CWorklistServerSelectionDlg: the enabled worklist servers with a tick for
// each one the worklist page should query; OK saves the selection.
#pragma once

#include "controls/button_with_help.h"
#include "controls/color_static.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/tool_tip_ctrl.h"

namespace qm::capture {

class WorklistServerList;

class CWorklistServerSelectionDlg : public CDialog {
public:
    static constexpr UINT IDD = 151;
    static constexpr UINT IDC_TITLE = 1035;
    static constexpr UINT IDC_LIST = 1042;

    explicit CWorklistServerSelectionDlg(WorklistServerList& list, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    CListCtrl& GetList() { return m_list; }
    COCTRLPButtonWithHelp& GetOkButton() { return m_ok; }
    COCTRLPButtonWithHelp& GetCancelButton() { return m_cancel; }

protected:
    void CreateControls() override;

private:
    void Fill();

    WorklistServerList& m_servers;
    COCTRLPColorStatic m_title;
    CListCtrl m_list;
    COCTRLPButtonWithHelp m_ok, m_cancel;
    CToolTipCtrl m_tips;
};

}  // namespace qm::capture
