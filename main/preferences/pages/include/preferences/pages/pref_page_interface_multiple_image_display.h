// CPrefPageInterface_MultipleImageDisplay: "Multiple Image Display Options":
// how several images are shown, the floating progression view and the
// floating image desktop window.
#pragma once

#include "controls/color_static.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/combo_box.h"

class CPrefPageInterface_MultipleImageDisplay : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 26047;
    static constexpr UINT IDC_DISPLAY_MODE = 1124;
    static constexpr UINT IDC_FLOATING_VIEWS = 1125;
    static constexpr UINT IDC_IMAGE_DESKTOP = 1127;

    CPrefPageInterface_MultipleImageDisplay();
    ~CPrefPageInterface_MultipleImageDisplay() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;

protected:
    void CreateControls() override;

private:
    COCTRLPColorStatic m_displayModeLabel, m_floatingViewsLabel, m_imageDesktopLabel;
    CComboBox m_displayMode, m_floatingViews, m_imageDesktop;
};
