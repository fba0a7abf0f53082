// CPrefPageDataEntry_PatientDataChecking: "Patient Data Checking": whether
// new patient data is checked against the known patients (shared).
#pragma once

#include "preferences/check_box_page.h"

class CPrefPageDataEntry_PatientDataChecking : public CPreferenceCheckBoxPage {
public:
    static constexpr UINT IDD = 26071;
    static constexpr UINT IDC_CHECK_CONFLICTS = 1733;

    CPrefPageDataEntry_PatientDataChecking();
};
