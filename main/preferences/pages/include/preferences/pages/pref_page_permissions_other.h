// CPrefPagePermissionsOther: "Other User Permissions": whether the user must
// authenticate before each image capture (shared).
#pragma once

#include "preferences/check_box_page.h"

class CPrefPagePermissionsOther : public CPreferenceCheckBoxPage {
public:
    static constexpr UINT IDD = 26051;
    static constexpr UINT IDC_AUTHENTICATE_BEFORE_CAPTURE = 1697;

    CPrefPagePermissionsOther();
};
