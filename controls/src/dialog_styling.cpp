/*
 * Gives dialog controls the program's common look by setting colours, fonts, pictures and
 * backgrounds on objects the caller owns. The Style and Mark functions accept a null control and
 * then do nothing; the helpers in the unnamed namespace expect a valid pointer, so the null check
 * belongs in the public function. Backgrounds come from the shared background set through
 * OCTRLPApplyProgramBackground, which copies an entry into the control. The functions can be
 * combined, and a later call overrides the fields both of them set.
 */
#include "controls/dialog_styling.h"

#include <cstring>

#include "controls/bitmap_button.h"
#include "controls/button_with_help.h"
#include "controls/color_static.h"
#include "controls/color_tab.h"
#include "controls/graphic_button_list.h"
#include "controls/image_check_box.h"
#include "controls/information_box.h"
#include "controls/on_screen_keyboard.h"
#include "controls/owner_drawn_button.h"
#include "controls/program_look.h"
#include "platform/ui/dc.h"
#include "utility_ui/background_set.h"

namespace {

constexpr int kDialogBackground = 3;
constexpr int kTitleBand = 2;
constexpr UINT kCheckedImage = 122, kUncheckedImage = 123;
// A COLORREF holds blue in the high byte and red in the low one, so 0xFFFF00 is cyan, not yellow.
// The same order applies to the other colours here.
constexpr COLORREF kCheckBoxMask = 0xFFFF00;
constexpr UINT kColorTabPicture = 260;

void Repaint(CWnd* window)
{
    // Without a window there is nothing to invalidate; the values already stored in the control
    // object remain for its first paint.
    if (window && window->GetSafeHwnd())
        window->Invalidate(TRUE);
}

void StyleText(COCTRLPColorStatic* text, BOOL centre, BOOL verticalCentre, COLORREF colour, BOOL bold)
{
    text->SetWordBreak(TRUE);
    text->SetColorAndWeight(colour, bold);
    // Centring is only ever switched on here. Passing FALSE leaves an earlier setting of the
    // control as it is, and the same goes for the vertical flag.
    if (centre)
        text->SetCenter(TRUE);
    if (verticalCentre)
        text->SetVerticalCenter(TRUE);
}

void SetStaticSize(COCTRLPColorStatic* text, int tenths)
{
    // The size travels in lfWidth while lfHeight is 0. All three fields must be set before
    // ResetFont, which is called once for the complete description.
    text->fontDescription.lfHeight = 0;
    text->fontDescription.lfWidth = tenths;
    text->fontDescription.lfWeight = 400;
    text->ResetFont();
}

// Left-aligned text on the band would touch its edge.
void PadLeftAligned(COCTRLPColorStatic* text, BOOL centre)
{
    CString current;
    text->GetText(current);
    // Testing the first character keeps repeated styling from adding more blanks: "Name" becomes "
    // Name", and a second call finds the blank and changes nothing.
    if (!centre && !current.IsEmpty() && current[0] != ' ')
        text->SetTextNow(CString(" ") + current);
}

void HelpColours(COCTRLPButtonWithHelp* button)
{
    // 0xB65D00 is red 0, green 0x5D, blue 0xB6, a strong blue; 0xDB8A37 is a lighter shade of it.
    button->SetGradientColors(0xB65D00, 0xB65D00, 0xDB8A37, 0xDB8A37, 0xC0C0C0, 0x808080);
    button->SetTextColors(0xFFFFFF, 0xC0C0C0);
}

// Common part of both help button styles. It leaves gradient and text colours to the caller, which
// sets them afterwards.
void HelpButton(COCTRLPButtonWithHelp* button, UINT bitmapId, COLORREF boxColor, LPCTSTR description,
                BOOL useBackground, COLORREF transparent)
{
    button->SetBitmap(bitmapId, transparent);
    button->SetImageBoxColor(boxColor);
    button->SetImageBoxMinSize(40, 40);
    button->FitImageBoxHeight();
    button->SetDescription(description);
    if (useBackground)
        OCTRLPApplyProgramBackground(button, button->background, kDialogBackground);
}

void KeyboardOptions(COCTRLPOnScreenKeyboard* keyboard)
{
    // Each option that changes the keys asks for a new layout, then the
    // keyboard is drawn again.
    keyboard->blockLayout = onScreenKeyboardBlockLayout != 0;
    ++keyboard->layoutGeneration;
    keyboard->Refresh();
    keyboard->nationalLayout = onScreenKeyboardLanguage;
    ++keyboard->layoutGeneration;
    keyboard->Refresh();
    keyboard->sections = OCTRLP_OSK_TYPING | OCTRLP_OSK_EDITING;
    ++keyboard->layoutGeneration;
    keyboard->Refresh();
    // Only the value 1 switches live updates on, whereas the block layout accepts every non-zero
    // value. This option doesn't change the keys, so the layout generation is not raised.
    keyboard->liveUpdates = onScreenKeyboardAllowStateUpdates == 1;
    keyboard->Refresh();
}

}  // namespace

