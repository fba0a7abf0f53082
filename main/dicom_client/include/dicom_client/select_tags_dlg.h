// CSelectTagsDlg ("Select DICOM Tags"): every tag of the DICOM dictionary
// in a check-box list under the opener's prompt. The opener presets the tag
// list; OK replaces it with the checked tags in row order, Cancel leaves the
// opener's copy alone.
#pragma once

#include <cstdint>
#include <vector>

#include "controls/dialog_base.h"
#include "platform/ui/button.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/static_ctrl.h"

class CSelectTagsDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 13072;
    static constexpr UINT IDC_PROMPT = 1160;
    static constexpr UINT IDC_TAGS = 1049;

    explicit CSelectTagsDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

    CString m_prompt;
    std::vector<uint32_t> m_tags;

    CListCtrl m_list;
    CButton m_ok, m_cancel;

protected:
    void CreateControls() override;

private:
    CStatic m_title;
};

// The server definition dialog's tag selector: the dialog above, modal.
BOOL SelectServerTags(CWnd* parent, const char* prompt, std::vector<uint32_t>& tags);
