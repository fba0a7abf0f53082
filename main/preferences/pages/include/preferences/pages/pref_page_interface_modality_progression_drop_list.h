// CPrefPageInterface_ModalityProgressionDropList: "Modality/Progression
// Capture Drop-down List": what the capture drop-down lists offer
// (modalities, progressions, capture plug-ins, capture scripts), which
// switched-on capture plug-ins they are limited to, and the capture scripts'
// editor.
#pragma once

#include "controls/button_with_help.h"
#include "controls/color_static.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/list_ctrl.h"

class CPrefPageInterface_ModalityProgressionDropList : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 26057;
    static constexpr UINT IDC_CONTENTS_LABEL = 1140;
    static constexpr UINT IDC_CONTENTS = 1689;
    static constexpr UINT IDC_LIMIT_LABEL = 1709;
    static constexpr UINT IDC_LIMIT = 1259;
    static constexpr UINT IDC_EDIT_SCRIPTS = 1675;

    CPrefPageInterface_ModalityProgressionDropList();
    ~CPrefPageInterface_ModalityProgressionDropList() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;
    void FillExtensionList();

private:
    COCTRLPColorStatic m_contentsLabel, m_limitLabel;
    CListCtrl m_contents, m_limit;
    COCTRLPButtonWithHelp m_editScripts;
};
