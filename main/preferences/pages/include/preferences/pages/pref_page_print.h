// CPrefPagePrint: "Printing Options": the printer kinds offered, the print
// flags and how bar codes are printed. The printout composer reads them.
#pragma once

#include "controls/color_static.h"
#include "platform/ui/combo_box.h"
#include "preferences/check_box_page.h"

class CPrefPagePrint : public CPreferenceCheckBoxPage {
public:
    static constexpr UINT IDD = 160;
    static constexpr UINT IDC_PRINTER_TYPES_LABEL = 1226;
    static constexpr UINT IDC_PRINTER_TYPES = 1473;
    static constexpr UINT IDC_MASK_IDS = 1179;
    static constexpr UINT IDC_SEPARATE_PAGE = 1182;
    static constexpr UINT IDC_FIT_FONT = 1185;
    static constexpr UINT IDC_CENTER_MARKS = 1186;
    static constexpr UINT IDC_PRINT_BARCODES = 1223;
    static constexpr UINT IDC_BARCODE_KIND = 1303;

    CPrefPagePrint();

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;

protected:
    void CreateControls() override;
    int ExtraHeight() const override { return 38; }

private:
    COCTRLPColorStatic m_printerTypesLabel;
    CComboBox m_printerTypes;
    CComboBox m_barcodeKind;
};
