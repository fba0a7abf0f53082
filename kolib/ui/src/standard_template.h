// The template most library dialogs start from: a top-level frame with OK
// and Cancel, or, as a child, the caller's style and no buttons.
#pragma once

#include "Ko/Window.h"

namespace Vu::Dialogs {

// Font: the owner's WM_GETFONT answer (none without an owner, the system's
// message font then). Child (WS_CHILD in style): style | DS_SETFONT,
// WS_EX_CONTROLPARENT, no controls. Otherwise WS_OVERLAPPEDWINDOW |
// WS_CLIPCHILDREN | DS_SETFONT and two buttons of size 0 for the layout to
// place, "OK" (IDOK) then "Cancel" (IDCANCEL). 300 x 200 dialog units.
void CreateStandardTemplate(Ko::DialogTemplate& out, const char16_t* title, DWORD style, HWND owner);

}  // namespace Vu::Dialogs
