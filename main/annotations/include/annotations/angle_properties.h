// The property dialog of the angle and bisecting line labels: a general
// page (scheme, pen size, watermark level, pen colour) and a text page
// (text and background colours, decimal places, font) over a working copy
// of the label's records, with a sample label of the kind drawn in them.
#pragma once

#include <functional>
#include <memory>

#include "annotations/label_angle_shape.h"
#include "annotations/label_property_page.h"
#include "annotations/label_style_dlg.h"
#include "controls/bitmap_button.h"
#include "controls/drop_down_button.h"
#include "controls/property_sheet_control.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/spin_button_ctrl.h"
#include "platform/ui/static_ctrl.h"

struct AngleValues {
    LabelCommonRecord common{};
    LabelAngleRecord type{};
    BOOL watermarksAllowed = FALSE;
};

// What tells the kinds' dialogs apart.
struct AngleDialogKind {
    UINT dialog;
    UINT generalPage;
    UINT textPage;
    const char* caption;      // "Angle Properties"
    const char* sampleTitle;  // "Angle Sample View"
    std::function<std::unique_ptr<CLabelAngleShape>()> makeSample;
};

class CLabelAngleDlg;

class CLabelAngleGeneralPage : public CLabelPropertyPage {
public:
    enum : UINT {
        kScheme = 1393,
        kPenSizeButton = 1395,
        kPenSize = 1397,
        kPenSizeSpin = 1401,
        kLevelButton = 1386,
        kLevel = 1387,
        kLevelSpin = 1388,
        kPenColorButton = 1404,
        kPenSwatch = 1407,
    };
    CLabelAngleGeneralPage(CLabelAngleDlg& owner, UINT resource);
    BOOL OnInitDialog() override;

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void SchemeChanged();

    CLabelAngleDlg& m_owner;
    bool m_live = false;
    CStatic m_schemeLabel;
    CComboBox m_scheme;
    COCTRLPDropDownButton m_penSizeButton, m_levelButton, m_penColorButton;
    CEdit m_penSize, m_level;
    CSpinButtonCtrl m_penSizeSpin, m_levelSpin;
    CLabelPaintedStatic m_penSwatch;
};

class CLabelAngleTextPage : public CLabelPropertyPage {
public:
    enum : UINT {
        kTextColorButton = 1404,
        kTextSwatch = 1407,
        kBackgroundButton = 1402,
        kBackgroundSwatch = 1405,
        kDecimalPlaces = 1394,
        kFont = 1412,
    };
    CLabelAngleTextPage(CLabelAngleDlg& owner, UINT resource);
    BOOL OnInitDialog() override;
    void RepaintSwatches();

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ChooseBackground();

    CLabelAngleDlg& m_owner;
    COCTRLPDropDownButton m_textColorButton, m_backgroundButton;
    CLabelPaintedStatic m_textSwatch, m_backgroundSwatch;
    CStatic m_placesLabel;
    CComboBox m_places;
    COCTRLPBitmapButton m_font;
};

class CLabelAngleDlg : public CDialog {
public:
    enum : UINT { kFreeze = 1398, kSample = 1007, kSampleTitle = 1385, kSheetPlace = 1000 };

    explicit CLabelAngleDlg(const AngleDialogKind& kind, CWnd* parent = nullptr);

    AngleValues values;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void RepaintSample();
    void RepaintSwatches();
    COCTRLPPropertySheetControl& Sheet() { return m_sheet; }

protected:
    void CreateControls() override;

private:
    void PaintSample(CDC& dc, const CRect& client);

    AngleDialogKind m_kind;
    CLabelAngleGeneralPage m_general;
    CLabelAngleTextPage m_text;
    COCTRLPPropertySheetControl m_sheet;
    CStatic m_sheetPlace;
    CButton m_freeze;
    CStatic m_sampleTitle;
    CLabelPaintedStatic m_sample;
    CButton m_ok, m_cancel;
    std::unique_ptr<CLabelAngleShape> m_sampleLabel;
    std::unique_ptr<CDialogLayout> m_layout;
};

// Runs the kind's dialog over the label; on OK the values go back into the
// label and its records become the kind's defaults. TRUE when confirmed.
BOOL RunAngleShapeProperties(CLabelAngleShape& label, const COIPImage* image, const AngleDialogKind& kind);
