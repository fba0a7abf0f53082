// CPrefPageQuery_ModalityRestriction: "Query Modality Restrictions": which
// modalities the image query offers, and its "All Dental Modalities" choice.
#pragma once

#include "controls/image_check_box.h"
#include "preferences/modality_restriction_page.h"

class CPrefPageQuery_ModalityRestriction : public CPreferenceModalityRestrictionPage {
public:
    static constexpr UINT IDD = 13102;
    static constexpr UINT IDC_ALL_DENTAL_OPTION = 1735;
    static constexpr UINT IDC_ALL_DENTAL_DEFAULT = 1736;

    CPrefPageQuery_ModalityRestriction();

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;
    int ExtraHeight() const override { return 32; }

private:
    COCTRLPCheckBox m_allDentalOption;
    COCTRLPCheckBox m_allDentalDefault;
};
