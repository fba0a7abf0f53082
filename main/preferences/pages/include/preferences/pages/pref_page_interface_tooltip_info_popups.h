// CPrefPageInterface_TooltipInfoPopups: "Tooltips And Info Popup Options":
// tool tips on this workstation, and the information pop-ups over image
// thumbnails, which every workstation shares.
#pragma once

#include "preferences/check_box_page.h"

class CPrefPageInterface_TooltipInfoPopups : public CPreferenceCheckBoxPage {
public:
    static constexpr UINT IDD = 13124;
    static constexpr UINT IDC_ALLOW_TOOLTIPS = 1480;
    static constexpr UINT IDC_THUMBNAIL_POPUPS = 121;

    CPrefPageInterface_TooltipInfoPopups();
};
