// What the two designer programs' dialogs share: placing controls in dialog
// units and again on every resize, opening maximised where no window manager
// maximises, the vertical button bar's entries in the designers' colours,
// and what their lists' notifications mean.
#pragma once

#include <functional>

#include "controls/button_with_help.h"
#include "controls/dialog_units.h"
#include "controls/graphic_button_list.h"
#include "platform/afx.h"
#include "platform/ui/dialog.h"
#include "utility_ui/background.h"

namespace qm::controls {

// The designers' colours: navy titles and second lines, blue captions, on
// the light grey the pictures' transparent parts show.
inline constexpr COLORREF kDesignerNavy = RGB(0, 0, 128);
inline constexpr COLORREF kDesignerBlue = RGB(0, 0, 255);
inline constexpr COLORREF kDesignerGrey = RGB(192, 192, 192);

// Makes the client area width x height dialog units.
void SizeClientInUnits(CDialog& dialog, int width, int height);

// Where `control` stands in `parent`'s client area.
CRect ChildRect(CWnd& parent, CWnd& control);
// Moves and sizes `control` to `rect` (its parent's client coordinates),
// keeping its place in the z-order.
void PlaceChild(CWnd& control, const CRect& rect);
// Keeps OK and Cancel in the bottom right corner of a client area of cx x cy,
// Cancel last, `margin` from the edges and from each other. Returns where OK
// now stands, for what sits above the pair.
CRect PlaceOkCancel(CWnd& parent, CWnd& ok, CWnd& cancel, int cx, int cy, int margin);

// A designer's list tells of a click or a changed item (the selection may
// have changed) and of a double click (open the entry). TRUE, having called
// the matching one, where the notification in `lParam` is one of those from
// the list `listId`.
BOOL HandleDesignerListNotify(LPARAM lParam, UINT listId, const std::function<void()>& selectionChanged,
                              const std::function<void()>& open);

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
