// CPrefPageImageCompression: "Image Compression": the kind each new or
// imported image is stored with, by grayscale, colour and CT, and whether an
// image compressed some other way is re-encoded. All kept in the shared file;
// the compression itself is done where images arrive.
#pragma once

#include "controls/color_static.h"
#include "controls/image_check_box.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/combo_box.h"

class CPrefPageImageCompression : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 26053;
    static constexpr UINT IDC_GRAYSCALE_LABEL = 1939;
    static constexpr UINT IDC_GRAYSCALE = 1940;
    static constexpr UINT IDC_COLOR_LABEL = 1003;
    static constexpr UINT IDC_COLOR = 1941;
    static constexpr UINT IDC_CT_LABEL = 1944;
    static constexpr UINT IDC_CT = 1943;
    static constexpr UINT IDC_RECOMPRESS = 1938;

    CPrefPageImageCompression();
    ~CPrefPageImageCompression() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;

    // Empties the list, offers the kinds and selects the stored one (the
    // first of the sorted list when it is not offered).
    void FillCompressionList(CComboBox& list, int32_t kind);
    void FillCTCompressionList(CComboBox& list, int32_t kind);

protected:
    void CreateControls() override;

private:
    COCTRLPColorStatic m_grayscaleLabel;
    CComboBox m_grayscale;
    COCTRLPColorStatic m_colorLabel;
    CComboBox m_color;
    COCTRLPColorStatic m_ctLabel;
    CComboBox m_ct;
    COCTRLPCheckBox m_recompress;
};
