// The property dialog shared by the line, pencil, ellipse, rectangle and
// arrow labels: colour scheme, pen size, watermark level, pen colour, freeze
// and, where the kind has them, fill colour, "Close Pencil Object" and the
// arrow's width, with a sample view that
// draws sample labels of the kind in the chosen style. It edits the values
// below; the kind's dialog draws the samples.
#pragma once

#include <functional>

#include "annotations/legacy_menu.h"
#include "controls/drop_down_button.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/spin_button_ctrl.h"
#include "platform/ui/static_ctrl.h"

class CLabelObject;
struct LabelCommonRecord;

// The dialog's working copy of a label's style.
struct LabelStyleValues {
    uint32_t penSize = 4;
    COLORREF penColor = 0x00FF0000;
    int32_t watermarkLevel = -25;
    BOOL normal = TRUE;     // scheme Color
    BOOL inverting = FALSE; // scheme Xor; neither flag: Watermark
    int freeze = 0;
    BOOL filled = FALSE;
    COLORREF fillColor = 0;
    BOOL closed = FALSE;
    uint32_t arrowWidth = 5;
    BOOL watermarksAllowed = FALSE;

    uint32_t Scheme() const;
    void SetScheme(uint32_t scheme);
    // Copies the common style fields in and out of a label's record.
    void TakeCommon(const LabelCommonRecord& record);
    void GiveCommon(LabelCommonRecord& record) const;
};

// A static control painted by its owner's function (swatches, the sample).
class CLabelPaintedStatic : public CStatic {
public:
    std::function<void(CDC& dc, const CRect& client)> paint;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
};

class CLabelStyleDlg : public CDialog {
public:
    enum : UINT {
        kSchemeLabel = 1392,
        kScheme = 1393,
        kPenSizeButton = 1395,
        kPenSize = 1397,
        kPenSizeSpin = 1401,
        kLevelButton = 1386,
        kLevel = 1387,
        kLevelSpin = 1388,
        kPenColorButton = 1404,
        kPenSwatch = 1407,
        kFillColorButton = 1402,
        kFillSwatch = 1405,
        kFreeze = 1398,
        kClose = 1415,
        kWidthLabel = 1389,
        kWidth = 1390,
        kWidthSpin = 1391,
        kSample = 1007,
        kSampleTitle = 1385,
    };
    struct Texts {
        const char* caption;      // "Line Properties"
        const char* sampleTitle;  // "Line Sample View"
        bool hasFill;
        bool hasClose;
        bool hasWidth = false;
    };

    CLabelStyleDlg(UINT templateId, const Texts& texts, CWnd* parent = nullptr);

    LabelStyleValues values;

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // Draws the kind's sample labels in the dialog's style into the view.
    virtual void DrawSamples(CDC& dc, const CRect& client) = 0;
    // A kind's own controls, laid out in rows after the style rows.
    virtual void CreateExtraControls(CDialogLayout& layout, int& row);

private:
    void SchemeChanged();
    void PaintSample(CDC& dc, const CRect& client);
    void PaintPenSwatch(CDC& dc, const CRect& client) const;
    void PaintFillSwatch(CDC& dc, const CRect& client) const;
    void RedrawStyle();
    void ChooseFill();

    Texts m_texts;
    bool m_live = false;
    CStatic m_schemeLabel;
    CComboBox m_scheme;
    COCTRLPDropDownButton m_penSizeButton;
    CEdit m_penSize;
    CSpinButtonCtrl m_penSizeSpin;
    COCTRLPDropDownButton m_levelButton;
    CEdit m_level;
    CSpinButtonCtrl m_levelSpin;
    COCTRLPDropDownButton m_penColorButton;
    CLabelPaintedStatic m_penSwatch;
    COCTRLPDropDownButton m_fillColorButton;
    CLabelPaintedStatic m_fillSwatch;
    CButton m_freeze;
    CButton m_close;
    CStatic m_widthLabel;
    CEdit m_width;
    CSpinButtonCtrl m_widthSpin;
    CStatic m_sampleTitle;
    CLabelPaintedStatic m_sample;
    CButton m_ok;
    CButton m_cancel;
};

// Paints through a memory bitmap of the client's size, so a repaint never flickers.
void PaintBuffered(CDC& target, const CRect& client, const std::function<void(CDC&, const CRect&)>& draw);
// Draws the crossed grey field a swatch shows when it has no colour.
void DrawCrossedSwatch(CDC& dc, const CRect& client);
// Fills the view white with the 5 x 5 grey checkerboard the samples sit on.
void DrawSampleBackground(CDC& dc, const CRect& client);
