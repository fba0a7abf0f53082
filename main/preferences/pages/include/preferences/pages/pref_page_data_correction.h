// CPrefPageDataCorrection: "Data Correction": no settings of its own, one
// button that opens the image data correction dialog with the rights the
// (unsaved) permission options give the signed-in user.
#pragma once

#include "controls/button_with_help.h"
#include "controls/scrollable_options_dialog.h"

class CPrefPageDataCorrection : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 13081;
    static constexpr UINT IDC_CORRECT_DATA = 1511;

    CPrefPageDataCorrection();
    ~CPrefPageDataCorrection() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    void OnCorrectData();

protected:
    void CreateControls() override;

private:
    COCTRLPButtonWithHelp m_correctData;
};
