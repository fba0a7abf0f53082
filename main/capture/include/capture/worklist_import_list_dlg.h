// CWorklistImportListDlg: the entries a worklist plug-in returned, shown
// for the operator's verdict before anything is stored: OK "Everything
// Looks Good", Cancel "Information Imported Incorrectly". The chain is not
// changed.
#pragma once

#include "capture_sdk/wkldll.h"
#include "controls/button_with_help.h"
#include "controls/color_static.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/tool_tip_ctrl.h"

namespace qm::capture {

class CWorklistImportListDlg : public CDialog {
public:
    static constexpr UINT IDD = 216;
    static constexpr UINT IDC_LIST = 1049;
    static constexpr UINT IDC_QUESTION = 1021;
    static constexpr UINT IDC_STATUS = 1276;

    CWorklistImportListDlg(const WKLDLLImportResult& result, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    CListCtrl& GetList() { return m_list; }
    COCTRLPButtonWithHelp& GetOkButton() { return m_ok; }
    COCTRLPButtonWithHelp& GetCancelButton() { return m_cancel; }
    CString GetStatusText() const;

protected:
    void CreateControls() override;

private:
    void Fill();

    WKLDLLImportResult m_result;
    COCTRLPColorStatic m_question, m_status;
    CListCtrl m_list;
    COCTRLPButtonWithHelp m_ok, m_cancel;
    CToolTipCtrl m_tips;
};

}  // namespace qm::capture
