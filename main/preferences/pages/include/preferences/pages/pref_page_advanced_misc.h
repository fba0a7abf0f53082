// CPrefPageAdvanced_Misc: "Miscellaneous": the weekly clean-up of the
// program's data folder on this computer.
#pragma once

#include "preferences/check_box_page.h"

class CPrefPageAdvanced_Misc : public CPreferenceCheckBoxPage {
public:
    static constexpr UINT IDD = 26065;
    static constexpr UINT IDC_WEEKLY_CLEAN_UP = 1719;

    CPrefPageAdvanced_Misc();
};
