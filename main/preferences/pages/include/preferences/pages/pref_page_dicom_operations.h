// CPrefPageDICOM_Operations: "Dicom Operations": the editors of the DICOM
// server and DICOM printer definitions, which save their own files.
#pragma once

#include "controls/button_with_help.h"
#include "controls/scrollable_options_dialog.h"

class CPrefPageDICOM_Operations : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 13105;
    static constexpr UINT IDC_SERVERS = 1499;
    static constexpr UINT IDC_PRINTERS = 1498;

    CPrefPageDICOM_Operations();
    ~CPrefPageDICOM_Operations() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;
    void OnConfigureServers();
    void OnConfigurePrinters();

private:
    COCTRLPButtonWithHelp m_servers;
    COCTRLPButtonWithHelp m_printers;
};