// Copies entry `id` of the program's background set into the control's own background. An unknown
// id leaves background and anchor untouched.
void OCTRLPApplyProgramBackground(CWnd* window, COSPBackground& background, int id, BOOL anchorToParent)
{
    const COSPBackground* entry = OSPGetBackgroundSet().Find(id, 0);
    if (!entry)
        return;
    background.CopyFrom(entry);
    // Invalidating only marks the window, so the anchor set below is in place by the time the
    // paint message is handled.
    Repaint(window);
    if (anchorToParent)
        background.SetAnchor(OSP_ANCHOR_PARENT);
}

void StyleBitmapButton(COCTRLPBitmapButton* button, UINT bitmapId, COLORREF transparent)
{
    if (!button)
        return;
    button->SetBitmap(bitmapId, transparent);
    button->centerContent = TRUE;
    Repaint(button);
}

// Passes FALSE for the anchor, so the background keeps the one it has after the copy instead of
// being tied to the parent.
void StyleBitmapButtonOnBackground(COCTRLPBitmapButton* button, UINT bitmapId, COLORREF transparent)
{
    if (!button)
        return;
    StyleBitmapButton(button, bitmapId, transparent);
    OCTRLPApplyProgramBackground(button, button->background, kDialogBackground, FALSE);
}

void StyleImageButton(COCTRLPButton* button, UINT bitmapId, COLORREF transparent)
{
    if (!button)
        return;
    button->centerContent = TRUE;
    OCTRLPApplyProgramBackground(button, button->background, kDialogBackground);
    button->SetBitmap(bitmapId, transparent);
}

void StyleFlatBitmapButton(COCTRLPButton* button, UINT bitmapId, COLORREF transparent)
{
    if (!button)
        return;
    // The caption can only be cleared once the window exists; for a button styled earlier, the
    // caption it is later created with stays.
    if (button->GetSafeHwnd())
        button->SetWindowText("");
    button->gap = 0;
    button->noFocusMark = TRUE;
    button->centerContent = TRUE;
    OCTRLPApplyProgramBackground(button, button->background, kDialogBackground);
    button->SetBitmap(bitmapId, transparent);
    button->SetHoverColor(0xFFFFFF);
}

void StyleHelpButton(COCTRLPButtonWithHelp* button, UINT bitmapId, COLORREF boxColor, LPCTSTR description,
                     BOOL useBackground, COLORREF transparent)
{
    if (!button)
        return;
    HelpButton(button, bitmapId, boxColor, description, useBackground, transparent);
    HelpColours(button);
}

// Differs from StyleHelpButton in its colours and in taking no transparent colour for the picture:
// OSP_NO_COLOR is passed instead.
void StyleHelpButtonGreenHover(COCTRLPButtonWithHelp* button, UINT bitmapId, COLORREF boxColor, LPCTSTR description,
                               BOOL useBackground)
{
    if (!button)
        return;
    HelpButton(button, bitmapId, boxColor, description, useBackground, OSP_NO_COLOR);
    button->SetGradientColors(0xE0E0E0, 0xC0C0C0, 0x00FF00, 0x007C00, 0xC0C0C0, 0x808080);
    button->SetTextColors(0x404040, 0x404040);
}

