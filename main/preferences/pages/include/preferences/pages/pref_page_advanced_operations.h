// CPrefPageAdvanced_Operations: "Advanced Operations": creating the
// program's shortcuts on this computer. It stores no settings.
#pragma once

#include "controls/button_with_help.h"
#include "controls/scrollable_options_dialog.h"

// One button is the page's only own control, and its click reaches the page as a command through
// OnCommand.
class CPrefPageAdvanced_Operations : public COCTRLPScrollableOptionsDialog {
public:
    // Identity of the page inside the options list, so it must stay unique among the pages there.
    static constexpr UINT IDD = 13116;
    static constexpr UINT IDC_CREATE_SHORTCUTS = 1165;

    CPrefPageAdvanced_Operations();
    ~CPrefPageAdvanced_Operations() override;

    BOOL OnInitDialog() override;
    // Still asked on OK although nothing is stored; a refusal would keep the whole dialog open.
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;
    void OnCreateLocalShortcuts();

private:
    COCTRLPButtonWithHelp m_createShortcuts;
};
