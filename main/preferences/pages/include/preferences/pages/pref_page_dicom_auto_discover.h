// CPrefPageDICOM_AutoDiscover: "Auto-Discover KRM Data Servers Options":
// whether the program's data servers are found by pinging when actions need
// them, and the port pinged (shared).
#pragma once

#include "controls/color_static.h"
#include "controls/image_check_box.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/edit.h"

class CPrefPageDICOM_AutoDiscover : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 26022;
    static constexpr UINT IDC_ENABLE = 1651;
    static constexpr UINT IDC_PORT_LABEL = 1346;
    static constexpr UINT IDC_PORT = 1348;

    CPrefPageDICOM_AutoDiscover();
    ~CPrefPageDICOM_AutoDiscover() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;
    void OnEnableClicked();

private:
    COCTRLPCheckBox m_enable;
    COCTRLPColorStatic m_portLabel;
    CEdit m_port;
};
