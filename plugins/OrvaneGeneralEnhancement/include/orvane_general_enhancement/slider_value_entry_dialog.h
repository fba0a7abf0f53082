// The small editor of one filter value on a slider.
#pragma once

#include "controls/dialog_base.h"
#include "controls/slider_value_entry.h"
#include "platform/ui/button.h"

namespace orvane_general_enhancement {

class CSliderValueEntryDlg : public COCTRLPDialog {
public:
    // This number differs from the mask editor's 10003, while kPlace and kEditor repeat that
    // editor's numbers: control ids need to be unique only within one dialog.
    static constexpr UINT IDD = 10002;
    static constexpr UINT kPlace = 10006;
    static constexpr UINT kEditor = 1001;

    CSliderValueEntryDlg(const char* title, const char* label, int minimum, int maximum, int value, CWnd* parent);

    // A whole number, like both limits: a fractional parameter such as 0.02 fits only once scaled,
    // for example to 2 hundredths.
    int value;

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CString m_title, m_label;
    int m_minimum, m_maximum;
    CButton m_place, m_ok, m_cancel;
    COCTRLPSliderValueEntry m_editor;
};

}  // namespace orvane_general_enhancement
