// The program's one look: each dialog hands its controls, right after
// OnInitDialog, to these functions, which give them the program's
// backgrounds (entries of the background set: 3 the dialog background, 2
// the band in the title colour), the title colour programTitleColor, the
// blue help buttons and the program's check images. Also the interface font
// and the asterisks that mark required fields. Each function takes a
// control that already has its window; a null control is ignored.
#pragma once

#include "platform/afx.h"
#include "platform/ui/gdi.h"

class CWnd;
class COSPBackground;
class COCTRLPBitmapButton;
class COCTRLPButton;
class COCTRLPButtonWithHelp;
class COCTRLPCheckBox;
class COCTRLPColorStatic;
class COCTRLPColorTab;
class COCTRLPGraphicButtonListCtrl;
class COCTRLPInformationBox;
class COCTRLPOnScreenKeyboard;

// Copies the set's entry (id, 0) into the descriptor (nothing when the set
// has none), anchors its tiles to the window's parent when asked and
// repaints the window with erase.
void OCTRLPApplyProgramBackground(CWnd* window, COSPBackground& background, int id, BOOL anchorToParent = TRUE);

// Buttons.
void StyleBitmapButton(COCTRLPBitmapButton* button, UINT bitmapId, COLORREF transparent);
void StyleBitmapButtonOnBackground(COCTRLPBitmapButton* button, UINT bitmapId, COLORREF transparent);
void StyleImageButton(COCTRLPButton* button, UINT bitmapId, COLORREF transparent);
void StyleFlatBitmapButton(COCTRLPButton* button, UINT bitmapId, COLORREF transparent);
void StyleHelpButton(COCTRLPButtonWithHelp* button, UINT bitmapId, COLORREF boxColor, LPCTSTR description,
                     BOOL useBackground, COLORREF transparent);
void StyleHelpButtonGreenHover(COCTRLPButtonWithHelp* button, UINT bitmapId, COLORREF boxColor, LPCTSTR description,
                               BOOL useBackground);
void StyleHelpButtonColors(COCTRLPButtonWithHelp* button);

// Texts.
void StyleTitleStatic(COCTRLPColorStatic* text, BOOL centre, BOOL verticalCentre, int anchor);
void StyleLabelStatic(COCTRLPColorStatic* text, BOOL centre, BOOL verticalCentre);
void StyleBoldStatic(COCTRLPColorStatic* text, BOOL centre, BOOL verticalCentre);
void StyleNormalStatic(COCTRLPColorStatic* text, BOOL centre, BOOL verticalCentre);
void StyleStaticFontSize(COCTRLPColorStatic* text, COLORREF colour, BOOL verticalCentre);
void StyleStaticFontSizeNoBackground(COCTRLPColorStatic* text, COLORREF colour, BOOL verticalCentre);
// White bold text on the band; left-aligned text gets one blank in front.
void StyleTitleStaticText(COCTRLPColorStatic* text, BOOL centre, BOOL verticalCentre, BOOL margins);
void StyleLabelStaticText(COCTRLPColorStatic* text, BOOL centre, BOOL verticalCentre);
void StyleStaticBackgroundFromWindow(COCTRLPColorStatic* text, CWnd* window);

// Other controls.
void StyleCheckBox(COCTRLPCheckBox* box);
void StyleCheckBoxNoBackground(COCTRLPCheckBox* box);
void StyleColorTab(COCTRLPColorTab* tab);
void StyleGraphicButtonList(COCTRLPGraphicButtonListCtrl* list);
void StyleInformationBox(COCTRLPInformationBox* box);
void StyleOnScreenKeyboard(COCTRLPOnScreenKeyboard* keyboard);
// The same for a display of that many bits per pixel (times planes).
void StyleOnScreenKeyboard(COCTRLPOnScreenKeyboard* keyboard, int displayBits);
void StyleOnScreenKeyboardOptions(COCTRLPOnScreenKeyboard* keyboard);

// The interface font of interfaceFontSize on the window (nothing while the
// size is 0). One font object per size is kept for the life of the
// program, so windows styled at an earlier size keep a valid font.
void ApplyInterfaceFont(CWnd* window);
// A list control of a page in the configured list font; with none
// configured, in its parent's font again (a size chosen earlier is undone).
void ApplyListControlFont(CWnd* list);
// The interface font's description for the display: "MS Shell Dlg" of
// interfaceFontSize, or 10 points when it is 0.
void GetInterfaceLogFont(LOGFONT& font);
// The font ApplyInterfaceFont sets for a size (tenths of a point); null for 0.
CFont* OCTRLPInterfaceFontOfSize(int size);

// Required fields: an asterisk after the text.
void MarkRequiredStatic(COCTRLPColorStatic* text);
void MarkRequiredCheckBox(COCTRLPCheckBox* box);
void MarkRequiredDlgItem(CWnd* window, UINT itemId);
