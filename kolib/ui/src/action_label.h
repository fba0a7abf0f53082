// The action label, the window procedure of the class "KoActionLabel"
// (Ko/Controls.h): a Ko::WindowHandle painted with QPainter on the window's
// widget; its drop-down menu is a Qt menu of its own.
#pragma once

#include "platform/win_messages.h"

namespace Vu {

LRESULT ActionLabelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace Vu
