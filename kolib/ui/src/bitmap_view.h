// The bitmap view, the window procedure of the class "KoBitmapView"
// (Ko/Controls.h): a Ko::WindowHandle that draws into a premultiplied
// QImage of its client size (its render target) and shows that on the
// window's widget.
#pragma once

#include "platform/win_messages.h"

namespace Vu {

LRESULT BitmapViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Makes the view's next paint end as a lost device does: every picture,
// brush and the target go, and the next paint makes them again. For tests.
void LoseBitmapViewDevice(HWND window);

}  // namespace Vu
