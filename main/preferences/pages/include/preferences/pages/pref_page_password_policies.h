// CPrefPagePasswordPolicies: "Password Policies": the rules a new password
// must meet. It edits the users object's requirements, not the configuration
// store: each click and keystroke changes them and rewrites the requirements
// file at once, so OK and Cancel of the dialog make no difference.
#pragma once

#include <array>
#include <cstdint>

#include "controls/color_static.h"
#include "controls/image_check_box.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/button.h"
#include "platform/ui/edit.h"

class CPrefPagePasswordPolicies : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 26013;
    static constexpr UINT IDC_BLANK = 1607;
    static constexpr UINT IDC_MINIMUM_LENGTH = 1608;
    static constexpr UINT IDC_UPPER_CASE = 1609;
    static constexpr UINT IDC_LOWER_CASE = 1610;
    static constexpr UINT IDC_DIGIT = 1611;
    static constexpr UINT IDC_SYMBOL = 1612;
    static constexpr UINT IDC_EXPIRES = 1613;
    static constexpr UINT IDC_HISTORY = 1614;
    static constexpr UINT IDC_LOCK_OUT = 1615;
    static constexpr UINT IDC_LOW = 1616;
    static constexpr UINT IDC_MEDIUM = 1617;
    static constexpr UINT IDC_HIGH = 1618;
    static constexpr UINT IDC_LENGTH_VALUE = 1620;
    static constexpr UINT IDC_EXPIRY_VALUE = 1622;
    static constexpr UINT IDC_HISTORY_VALUE = 1624;
    static constexpr UINT IDC_ATTEMPTS_VALUE = 1626;

    CPrefPagePasswordPolicies();
    ~CPrefPagePasswordPolicies() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // Ticks the boxes from their bits and writes the four numbers.
    void ShowRequirements();
    void SetRequirementFlag(uint64_t bit, BOOL on);

protected:
    void CreateControls() override;
    void OnNumberChanged(UINT id);
    void OnLowSecurity();
    void OnMediumSecurity();
    void OnHighSecurity();
    // Writes the requirements file; a failure is told with its reason.
    void WriteRequirements();

private:
    struct FlagBox {
        UINT id;
        uint64_t bit;
        const char* caption;
    };
    static const std::array<FlagBox, 9> kFlagBoxes;

    std::array<COCTRLPCheckBox, 9> m_flagBoxes;
    std::array<CEdit, 4> m_numbers;
    std::array<COCTRLPColorStatic, 4> m_units;
    COCTRLPColorStatic m_quickLabel;
    CButton m_low;
    CButton m_medium;
    CButton m_high;
    // While ShowRequirements fills the numbers their change handlers store
    // the same values again; nothing changes, so nothing is written.
    BOOL m_showing = FALSE;
};
