// CPrefPageDICOM_ExternalUIDGeneration: "Dicom External UID Generation
// Options": whether new UIDs are asked from a UID server, and its address
// and port (shared). "Test" asks the server with the typed values and leaves
// the program's own UID settings as they were.
#pragma once

#include "controls/color_static.h"
#include "controls/image_check_box.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/button.h"
#include "platform/ui/edit.h"

class CPrefPageDICOM_ExternalUIDGeneration : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 26040;
    static constexpr UINT IDC_ENABLE = 1651;
    static constexpr UINT IDC_ADDRESS_LABEL = 1344;
    static constexpr UINT IDC_ADDRESS = 1667;
    static constexpr UINT IDC_PORT_LABEL = 1346;
    static constexpr UINT IDC_PORT = 1348;
    static constexpr UINT IDC_TEST = 1675;

    CPrefPageDICOM_ExternalUIDGeneration();
    ~CPrefPageDICOM_ExternalUIDGeneration() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;
    void OnEnableClicked();
    void OnTest();

private:
    // FALSE after the address's or the port's own warning, with the focus on it.
    BOOL CheckServer(const CString& address, UINT port);

    COCTRLPCheckBox m_enable;
    COCTRLPColorStatic m_addressLabel;
    CEdit m_address;
    COCTRLPColorStatic m_portLabel;
    CEdit m_port;
    CButton m_test;
};
