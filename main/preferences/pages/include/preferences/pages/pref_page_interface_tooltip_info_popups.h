// CPrefPageInterface_TooltipInfoPopups: "Tooltips And Info Popup Options":
// tool tips on this workstation, and the information pop-ups over image
// thumbnails, which every workstation shares.
#pragma once

#include "controls/image_check_box.h"
#include "controls/scrollable_options_dialog.h"

class CPrefPageInterface_TooltipInfoPopups : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 13124;
    static constexpr UINT IDC_ALLOW_TOOLTIPS = 1480;
    static constexpr UINT IDC_THUMBNAIL_POPUPS = 121;

    CPrefPageInterface_TooltipInfoPopups();
    ~CPrefPageInterface_TooltipInfoPopups() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;

protected:
    void CreateControls() override;

private:
    COCTRLPCheckBox m_allowTooltips;
    COCTRLPCheckBox m_thumbnailPopups;
};
