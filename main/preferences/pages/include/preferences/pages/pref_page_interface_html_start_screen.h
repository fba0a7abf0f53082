// CPrefPageInterface_HTMLStartScreen: "Startup Message Dialog": whether the
// program shows an HTML file in a message dialog when it starts, and which
// file. Both settings are shared; a missing file refuses OK.
#pragma once

#include "controls/color_static.h"
#include "controls/image_check_box.h"
#include "controls/owner_drawn_button.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/edit.h"

class CPrefPageInterface_HTMLStartScreen : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 26014;
    static constexpr UINT IDC_SHOW_MESSAGE = 1623;
    static constexpr UINT IDC_FILE_LABEL = 1624;
    static constexpr UINT IDC_FILE = 1625;
    static constexpr UINT IDC_BROWSE = 1018;

    CPrefPageInterface_HTMLStartScreen();
    ~CPrefPageInterface_HTMLStartScreen() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;
    void OnShowClicked();
    void OnBrowse();

private:
    COCTRLPCheckBox m_show;
    COCTRLPColorStatic m_fileLabel;
    CEdit m_file;
    COCTRLPButton m_browse;
};
