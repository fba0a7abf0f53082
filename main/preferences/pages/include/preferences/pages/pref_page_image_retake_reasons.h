// CPrefPageImageRetakeReasons: "Retake Reasons": whether a retake needs a
// reason and whether the user may type one of their own. The reasons
// themselves are a file the site edits; both switches are shared.
#pragma once

#include "controls/color_static.h"
#include "preferences/check_box_page.h"

class CPrefPageImageRetakeReasons : public CPreferenceCheckBoxPage {
public:
    static constexpr UINT IDD = 26056;
    static constexpr UINT IDC_REQUIRE_REASONS = 1708;
    static constexpr UINT IDC_CUSTOM_REASONS = 1709;
    static constexpr UINT IDC_NOTE = 1008;

    CPrefPageImageRetakeReasons();

    BOOL OnInitDialog() override;

protected:
    void CreateControls() override;
    int ExtraHeight() const override { return 24; }

private:
    COCTRLPColorStatic m_note;
};
