// What the two designer programs' dialogs share: placing controls in dialog
// units, opening maximised where no window manager maximises, and the
// vertical button bar's entries in the designers' colours.
#pragma once

#include "controls/button_with_help.h"
#include "controls/graphic_button_list.h"
#include "platform/afx.h"
#include "platform/ui/dialog.h"
#include "utility/background.h"

namespace qm::controls {

// The designers' colours: navy titles and second lines, blue captions, on
// the light grey the pictures' transparent parts show.
inline constexpr COLORREF kDesignerNavy = RGB(0, 0, 128);
inline constexpr COLORREF kDesignerBlue = RGB(0, 0, 255);
inline constexpr COLORREF kDesignerGrey = RGB(192, 192, 192);

// A rectangle given in dialog units (x, y, width, height), in pixels.
CRect DialogUnits(const CDialog& dialog, int left, int top, int width, int height);
// Makes the client area width x height dialog units.
void SizeClientInUnits(CDialog& dialog, int width, int height);

// Opens the dialog maximised: it fills the work area even where no window
// manager maximises windows.
void ShowMaximised(CDialog& dialog);

// A button of a designer's button bar: the caption (blue) over the tool tip
// as its second line (navy), both translated, the picture's grey transparent.
void AddDesignerButton(COCTRLPGraphicButtonListCtrl& list, UINT id, UINT bitmap, const char* caption,
                       const char* tip, BOOL enabled);

// The command buttons of the designers' dialogs look alike: a picture on
// the grey box of 40 x 40 and a help text.
void SetUpDesignerButton(COCTRLPButtonWithHelp& button, UINT bitmap, const char* help);

// The program background (the background set's default entry) over a
// control's own.
void TakeProgramBackground(COSPBackground& background);

}  // namespace qm::controls
