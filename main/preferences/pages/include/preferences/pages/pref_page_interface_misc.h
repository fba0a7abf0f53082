// CPrefPageInterface_Misc: "Miscellaneous Interface Options": nine display
// switches of the image screens, the image bar and the tooth lists.
#pragma once

#include "preferences/check_box_page.h"

class CPrefPageInterface_Misc : public CPreferenceCheckBoxPage {
public:
    static constexpr UINT IDD = 13089;
    static constexpr UINT IDC_DESCRIPTIVE_MODALITIES = 1482;
    static constexpr UINT IDC_TOOLBAR_STYLE = 118;
    static constexpr UINT IDC_PATIENT_INFORMATION = 119;
    static constexpr UINT IDC_ENHANCE_THUMBNAILS = 121;
    static constexpr UINT IDC_VERTICAL_TOOLBARS = 122;
    static constexpr UINT IDC_HORIZONTAL_IMAGE_BAR = 123;
    static constexpr UINT IDC_ENHANCEMENTS_IN_FILTER_MENU = 124;
    static constexpr UINT IDC_REVERSE_BOTTOM_TEETH = 125;
    static constexpr UINT IDC_TILE_BORDERS = 126;

    CPrefPageInterface_Misc();
};
