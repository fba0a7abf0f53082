// CSelectModalitiesDlg: DICOM modality codes ticked in the modality table,
// with buttons to tick all, none, or the dental codes.
#pragma once

#include "controls/color_static.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_ctrl.h"

namespace qm::capture {

class CSelectModalitiesDlg : public CDialog {
public:
    static constexpr UINT IDD = 26076;
    static constexpr UINT IDC_PROMPT = 1160;
    static constexpr UINT IDC_LIST = 1049;
    static constexpr UINT IDC_SELECT_ALL = 3;
    static constexpr UINT IDC_CLEAR = 4;
    static constexpr UINT IDC_SELECT_DENTAL = 5;

    explicit CSelectModalitiesDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // Codes separated by any of ",;\t/\\" or blanks.
    void SetSelection(const char* text);
    void GetSelection(CStringArray& out) const;

    CString m_prompt;
    CStringArray m_selected;

    CListCtrl& GetList() { return m_list; }
    CButton& GetButton(UINT id);

protected:
    void CreateControls() override;

private:
    void TickAll(BOOL on);
    void TickDental();

    COCTRLPColorStatic m_promptLabel;
    CListCtrl m_list;
    CButton m_ok, m_cancel, m_selectAll, m_clear, m_dental;
};

}  // namespace qm::capture
