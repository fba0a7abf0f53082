// CPrefPageImagesCT: "CT Volume Viewing Options": whether multi-frame CT
// images are shown here, in the 3D volume viewer, in a bridged application
// or by a capture extension, and whether this program extracts their frames.
// The application is chosen from the other-application page's unsaved list.
#pragma once

#include "controls/color_static.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"

class CPrefPageImagesCT : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 26017;
    static constexpr UINT IDC_NOTE = 1008;
    static constexpr UINT IDC_MODE_LABEL = 1634;
    static constexpr UINT IDC_MODE = 1635;
    static constexpr UINT IDC_APPLICATION_LABEL = 1636;
    static constexpr UINT IDC_APPLICATION = 1637;
    static constexpr UINT IDC_CHOOSE_APPLICATION = 1638;
    static constexpr UINT IDC_EXTENSION_LABEL = 1642;
    static constexpr UINT IDC_EXTENSION = 1643;
    static constexpr UINT IDC_CHOOSE_EXTENSION = 1639;
    static constexpr UINT IDC_PREVENT_EXTRACTION = 1640;
    static constexpr UINT IDC_PREVENT_NOTE = 1641;

    CPrefPageImagesCT();
    ~CPrefPageImagesCT() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    void OnChooseApplication();
    void OnChooseExtension();

protected:
    void CreateControls() override;
    void UpdateEnabling();

private:
    COCTRLPColorStatic m_preventNote;
    CButton m_chooseApplication;
    CButton m_chooseExtension;
    COCTRLPColorStatic m_applicationLabel;
    COCTRLPColorStatic m_extensionLabel;
    COCTRLPColorStatic m_note;
    CComboBox m_mode;
    COCTRLPColorStatic m_modeLabel;
    CEdit m_application;
    CEdit m_extension;
    CButton m_preventExtraction;
};
