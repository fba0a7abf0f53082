// CPrefPageAuditTrail: "Audit Trail Options": audit trails on or off, sent to
// the audit trail server or saved to a log file, the server's address and
// port, this computer's identifier and two behaviour switches. Everything but
// the identifier is kept in the shared file.
#pragma once

#include "controls/color_static.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"

class CPrefPageAuditTrail : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 26037;
    static constexpr UINT IDC_ENABLE = 1666;
    static constexpr UINT IDC_DESTINATION_LABEL = 1349;
    static constexpr UINT IDC_DESTINATION = 1694;
    static constexpr UINT IDC_ADDRESS_LABEL = 1344;
    static constexpr UINT IDC_ADDRESS = 1667;
    static constexpr UINT IDC_PORT_LABEL = 1346;
    static constexpr UINT IDC_PORT = 1348;
    static constexpr UINT IDC_STATION_ID_LABEL = 1345;
    static constexpr UINT IDC_STATION_ID = 1670;
    static constexpr UINT IDC_STATION_ID_NOTE = 1347;
    static constexpr UINT IDC_CONNECTION_REQUIRED = 1668;
    static constexpr UINT IDC_SHOW_WINDOW = 1669;

    CPrefPageAuditTrail();
    ~CPrefPageAuditTrail() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;
    void OnEnableAuditTrails();

private:
    CButton m_enable;
    COCTRLPColorStatic m_destinationLabel;
    CComboBox m_destination;
    COCTRLPColorStatic m_addressLabel;
    CEdit m_address;
    COCTRLPColorStatic m_portLabel;
    CEdit m_port;
    COCTRLPColorStatic m_stationIdLabel;
    CEdit m_stationId;
    COCTRLPColorStatic m_stationIdNote;
    CButton m_connectionRequired;
    CButton m_showWindow;
};
