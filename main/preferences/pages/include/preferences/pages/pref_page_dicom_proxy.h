// CPrefPageDICOM_Proxy: "Dicom Proxy Retrieval Options": retrieval through
// the proxy (this computer), the proxy's address and port, the retrieval
// servers it is limited to and the server queried after a proxy retrieval
// (shared).
#pragma once

#include "controls/color_static.h"
#include "controls/image_check_box.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_ctrl.h"

class CPrefPageDICOM_Proxy : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 13104;
    static constexpr UINT IDC_ENABLE = 1285;
    static constexpr UINT IDC_ADDRESS_LABEL = 1287;
    static constexpr UINT IDC_ADDRESS = 1289;
    static constexpr UINT IDC_PORT_LABEL = 1290;
    static constexpr UINT IDC_PORT = 1294;
    static constexpr UINT IDC_SELECT_SERVERS = 1747;
    static constexpr UINT IDC_SERVERS = 1693;
    static constexpr UINT IDC_QUERY_AFTER = 1748;
    static constexpr UINT IDC_QUERY_SERVER = 1694;

    CPrefPageDICOM_Proxy();
    ~CPrefPageDICOM_Proxy() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    void FillServerList();
    void FillQueryServerList();
    void CollectCheckedServers(CStringArray& names) const;

protected:
    void CreateControls() override;
    void OnEnableClicked();
    void OnSelectServersClicked();

private:
    COCTRLPCheckBox m_enable;
    COCTRLPColorStatic m_addressLabel;
    CEdit m_address;
    COCTRLPColorStatic m_portLabel;
    CEdit m_port;
    COCTRLPCheckBox m_selectServers;
    CListCtrl m_servers;
    COCTRLPCheckBox m_queryAfter;
    CComboBox m_queryServer;
};
