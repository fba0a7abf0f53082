// "Four Point Bisection Properties": one general page (pen and dot sizes,
// scheme, watermark level, pen and perpendicular colours, whether the
// perpendicular shows) with a sample label drawn in those values.
#pragma once

#include <memory>

#include "annotations/label_four_point.h"
#include "annotations/label_property_page.h"
#include "annotations/label_style_dlg.h"
#include "controls/drop_down_button.h"
#include "controls/property_sheet_control.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/spin_button_ctrl.h"
#include "platform/ui/static_ctrl.h"

struct FourPointValues {
    LabelCommonRecord common{};
    LabelFourPointRecord type{};
    BOOL watermarksAllowed = FALSE;
};

class CLabelFourPointDlg;

class CLabelFourPointPage : public CLabelPropertyPage {
public:
    enum : UINT {
        kScheme = 1393,
        kPenSizeButton = 1395,
        kPenSize = 1397,
        kPenSizeSpin = 1401,
        kDotSizeButton = 1253,
        kDotSize = 1254,
        kDotSizeSpin = 1255,
        kLevelButton = 1386,
        kLevel = 1387,
        kLevelSpin = 1388,
        kPenColorButton = 1404,
        kPenSwatch = 1407,
        kPerpendicularColorButton = 1259,
        kPerpendicularSwatch = 1262,
        kShowPerpendicular = 2187,
    };
    explicit CLabelFourPointPage(CLabelFourPointDlg& owner);
    BOOL OnInitDialog() override;

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void SchemeChanged();

    CLabelFourPointDlg& m_owner;
    bool m_live = false;
    CStatic m_schemeLabel;
    CComboBox m_scheme;
    COCTRLPDropDownButton m_penSizeButton, m_dotSizeButton, m_levelButton, m_penColorButton,
        m_perpendicularColorButton;
    CEdit m_penSize, m_dotSize, m_level;
    CSpinButtonCtrl m_penSizeSpin, m_dotSizeSpin, m_levelSpin;
    CLabelPaintedStatic m_penSwatch, m_perpendicularSwatch;
    CButton m_showPerpendicular;
};

class CLabelFourPointDlg : public CDialog {
public:
    enum : UINT { kFreeze = 1398, kSample = 1007, kSampleTitle = 1385, kSheetPlace = 1000 };

    explicit CLabelFourPointDlg(CWnd* parent = nullptr);

    FourPointValues values;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void RepaintSample();
    COCTRLPPropertySheetControl& Sheet() { return m_sheet; }

protected:
    void CreateControls() override;

private:
    void PaintSample(CDC& dc, const CRect& client);

    CLabelFourPointPage m_page;
    COCTRLPPropertySheetControl m_sheet;
    CStatic m_sheetPlace;
    CButton m_freeze;
    CStatic m_sampleTitle;
    CLabelPaintedStatic m_sample;
    CButton m_ok, m_cancel;
    CLabelFourPointBisection m_sampleLabel;
    std::unique_ptr<CDialogLayout> m_layout;
};
