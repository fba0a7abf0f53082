// What the label property pages and dialogs share around their style
// controls: the colour scheme box and its refusal of watermarks, the style
// menus dropped below a button (each answering the chosen value, or nothing
// when closed without a choice), the font dialog, the number texts of their
// edits and the swatches beside their colour buttons.
#pragma once

#include <cstdint>
#include <optional>

#include "controls/drop_down_button.h"
#include "platform/afx.h"

class CComboBox;
class CDC;
class CEdit;
class CRect;
class CSpinButtonCtrl;
class CWnd;

// Fills the scheme box with its three rows, translated.
void FillLabelSchemeBox(CComboBox& scheme);
// The row chosen in the scheme box; a watermark row where the image takes
// no watermarks is refused with a message under `caption`, and the box
// goes back to the colour row.
int TakeLabelSchemeRow(CComboBox& scheme, BOOL watermarksAllowed, const char* caption);

// A fill chosen from the fill menu.
struct LabelFillChoice {
    bool filled = false;
    COLORREF colour = 0;  // black for "Fill" outside the colour scheme
};

// The fill menu (with the colours under the colour scheme); its "Custom ..."
// starts from `current`.
std::optional<LabelFillChoice> ChooseLabelFill(COCTRLPDropDownButton& button, bool colourScheme, COLORREF current,
                                               CWnd* owner);
// The colour menu; its "Custom ..." starts from `current`.
std::optional<COLORREF> ChooseLabelColour(COCTRLPDropDownButton& button, COLORREF current, CWnd* owner);
std::optional<int> ChooseLabelPenSize(COCTRLPDropDownButton& button, CWnd* owner);
// Levels run below zero too.
std::optional<int> ChooseLabelWatermarkLevel(COCTRLPDropDownButton& button, CWnd* owner);

// The font dialog over `font`; true, with the chosen font (its face name
// closed), when confirmed.
bool ChooseLabelFont(LOGFONT& font, CWnd* owner);

// The spin beside a pen-size edit (0 to 32767) and a watermark-level edit
// (-100 to 100).
void SetUpLabelPenSizeSpin(CSpinButtonCtrl& spin, CEdit& edit);
void SetUpLabelLevelSpin(CSpinButtonCtrl& spin, CEdit& edit);
// An edit's number as typed: its leading digits, 0 without any.
uint32_t LabelEditUnsigned(const CWnd& edit);
int32_t LabelEditSigned(const CWnd& edit);

CString LabelNumberText(long value);
CString LabelWindowText(const CWnd& control);

// The colour, or the crossed swatch where the scheme shows no colour.
void PaintLabelColourSwatch(CDC& dc, const CRect& client, bool coloured, COLORREF colour);
// The crossed swatch without fill, else the fill's colour (black where the
// scheme shows no colour).
void PaintLabelFillSwatch(CDC& dc, const CRect& client, bool noFill, bool coloured, COLORREF colour);
