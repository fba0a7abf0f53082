// CPrefPageImagingExt_EnableDisable: "Enable/Disable Imaging Extensions":
// which capture plug-ins this computer shows, switched in their selection
// dialog, copied to and from the site default, and whether a plug-in whose
// file cannot be opened is switched off by itself. The switch file is
// written at once by these operations, never by the dialog's OK.
#pragma once

#include "controls/button_with_help.h"
#include "controls/color_static.h"
#include "controls/image_check_box.h"
#include "controls/scrollable_options_dialog.h"

class CPrefPageImagingExt_EnableDisable : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 13112;
    static constexpr UINT IDC_SWITCH = 1253;
    static constexpr UINT IDC_SUMMARY = 1255;
    static constexpr UINT IDC_SET_AS_DEFAULT = 1696;
    static constexpr UINT IDC_USE_DEFAULT = 1166;
    static constexpr UINT IDC_AUTO_DISABLE = 1748;

    CPrefPageImagingExt_EnableDisable();
    ~CPrefPageImagingExt_EnableDisable() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CString GetSummary() const;

protected:
    void CreateControls() override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void ShowSummary();
    void OnSwitch();
    void OnSetAsDefault();
    void OnUseDefault();

    COCTRLPButtonWithHelp m_switch;
    COCTRLPColorStatic m_summary;
    COCTRLPButtonWithHelp m_setAsDefault;
    COCTRLPButtonWithHelp m_useDefault;
    COCTRLPCheckBox m_autoDisable;
};
