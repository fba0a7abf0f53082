// The small editor of one filter's mask size, with a factor on a slider
// when the filter has one.
#pragma once

#include "controls/dialog_base.h"
#include "controls/mask_operation.h"
#include "platform/ui/button.h"

namespace orvane_general_enhancement {

class CMaskValueEntryDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 10003;
    static constexpr UINT kPlace = 10006;
    static constexpr UINT kEditor = 1001;

    CMaskValueEntryDlg(const char* title, BOOL showFactor, int factorMinimum, int factorMaximum, int width, int height,
                       int factor, CWnd* parent);

    int width;
    int height;
    int factor;

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CString m_title;
    BOOL m_showFactor;
    int m_factorMinimum, m_factorMaximum;
    CButton m_place, m_ok, m_cancel;
    COCTRLPMaskOperation m_editor;
};

}  // namespace orvane_general_enhancement
