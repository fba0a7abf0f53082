// CPrefPageAdvanced_DefaultConfigs: "Default Configurations": this
// computer's configuration made the default for new workstations, or the
// default taken in place of this computer's. It stores no settings.
#pragma once

#include "controls/button_with_help.h"
#include "controls/scrollable_options_dialog.h"

class CPrefPageAdvanced_DefaultConfigs : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 26050;
    static constexpr UINT IDC_SET_AS_DEFAULT = 1696;
    static constexpr UINT IDC_USE_DEFAULT = 1166;

    CPrefPageAdvanced_DefaultConfigs();
    ~CPrefPageAdvanced_DefaultConfigs() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;
    void OnSetAsDefault();
    void OnUseDefaultSettings();

private:
    COCTRLPButtonWithHelp m_setAsDefault;
    COCTRLPButtonWithHelp m_useDefault;
};
