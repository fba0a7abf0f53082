// The charm bar, the window procedure of the class "KoCharmBar": a plain
// record in the window's extra bytes (no window object), painted with
// QPainter on the window's widget.
#pragma once

#include "platform/win_messages.h"

namespace Vu {

LRESULT CharmBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace Vu
