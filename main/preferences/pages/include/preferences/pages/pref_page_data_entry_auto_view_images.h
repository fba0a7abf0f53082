// CPrefPageDataEntry_AutoViewImages: "Auto View Image Options": whether a
// query that matches one patient goes on to the images, the warning when
// several matches prevent it and the study count above which it does not
// (all of this computer).
#pragma once

#include "controls/color_static.h"
#include "platform/ui/combo_box.h"
#include "preferences/check_box_page.h"

class CPrefPageDataEntry_AutoViewImages : public CPreferenceCheckBoxPage {
public:
    static constexpr UINT IDD = 26055;
    static constexpr UINT IDC_SINGLE_MATCH = 1651;
    static constexpr UINT IDC_MULTIPLE_MATCH_WARNING = 1652;
    static constexpr UINT IDC_STUDIES_LABEL = 1537;
    static constexpr UINT IDC_STUDIES = 1538;
    // Offered: 5 to 100 studies in steps of 5; nothing chosen stores 10.
    static constexpr int kStudyStep = 5;
    static constexpr int kMostStudies = 100;
    static constexpr int kStudiesWhenNoneChosen = 10;

    CPrefPageDataEntry_AutoViewImages();
    ~CPrefPageDataEntry_AutoViewImages() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;

protected:
    void CreateControls() override;
    int ExtraHeight() const override { return 32; }

private:
    COCTRLPColorStatic m_studiesLabel;
    CComboBox m_studies;
};