void StyleHelpButtonColors(COCTRLPButtonWithHelp* button)
{
    if (button)
        HelpColours(button);
}

void StyleTitleStatic(COCTRLPColorStatic* text, BOOL centre, BOOL verticalCentre, int anchor)
{
    if (!text)
        return;
    // The parent anchor is declined here because the caller's anchor is set in the next step,
    // which also happens when the background id was not found.
    OCTRLPApplyProgramBackground(text, text->background, kDialogBackground, FALSE);
    text->background.SetAnchor(anchor);
    StyleText(text, centre, verticalCentre, programTitleColor, TRUE);
}

void StyleLabelStatic(COCTRLPColorStatic* text, BOOL centre, BOOL verticalCentre)
{
    if (!text)
        return;
    OCTRLPApplyProgramBackground(text, text->background, kDialogBackground);
    StyleText(text, centre, verticalCentre, programTitleColor, FALSE);
}

// Sets text attributes only and leaves the background alone, as StyleNormalStatic does;
// StyleTitleStatic and StyleLabelStatic are the variants that also apply the dialog background.
void StyleBoldStatic(COCTRLPColorStatic* text, BOOL centre, BOOL verticalCentre)
{
    if (text)
        StyleText(text, centre, verticalCentre, programTitleColor, TRUE);
}

void StyleNormalStatic(COCTRLPColorStatic* text, BOOL centre, BOOL verticalCentre)
{
    if (text)
        StyleText(text, centre, verticalCentre, programTitleColor, FALSE);
}

void StyleStaticFontSizeNoBackground(COCTRLPColorStatic* text, COLORREF colour, BOOL verticalCentre)
{
    if (!text)
        return;
    // The size step writes weight 400 into the description, so it comes before StyleText, which
    // has the last word on the weight.
    SetStaticSize(text, 70);
    StyleText(text, FALSE, verticalCentre, colour, FALSE);
}

void StyleStaticFontSize(COCTRLPColorStatic* text, COLORREF colour, BOOL verticalCentre)
{
    if (!text)
        return;
    OCTRLPApplyProgramBackground(text, text->background, kDialogBackground);
    StyleStaticFontSizeNoBackground(text, colour, verticalCentre);
}

void StyleTitleStaticText(COCTRLPColorStatic* text, BOOL centre, BOOL verticalCentre, BOOL margins)
{
    if (!text)
        return;
    OCTRLPApplyProgramBackground(text, text->background, kTitleBand);
    PadLeftAligned(text, centre);
    text->fontDescription.lfHeight = 0;
    text->fontDescription.lfWidth = 120;
    StyleText(text, centre, verticalCentre, 0xFFFFFF, TRUE);
    // Margins are added only for text that is neither centred nor vertically centred; in the other
    // cases the argument has no effect.
    if (!centre && !verticalCentre && margins)
        text->SetMargins(10, 10, 10, 10);
}

void StyleLabelStaticText(COCTRLPColorStatic* text, BOOL centre, BOOL verticalCentre)
{
    if (!text)
        return;
    OCTRLPApplyProgramBackground(text, text->background, kTitleBand);
    PadLeftAligned(text, centre);
    StyleText(text, centre, verticalCentre, 0xFFFFFF, TRUE);
}

void StyleStaticBackgroundFromWindow(COCTRLPColorStatic* text, CWnd* window)
{
    if (!text)
        return;
    text->background.SetColorFromWindow(window);
    Repaint(text);
}

void StyleCheckBoxNoBackground(COCTRLPCheckBox* box)
{
    if (!box)
        return;
    box->SetImages(kCheckedImage, kUncheckedImage, kCheckBoxMask);
    box->textColor = 0;
    Repaint(box);
}

void StyleCheckBox(COCTRLPCheckBox* box)
{
    if (!box)
        return;
    OCTRLPApplyProgramBackground(box, box->background, kDialogBackground);
    StyleCheckBoxNoBackground(box);
}

