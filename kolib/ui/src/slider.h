// The slider, the window procedure of the class "KoSlider" (Ko/Controls.h):
// a Ko::WindowHandle over three child windows of the UI layer (a static
// caption, a trackbar and an edit box).
#pragma once

#include "platform/win_messages.h"

namespace Vu {

LRESULT SliderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace Vu
