// CPrefPageInterface_ViewingAndCapturing: "Viewing And Capturing Images
// Options": the confirmations on leaving the image screens, sub-image
// selection, the integrity checks of captured data, whether users may change
// the display mode, and the display mode itself (the only page that offers
// the grouping by mixed-modality studies).
#pragma once

#include "controls/color_static.h"
#include "platform/ui/combo_box.h"
#include "preferences/check_box_page.h"

class CPrefPageInterface_ViewingAndCapturing : public CPreferenceCheckBoxPage {
public:
    static constexpr UINT IDD = 26021;
    static constexpr UINT IDC_CONFIRM_VIEW = 1650;
    static constexpr UINT IDC_CONFIRM_CAPTURE = 1651;
    static constexpr UINT IDC_DIRECT_SUB_IMAGES = 1653;
    static constexpr UINT IDC_INTEGRITY_CHECKS = 1652;
    static constexpr UINT IDC_ALLOW_MODE_CHANGES = 1654;
    static constexpr UINT IDC_DISPLAY_MODE = 1694;
    // The mode of the grouping by mixed-modality studies, and the mode shown
    // when the stored one matches no entry.
    static constexpr int kMixedModalityMode = 3;
    static constexpr int kFallbackMode = 2;

    CPrefPageInterface_ViewingAndCapturing();
    ~CPrefPageInterface_ViewingAndCapturing() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;

    // The mode of the chosen entry; the fallback mode without a choice.
    int GetSelectedMode() const;

protected:
    void CreateControls() override;
    int ExtraHeight() const override { return 20; }

private:
    void SelectMode(int mode);

    COCTRLPColorStatic m_displayModeLabel;
    CComboBox m_displayMode;
};
