// CPrefPageImgForwarding_Ghosted: "Image Forwarding Ghosted Images": keep
// ghosted or retaken images from being forwarded (shared). The ghosted box
// follows the forwarding page's unsaved enable box.
#pragma once

#include "controls/image_check_box.h"
#include "controls/scrollable_options_dialog.h"

class CPrefPageImgForwarding_Ghosted : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 13098;
    static constexpr UINT IDC_PREVENT_GHOSTED = 1560;
    static constexpr UINT IDC_PREVENT_RETAKEN = 1561;

    CPrefPageImgForwarding_Ghosted();
    ~CPrefPageImgForwarding_Ghosted() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL Refresh() override;

protected:
    void CreateControls() override;

private:
    COCTRLPCheckBox m_preventGhosted;
    COCTRLPCheckBox m_preventRetaken;
};
