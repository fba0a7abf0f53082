// CPrefPageAdvanced_MultiHomed: "Multi-Homed Options": the address (a
// network card, an address or an address pattern) and port this computer
// uses when it has several, applied as soon as OK stores them.
#pragma once

#include "controls/color_static.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"

class CPrefPageAdvanced_MultiHomed : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 13115;
    static constexpr UINT IDC_ADDRESS_LABEL = 1344;
    static constexpr UINT IDC_ADDRESS = 1694;
    static constexpr UINT IDC_PORT_LABEL = 1346;
    static constexpr UINT IDC_PORT = 1348;
    static constexpr UINT IDC_EXPLANATION = 1350;

    CPrefPageAdvanced_MultiHomed();
    ~CPrefPageAdvanced_MultiHomed() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;

protected:
    void CreateControls() override;
    void FillAddressList();

private:
    COCTRLPColorStatic m_addressLabel;
    CComboBox m_address;
    COCTRLPColorStatic m_portLabel;
    CEdit m_port;
    COCTRLPColorStatic m_explanation;
};
