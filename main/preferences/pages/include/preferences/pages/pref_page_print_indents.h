// CPrefPagePrint_Indents: "Printing Indents (Inches)": the left/right, top
// and bottom margins of a printout, stepped by a quarter inch by arrows that
// never give a negative margin.
#pragma once

#include "controls/color_static.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/spin_button_ctrl.h"

class CPrefPagePrint_Indents : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 13107;
    static constexpr UINT IDC_LEFT_RIGHT = 1193;
    static constexpr UINT IDC_LEFT_RIGHT_LABEL = 1195;
    static constexpr UINT IDC_LEFT_RIGHT_SPIN = 1204;
    static constexpr UINT IDC_TOP = 1199;
    static constexpr UINT IDC_TOP_LABEL = 1197;
    static constexpr UINT IDC_TOP_SPIN = 1206;
    static constexpr UINT IDC_BOTTOM = 1202;
    static constexpr UINT IDC_BOTTOM_LABEL = 1201;
    static constexpr UINT IDC_BOTTOM_SPIN = 1207;

    CPrefPagePrint_Indents();
    ~CPrefPagePrint_Indents() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    void CreateControls() override;

private:
    struct Indent {
        COCTRLPColorStatic label;
        CEdit edit;
        CSpinButtonCtrl arrows;
    };
    Indent m_indents[3];
};
