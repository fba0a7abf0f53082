/*
 * Gathers the small pieces that label style controls share: scheme box, drop-down menus, font
 * choice, number fields and colour swatches. The choosers open a menu at the button's drop point
 * and return an empty optional when nothing was picked, so callers can keep their old value. They
 * use one shared menu object, whose current colour has to be set before a colour or fill menu is
 * shown.
 */
#include "label_property_menus.h"

#include <cstdlib>

#include "annotations/label_scheme_choice.h"
#include "annotations/label_style_dlg.h"
#include "annotations/legacy_menu.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dc.h"
#include "platform/ui/edit.h"
#include "platform/ui/font_dialog.h"
#include "platform/ui/spin_button_ctrl.h"
#include "utility_ui/window_translation.h"

void FillLabelSchemeBox(CComboBox& scheme)
{
    scheme.ResetContent();
    // The order matters, because TakeLabelSchemeRow compares the row number with kComboWatermark
    // and selects kComboColor.
    for (const char* item : {"Color", "Watermark", "Xor"})
        scheme.AddString(item);
    OSPTranslateComboBox(&scheme);
}

// Returns the row now in force. A watermark row that is not allowed produces a warning and is put
// back to colour, so box and result stay in step.
int TakeLabelSchemeRow(CComboBox& scheme, BOOL watermarksAllowed, const char* caption)
{
    const int row = scheme.GetCurSel();
    if (row != kComboWatermark || watermarksAllowed)
        return row;
    WarnWatermarksNotAvailable(caption);
    scheme.SetCurSel(kComboColor);
    return kComboColor;
}

std::optional<LabelFillChoice> ChooseLabelFill(COCTRLPDropDownButton& button, bool colourScheme, COLORREF current,
                                               CWnd* owner)
{
    const CPoint at = button.GetDropPoint();
    CLegacyMenu& menu = TheLegacyMenu();
    menu.currentColor = current;
    const int chosen = colourScheme ? menu.ShowFillColorMenu(at.x, at.y, owner) : menu.ShowFillMenu(at.x, at.y, owner);
    if (chosen == -1)
        return std::nullopt;
    // The special results are tested before the cast below, which would otherwise take them for
    // colours. No fill keeps the current colour, and a plain fill means black.
    if (chosen == kLegacyMenuNoFill)
        return LabelFillChoice{false, current};
    if (chosen == kLegacyMenuFill)
        return LabelFillChoice{true, RGB(0, 0, 0)};
    return LabelFillChoice{true, static_cast<COLORREF>(chosen)};
}

std::optional<COLORREF> ChooseLabelColour(COCTRLPDropDownButton& button, COLORREF current, CWnd* owner)
{
    CLegacyMenu& menu = TheLegacyMenu();
    menu.currentColor = current;
    const CPoint at = button.GetDropPoint();
    const int chosen = menu.ShowColorMenu(at.x, at.y, owner);
    if (chosen == -1)
        return std::nullopt;
    return static_cast<COLORREF>(chosen);
}

std::optional<int> ChooseLabelPenSize(COCTRLPDropDownButton& button, CWnd* owner)
{
    const CPoint at = button.GetDropPoint();
    const int chosen = TheLegacyMenu().ShowPenSizeMenu(at.x, at.y, owner);
    if (chosen < 0)
        return std::nullopt;
    return chosen;
}

std::optional<int> ChooseLabelWatermarkLevel(COCTRLPDropDownButton& button, CWnd* owner)
{
    const CPoint at = button.GetDropPoint();
    const int chosen = TheLegacyMenu().ShowWatermarkMenu(at.x, at.y, owner);
    if (chosen == -1)
        return std::nullopt;
    return chosen;
}

bool ChooseLabelFont(LOGFONT& font, CWnd* owner)
{
    CFontDialog dialog(&font, CF_SCREENFONTS | CF_EFFECTS, owner);
    if (dialog.DoModal() != IDOK)
        return false;
    font = dialog.GetLogFont();
    // Guarantees a terminated face name even if the dialog filled the whole array.
    font.lfFaceName[LF_FACESIZE - 1] = '\0';
    return true;
}

void SetUpLabelPenSizeSpin(CSpinButtonCtrl& spin, CEdit& edit)
{
    spin.SetBuddy(&edit);
    spin.SetRange32(0, 32767);
}

void SetUpLabelLevelSpin(CSpinButtonCtrl& spin, CEdit& edit)
{
    spin.SetBuddy(&edit);
    spin.SetRange32(-100, 100);
}

// Reading stops at the first character that is not part of a number, so "12px" gives 12 and an
// empty field gives 0.
uint32_t LabelEditUnsigned(const CWnd& edit)
{
    return static_cast<uint32_t>(std::strtoul(LabelWindowText(edit).GetString(), nullptr, 10));
}

int32_t LabelEditSigned(const CWnd& edit)
{
    return static_cast<int32_t>(std::strtol(LabelWindowText(edit).GetString(), nullptr, 10));
}

CString LabelNumberText(long value)
{
    CString text;
    text.Format("%ld", value);
    return text;
}

CString LabelWindowText(const CWnd& control)
{
    CString text;
    control.GetWindowText(text);
    return text;
}

void PaintLabelColourSwatch(CDC& dc, const CRect& client, bool coloured, COLORREF colour)
{
    if (coloured)
        dc.FillSolidRect(&client, colour);
    else
        DrawCrossedSwatch(dc, client);
}

// No fill takes precedence over the colour. A fill without colour is painted black, the same value
// ChooseLabelFill returns for a plain fill.
void PaintLabelFillSwatch(CDC& dc, const CRect& client, bool noFill, bool coloured, COLORREF colour)
{
    if (noFill)
        DrawCrossedSwatch(dc, client);
    else
        dc.FillSolidRect(&client, coloured ? colour : RGB(0, 0, 0));
}
