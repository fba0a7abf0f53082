// The intraoral filter's options dialog: the nine settings on sliders and
// mask strips, laid out over hidden group boxes placed in dialog units,
// with buttons that reset the controls to the defaults and store the
// values as the defaults of every configuration (the DEFAULT file).
#pragma once

#include "controls/bitmap_button.h"
#include "controls/dialog_base.h"
#include "controls/mask_operation.h"
#include "controls/slider_real_number_value_entry.h"
#include "controls/slider_value_entry.h"
#include "orvane_io_filter/io_configuration.h"
#include "platform/ui/button.h"

namespace orvane_io_filter {

class COptionsDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 10000;
    static constexpr UINT kDefaultsId = 4;
    static constexpr UINT kSetDefaultsId = 5;
    // Where each control goes (hidden group boxes) and the control's own id.
    static constexpr UINT kBlackPlace = 18000, kWhitePlace = 18001, kSectionsPlace = 18002,
                          kHistogramPlace = 18003, kNoisePlace = 18004, kDefinitionPlace = 18005,
                          kGammaPlace = 18006, kPreGammaPlace = 18007, kPostSharpeningPlace = 18008;
    static constexpr UINT kControlIdOffset = 100;  // a control's id: its place + 100

    // The plug-in's internal name gives the caption.
    COptionsDlg(CConfiguration& configuration, const char* internalName, CWnd* parent);

    void LoadControls(const Settings& settings);
    void StoreControls(Settings& settings);

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnDefaults();
    void OnSetDefaults();

private:
    CConfiguration& m_configuration;
    CString m_internalName;
    CButton m_places[9];
    COCTRLPBitmapButton m_defaults, m_setDefaults, m_ok, m_cancel;
    COCTRLPSliderValueEntry m_black, m_white;
    COCTRLPSliderRealNumberValueEntry m_histogram, m_gamma, m_preGamma;
    COCTRLPMaskOperation m_sections, m_noise, m_definition, m_postSharpening;
};

}  // namespace orvane_io_filter
