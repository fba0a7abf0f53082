// "Text Properties": the text, colour scheme, watermark level, text and
// background colours, justification, font, freeze and dynamic edges of a
// text label, with a sample drawn in the chosen look. The text, time and
// date and predefined text labels all open it.
#pragma once

#include <string>

#include "annotations/label_style_dlg.h"
#include "annotations/label_text.h"
#include "controls/bitmap_button.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/spin_button_ctrl.h"
#include "platform/ui/static_ctrl.h"

// The dialog's working copy of a text label's look.
struct LabelTextValues {
    uint32_t scheme = kLabelSchemeColor;
    int32_t watermarkLevel = -25;
    COLORREF textColor = 0;
    std::string text;  // CR LF line breaks
    uint32_t justify = kLabelJustifyLeft;
    LOGFONT font{};
    BOOL transparent = TRUE;
    COLORREF background = 0;
    BOOL dynamicEdges = FALSE;
    int freeze = 0;
    BOOL watermarksAllowed = FALSE;
};

class CLabelTextDlg : public CDialog {
public:
    enum : UINT {
        kText = 1454,
        kSchemeLabel = 1392,
        kScheme = 1393,
        kLevelButton = 1386,
        kLevel = 1387,
        kLevelSpin = 1388,
        kTextColorButton = 1404,
        kTextSwatch = 1407,
        kBackgroundButton = 1402,
        kBackgroundSwatch = 1405,
        kJustifyLabel = 1413,
        kJustify = 1411,
        kFont = 1412,
        kFontPicture = 13026,
        kFreeze = 1398,
        kDynamicEdges = 1410,
        kSample = 1007,
        kSampleTitle = 1385,
    };

    explicit CLabelTextDlg(CWnd* parent = nullptr);

    LabelTextValues values;

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void SchemeChanged();
    void Redraw();
    void ChooseBackground();
    void ChooseFont();
    void PaintSample(CDC& dc, const CRect& client);
    void PaintTextSwatch(CDC& dc, const CRect& client) const;
    void PaintBackgroundSwatch(CDC& dc, const CRect& client) const;

    bool m_live = false;
    CEdit m_text;
    CStatic m_schemeLabel;
    CComboBox m_scheme;
    COCTRLPDropDownButton m_levelButton;
    CEdit m_level;
    CSpinButtonCtrl m_levelSpin;
    COCTRLPDropDownButton m_textColorButton;
    CLabelPaintedStatic m_textSwatch;
    COCTRLPDropDownButton m_backgroundButton;
    CLabelPaintedStatic m_backgroundSwatch;
    CStatic m_justifyLabel;
    CComboBox m_justify;
    COCTRLPBitmapButton m_font;
    CButton m_freeze;
    CButton m_dynamicEdges;
    CStatic m_sampleTitle;
    CLabelPaintedStatic m_sample;
    CButton m_ok;
    CButton m_cancel;
};

// Edit text (any line breaks) as stored text (CR LF), and back (LF).
std::string LabelTextToStored(const std::string& edited);
std::string LabelTextToEdit(const std::string& stored);
