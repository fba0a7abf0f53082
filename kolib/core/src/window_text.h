// The text of a window. A window handle of this library is the address of a
// Qt GUI window of the process.
#pragma once

#include <string>

#include "Ko/Variant.h"

class QWindow;

namespace Vu {

HWND HandleOfWindow(QWindow* window) noexcept;

// The window's text (its title) as UTF-16; empty for a window without text
// and for a handle that names no window of the process.
std::u16string GetWindowText(HWND window);

}  // namespace Vu
