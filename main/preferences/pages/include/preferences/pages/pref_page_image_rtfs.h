// CPrefPageImageRTFs: "Real-Time Image Filters": where real-time filters may
// run, the size above which an image counts as large, the filter chosen when
// the program starts, and the editor of the rules that choose a filter by
// kind of image (whose file is written by its own button, at once).
#pragma once

#include "controls/button_with_help.h"
#include "controls/color_static.h"
#include "controls/image_check_box.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"

class CPrefPageImageRTFs : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 26061;
    static constexpr UINT IDC_ON_COLOR = 1715;
    static constexpr UINT IDC_ON_LARGE = 1716;
    static constexpr UINT IDC_LARGE_LABEL = 0xFFFF;
    static constexpr UINT IDC_LARGE_DIMENSION = 1717;
    static constexpr UINT IDC_STARTUP_LABEL = 0xFFFE;
    static constexpr UINT IDC_STARTUP_FILTER = 1694;
    static constexpr UINT IDC_CURRENT = 1736;
    static constexpr UINT IDC_EDIT_RULES = 1675;

    CPrefPageImageRTFs();
    ~CPrefPageImageRTFs() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    void OnEditRules();

protected:
    void CreateControls() override;

private:
    COCTRLPCheckBox m_onColor;
    COCTRLPCheckBox m_onLarge;
    COCTRLPColorStatic m_largeLabel;
    CEdit m_largeDimension;
    COCTRLPColorStatic m_startupLabel;
    CComboBox m_startupFilter;
    COCTRLPColorStatic m_current;
    COCTRLPButtonWithHelp m_editRules;
};
