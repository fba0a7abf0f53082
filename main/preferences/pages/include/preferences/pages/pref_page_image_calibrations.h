// CPrefPageImageCalibrations: "Image Calibrations": one button that opens
// the calibrations editor, which keeps its own records. No settings.
#pragma once

#include "controls/button_with_help.h"
#include "controls/scrollable_options_dialog.h"

class CPrefPageImageCalibrations : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 26064;
    static constexpr UINT IDC_MANAGE = 1718;

    CPrefPageImageCalibrations();
    ~CPrefPageImageCalibrations() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override { return TRUE; }
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    void OnManageCalibrations();

protected:
    void CreateControls() override;

private:
    COCTRLPButtonWithHelp m_manage;
};
