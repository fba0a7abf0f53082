// The implant dialogs: "Implant Properties" (the common style rows, the fill
// colour, the magnification and the implant's information, with the implant
// drawn in the chosen style) and "Select Implant" (manufacturer and family
// lists over picture buttons of the matching catalogue implants; a click on
// one chooses it).
#pragma once

#include <memory>

#include "annotations/label_implant.h"
#include "annotations/label_style_dlg.h"
#include "controls/graphic_button_list.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/static_ctrl.h"

// The magnifications offered: 100 % to 150 %.
constexpr double kImplantMagnifications[5] = {1.0, 1.2, 1.3, 1.44, 1.5};
// "%0.0lf%%" of the factor times 100.
CString FormatImplantMagnification(double factor);
// atol(text) / 100, or 1.0 when that is not above 0.
double ParseImplantMagnification(const char* text);

class CLabelImplantDlg : public CLabelStyleDlg {
public:
    enum : UINT { kMagnification = 1224, kInformation = 1164 };

    CLabelImplantDlg();

    double factor = 1.0;
    // The sample drawn in the view (a copy of the label's implant).
    CLabelImplant sample;

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void CreateExtraControls(CDialogLayout& layout, int& row) override;
    void DrawSamples(CDC& dc, const CRect& client) override;

private:
    CStatic m_magnificationLabel, m_informationLabel;
    CComboBox m_magnification;
    CEdit m_information;
};

class CSelectImplantDlg : public CDialog {
public:
    enum : UINT {
        kPrompt = 1160,
        kManufacturers = 1258,
        kFamilies = 1259,
        kImplants = 1049,
        kUpdateList = 1205,
        kMagnification = 1257,
        kButtonMessage = WM_USER + 100,
    };

    explicit CSelectImplantDlg(CWnd* parent = nullptr);

    // The chosen catalogue index and the magnification, set on OK.
    int chosenIndex = -1;
    double factor = 1.0;

    BOOL OnInitDialog() override;
    COCTRLPGraphicButtonListCtrl& ImplantList() { return m_list; }

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void FillManufacturers();
    void FillFamilies();
    void FillImplants();
    static CString SelectedText(CComboBox& box);

    CStatic m_prompt, m_manufacturerLabel, m_familyLabel, m_magnificationLabel;
    CComboBox m_manufacturers, m_families, m_magnification;
    COCTRLPGraphicButtonListCtrl m_list;
    CButton m_update, m_cancel;
};
