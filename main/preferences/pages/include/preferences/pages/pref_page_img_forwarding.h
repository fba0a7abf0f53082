// CPrefPageImgForwarding: "Image Forwarding": forwarding on this computer,
// continuous forwarding, resubmission of failed stores, purging, and the
// storage servers images are forwarded to (their forward marks go into the
// server definitions file on OK). The enable box is what the ghosted and
// operations pages follow while the dialog is open.
#pragma once

#include "controls/color_static.h"
#include "controls/image_check_box.h"
#include "controls/owner_drawn_button.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_ctrl.h"

class CPrefPageImgForwarding : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 13073;
    static constexpr UINT IDC_NOTE = 1501;
    static constexpr UINT IDC_IMAGE_MENU = 1505;
    static constexpr UINT IDC_ENABLE = 1500;
    static constexpr UINT IDC_CONTINUOUS = 1510;
    static constexpr UINT IDC_HIDE_BUTTON = 1512;
    static constexpr UINT IDC_RESUBMIT = 1942;
    static constexpr UINT IDC_ATTEMPTS = 1943;
    static constexpr UINT IDC_ATTEMPTS_LABEL = 1627;
    static constexpr UINT IDC_DELAY_LABEL = 1945;
    static constexpr UINT IDC_DELAY = 1946;
    static constexpr UINT IDC_PURGING = 1509;
    static constexpr UINT IDC_PURGE_ACTION = 1516;
    static constexpr UINT IDC_AUTO_PURGE = 1511;
    static constexpr UINT IDC_SERVERS_LABEL = 1502;
    static constexpr UINT IDC_SERVER_DEFINITIONS = 1504;
    static constexpr UINT IDC_SERVERS = 1503;

    CPrefPageImgForwarding();
    ~CPrefPageImgForwarding() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    // The server definitions changed elsewhere (the DICOM page's editor):
    // the server rows are rebuilt from them.
    BOOL Refresh() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT type, int cx, int cy) override;

    // The enable box while the page has a window, else the stored setting.
    BOOL IsForwardingChecked() const;

protected:
    void CreateControls() override;
    void OnForwardingRule();
    void OnPurgingRule();
    void OnServerDefinitions();

private:
    void FillServers();
    void LayOut();

    CComboBox m_purgeAction;
    COCTRLPCheckBox m_purging;
    COCTRLPCheckBox m_continuous;
    COCTRLPColorStatic m_serversLabel;
    CListCtrl m_servers;
    COCTRLPButton m_serverDefinitions;
    COCTRLPCheckBox m_enable;
    COCTRLPColorStatic m_note;
    COCTRLPCheckBox m_imageMenu;
    COCTRLPCheckBox m_autoPurge;
    COCTRLPCheckBox m_hideButton;
    COCTRLPCheckBox m_resubmit;
    COCTRLPColorStatic m_attemptsLabel;
    CEdit m_attempts;
    CComboBox m_delay;
    COCTRLPColorStatic m_delayLabel;
    // As the page opened: switching either on asks first.
    BOOL m_openingForwarding = FALSE;
    BOOL m_openingPurging = FALSE;
};

// The forwarding page's enable box, found by its template: TRUE when that
// page is not there.
BOOL IsImageForwardingSelected(COCTRLPScrollableOptionsDialog* page);
