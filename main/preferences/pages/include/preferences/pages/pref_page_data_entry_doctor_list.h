// CPrefPageDataEntry_DoctorList: "Referring Doctor List": whether doctor
// names outside the list may be typed on the worklist screen (shared), and
// the list editor behind the "Doctor List" permission when that is asked.
#pragma once

#include "controls/button_with_help.h"
#include "preferences/check_box_page.h"

class CPrefPageDataEntry_DoctorList : public CPreferenceCheckBoxPage {
public:
    static constexpr UINT IDD = 13117;
    static constexpr UINT IDC_CUSTOM_NAMES = 122;
    static constexpr UINT IDC_MANAGE_DOCTORS = 1566;

    CPrefPageDataEntry_DoctorList();
    ~CPrefPageDataEntry_DoctorList() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;
    int ExtraHeight() const override { return 44; }

private:
    COCTRLPButtonWithHelp m_manageDoctors;
};
