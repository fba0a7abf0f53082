// CPrefPageImgForwarding_ToStore: "Image Forwarding For Newly Acquired
// Images": whether acquired images go into the ToStore database, warnings
// when they do not, and the optional storage server list offered when
// acquiring with the servers it shows (all shared).
#pragma once

#include "controls/color_static.h"
#include "controls/image_check_box.h"
#include "controls/owner_drawn_button.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/list_ctrl.h"

class CPrefPageImgForwarding_ToStore : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 26038;
    static constexpr UINT IDC_ADD_ACQUIRED = 1672;
    static constexpr UINT IDC_WARN_NOT_ADDED = 1673;
    static constexpr UINT IDC_SHOW_OPTIONAL_LIST = 1674;
    static constexpr UINT IDC_SERVERS_LABEL = 1035;
    static constexpr UINT IDC_SERVER_DEFINITIONS = 1504;
    static constexpr UINT IDC_SERVERS = 1693;

    CPrefPageImgForwarding_ToStore();
    ~CPrefPageImgForwarding_ToStore() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    // The server definitions changed elsewhere (the DICOM page's editor):
    // the server rows are rebuilt from them.
    BOOL Refresh() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT type, int cx, int cy) override;

protected:
    void CreateControls() override;
    void OnShowOptionalList();
    void OnServerDefinitions();

private:
    void FillServers();
    void LayOut();

    COCTRLPCheckBox m_addAcquired;
    COCTRLPCheckBox m_warnNotAdded;
    CListCtrl m_servers;
    COCTRLPButton m_serverDefinitions;
    COCTRLPCheckBox m_showOptionalList;
    COCTRLPColorStatic m_serversLabel;
    // As the page opened: switching it off asks first.
    BOOL m_openingAddAcquired = TRUE;
};
