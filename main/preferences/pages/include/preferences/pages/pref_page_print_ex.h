// CPrefPagePrintEx: "Single Image Printing Options": how large a single
// image is printed, the least share of the page it covers (25 to 90 per
// cent, stepped by tens) and the side of cephalometric printouts.
#pragma once

#include "controls/color_static.h"
#include "controls/image_check_box.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/spin_button_ctrl.h"

class CPrefPagePrintEx : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 13068;
    static constexpr UINT IDC_SIZE_LABEL = 1218;
    static constexpr UINT IDC_SIZE = 1220;
    static constexpr UINT IDC_COVERAGE_LABEL = 1209;
    static constexpr UINT IDC_COVERAGE = 1211;
    static constexpr UINT IDC_COVERAGE_SPIN = 1213;
    static constexpr UINT IDC_COVERAGE_NOTE = 1216;
    static constexpr UINT IDC_RIGHT_JUSTIFY = 1481;

    CPrefPagePrintEx();
    ~CPrefPagePrintEx() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    void CreateControls() override;

private:
    COCTRLPColorStatic m_sizeLabel;
    CComboBox m_size;
    COCTRLPColorStatic m_coverageLabel;
    CEdit m_coverage;
    CSpinButtonCtrl m_coverageArrows;
    COCTRLPColorStatic m_coverageNote;
    COCTRLPCheckBox m_rightJustify;
};
