// CPrefPageImgForwarding_Operations: "Image Forwarding Operations": images
// chosen for forwarding queued in the ToStore database, failed stores
// handled, both queues' counts, and both queues exported as CSV files. The
// first two follow the forwarding page's unsaved enable box.
#pragma once

#include "controls/button_with_help.h"
#include "controls/color_static.h"
#include "controls/scrollable_options_dialog.h"

class CPrefPageImgForwarding_Operations : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 13099;
    static constexpr UINT IDC_SELECT_IMAGES = 1505;
    static constexpr UINT IDC_TO_FORWARD = 1507;
    static constexpr UINT IDC_HANDLE_ERRORS = 1506;
    static constexpr UINT IDC_FAILURES = 1508;
    static constexpr UINT IDC_EXPORT = 1509;
    // The export folder's edit in the folder dialog.
    static constexpr int IDC_EXPORT_FOLDER = 501;

    CPrefPageImgForwarding_Operations();
    ~CPrefPageImgForwarding_Operations() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL Refresh() override;

    void ShowCounts();

protected:
    void CreateControls() override;
    void OnSelectImages();
    void OnHandleErrors();
    void OnExport();

private:
    COCTRLPButtonWithHelp m_selectImages;
    COCTRLPButtonWithHelp m_handleErrors;
    COCTRLPColorStatic m_toForward;
    COCTRLPColorStatic m_failures;
    COCTRLPButtonWithHelp m_export;
};

// The folder the queues were last exported to in this run.
CString GetToStoreExportFolder();
