// CPrefPageImagingExt: "Image Extensions General Options": whether capture
// uses the fitting imaging extension by itself, whether capturing into an
// existing study makes a new one, and when capture may add to the same series.
#pragma once

#include "controls/color_static.h"
#include "platform/ui/combo_box.h"
#include "preferences/check_box_page.h"

class CPrefPageImagingExt : public CPreferenceCheckBoxPage {
public:
    static constexpr UINT IDD = 147;
    static constexpr UINT IDC_AUTO_USE = 1109;
    static constexpr UINT IDC_NEW_STUDY = 1110;
    static constexpr UINT IDC_SAME_SERIES_LABEL = 1693;
    static constexpr UINT IDC_SAME_SERIES = 1694;

    CPrefPageImagingExt();

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;

protected:
    void CreateControls() override;
    int ExtraHeight() const override { return 18; }

private:
    COCTRLPColorStatic m_sameSeriesLabel;
    CComboBox m_sameSeries;
};