void StyleColorTab(COCTRLPColorTab* tab)
{
    if (!tab)
        return;
    tab->SetBitmap(kColorTabPicture, 0xC0C0C0);
    OCTRLPApplyProgramBackground(tab, tab->background, kDialogBackground);
    tab->textColor = 0xFFFFFF;
    tab->RedrawNow();
    tab->frameColor = programTitleColor;
    tab->RedrawNow();
    tab->SetColorAndWeight(0xFFFFFF, TRUE);
}

void StyleGraphicButtonList(COCTRLPGraphicButtonListCtrl* list)
{
    if (!list)
        return;
    // Works on copies and hands them back through the setters, because those also drop the fonts
    // built from the old descriptions.
    LOGFONT caption = list->captionFontDescription, secondLine = list->secondLineFontDescription;
    // The name is shorter than the field, so strncpy fills the rest with zeros up to the last
    // byte, which it doesn't touch. The name is therefore terminated.
    std::strncpy(caption.lfFaceName, "MS Shell Dlg", sizeof(caption.lfFaceName) - 1);
    std::strncpy(secondLine.lfFaceName, "MS Shell Dlg", sizeof(secondLine.lfFaceName) - 1);
    list->SetCaptionFont(caption);
    list->SetSecondLineFont(secondLine);
    // The list compares this counter with the one of its last layout, so raising it makes the next
    // paint measure the entries again.
    ++list->layoutCounter;
    list->imageAlignment = 1;  // centred
    list->Redraw();
    list->buttonWidth = 460;
    list->Redraw();
    OCTRLPApplyProgramBackground(list, list->background, kDialogBackground, FALSE);
}

void StyleInformationBox(COCTRLPInformationBox* box)
{
    if (!box)
        return;
    box->background.SetGradient(0xB65D00, 0xB65D00, 3);
    box->SetColors(0xFFFFFF, 0xFFFFFF, 0xC0C0C0);
}

void StyleOnScreenKeyboard(COCTRLPOnScreenKeyboard* keyboard, int displayBits)
{
    if (!keyboard)
        return;
    OCTRLPApplyProgramBackground(keyboard, keyboard->background, kDialogBackground);
    // At 8 bits or fewer the display has at most 256 colours, and the key faces get plain greys.
    // On deeper displays both face colours stay as the keyboard has them.
    if (displayBits <= 8) {
        keyboard->keyFace = 0xC0C0C0;
        keyboard->specialFace = 0x808080;
    }
    keyboard->keyText = programTitleColor;
    keyboard->specialText = programTitleColor;
    KeyboardOptions(keyboard);
}

void StyleOnScreenKeyboard(COCTRLPOnScreenKeyboard* keyboard)
{
    // A memory DC made from null matches the screen. Depth is bits per pixel times planes: 32 by 1
    // gives 32, while 1 by 4 gives 4 and selects the greys.
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    StyleOnScreenKeyboard(keyboard, screen.GetDeviceCaps(BITSPIXEL) * screen.GetDeviceCaps(PLANES));
}

void StyleOnScreenKeyboardOptions(COCTRLPOnScreenKeyboard* keyboard)
{
    if (keyboard)
        KeyboardOptions(keyboard);
}

void MarkRequiredStatic(COCTRLPColorStatic* text)
{
    if (!text)
        return;
    CString current;
    text->GetText(current);
    // The star is appended without looking at the text, so call this once per text; a second call
    // would give two stars.
    text->SetTextNow(current + "*");
}

void MarkRequiredCheckBox(COCTRLPCheckBox* box)
{
    // The caption is read from and written to the window itself, so this has to run after the
    // check box was created.
    if (!box || !box->GetSafeHwnd())
        return;
    CString current;
    box->GetWindowText(current);
    box->SetWindowText(current + "*");
    box->textColor = 0x800000;
    Repaint(box);
}

// Works through the window text, so it fits any kind of dialog item, and leaves the item's colour
// alone. An unknown id is ignored.
void MarkRequiredDlgItem(CWnd* window, UINT itemId)
{
    CWnd* item = window && window->GetSafeHwnd() ? window->GetDlgItem(static_cast<int>(itemId)) : nullptr;
    if (!item)
        return;
    CString current;
    item->GetWindowText(current);
    item->SetWindowText(current + "*");
}
