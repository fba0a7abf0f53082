// CPrefPagePrintEx_MultipleImage: "Multiple Image Printing Options": how
// several images are printed: each on its own page, two to four a page, on a
// contact sheet or in a layout.
#pragma once

#include "controls/color_static.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/combo_box.h"

class CPrefPagePrintEx_MultipleImage : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 13110;
    static constexpr UINT IDC_FORMAT = 1347;
    static constexpr UINT IDC_FORMAT_LABEL = 1349;

    CPrefPagePrintEx_MultipleImage();
    ~CPrefPagePrintEx_MultipleImage() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;

protected:
    void CreateControls() override;

private:
    COCTRLPColorStatic m_formatLabel;
    CComboBox m_format;
};
