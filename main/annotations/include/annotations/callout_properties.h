// "Callout Properties": three pages over a working copy of a callout's
// records (scheme, watermark level and text; pen, fill and frame style;
// justification, text colour and font), with a sample callout drawn in
// them.
#pragma once

#include <memory>
#include <string>

#include "annotations/label_callout.h"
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

struct CalloutValues {
    LabelCommonRecord common{};
    LabelCalloutRecord type{};
    std::string text;  // CR LF line breaks
    BOOL watermarksAllowed = FALSE;
};

// The pictures of the three frame-style buttons (none, bar, full frame).
constexpr UINT kCalloutFramePictures[3] = {13230, 13231, 13232};

class CLabelCalloutDlg;

class CLabelCalloutPage1 : public CLabelPropertyPage {
public:
    enum : UINT { kScheme = 1393, kLevelButton = 1386, kLevel = 1387, kLevelSpin = 1388, kText = 1454 };
    explicit CLabelCalloutPage1(CLabelCalloutDlg& owner);
    BOOL OnInitDialog() override;

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void SchemeChanged();

    CLabelCalloutDlg& m_owner;
    bool m_live = false;
    CStatic m_schemeLabel, m_textLabel;
    CComboBox m_scheme;
    COCTRLPDropDownButton m_levelButton;
    CEdit m_level, m_text;
    CSpinButtonCtrl m_levelSpin;
};

class CLabelCalloutPage2 : public CLabelPropertyPage {
public:
    enum : UINT {
        kPenSizeButton = 1395,
        kPenSize = 1397,
        kPenSizeSpin = 1401,
        kPenColorButton = 1404,
        kPenSwatch = 1407,
        kFillButton = 1402,
        kFillSwatch = 1405,
        kFrameNone = 1423,
        kFrameBar = 1424,
        kFrameFull = 1426,
    };
    explicit CLabelCalloutPage2(CLabelCalloutDlg& owner);
    BOOL OnInitDialog() override;
    void RepaintSwatches();

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ChooseFill();
    void MarkFrame(uint32_t style);

    CLabelCalloutDlg& m_owner;
    bool m_live = false;
    COCTRLPDropDownButton m_penSizeButton, m_penColorButton, m_fillButton;
    CEdit m_penSize;
    CSpinButtonCtrl m_penSizeSpin;
    CLabelPaintedStatic m_penSwatch, m_fillSwatch;
    COCTRLPBitmapButton m_frames[3];
};

class CLabelCalloutPage3 : public CLabelPropertyPage {
public:
    enum : UINT { kJustifyLabel = 1408, kJustify = 1411, kTextColorButton = 1404, kTextSwatch = 1407, kFont = 1412 };
    explicit CLabelCalloutPage3(CLabelCalloutDlg& owner);
    BOOL OnInitDialog() override;
    void RepaintSwatches();

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CLabelCalloutDlg& m_owner;
    CStatic m_justifyLabel;
    CComboBox m_justify;
    COCTRLPDropDownButton m_textColorButton;
    CLabelPaintedStatic m_textSwatch;
    COCTRLPBitmapButton m_font;
};

class CLabelCalloutDlg : public CDialog {
public:
    enum : UINT { kFreeze = 1398, kSample = 1007, kSampleTitle = 1385, kSheetPlace = 1000 };

    explicit CLabelCalloutDlg(CWnd* parent = nullptr);

    CalloutValues values;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void RepaintSample();
    void RepaintSwatches();
    COCTRLPPropertySheetControl& Sheet() { return m_sheet; }
    // The sample as last painted (its text is the dialog's through SetText).
    const CLabelCallout& Sample() const { return m_sampleLabel; }

protected:
    void CreateControls() override;

private:
    void PaintSample(CDC& dc, const CRect& client);

    CLabelCalloutPage1 m_page1;
    CLabelCalloutPage2 m_page2;
    CLabelCalloutPage3 m_page3;
    COCTRLPPropertySheetControl m_sheet;
    CStatic m_sheetPlace;
    CButton m_freeze;
    CStatic m_sampleTitle;
    CLabelPaintedStatic m_sample;
    CButton m_ok, m_cancel;
    CLabelCallout m_sampleLabel;
    std::unique_ptr<CDialogLayout> m_layout;
};
