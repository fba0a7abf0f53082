// The text of a window. A window handle means the same in the whole process:
// a number from the UI layer's window table, read here through the resolver
// the UI layer stores in the application (platform/window_resolver.h); this
// library does not link the UI layer.
#pragma once

#include <string>

#include "Ko/Variant.h"

namespace Vu {

// The window's text as UTF-16; empty for a window without text and for a
// handle that names no window (a stale handle, or no UI layer in the
// process).
std::u16string GetWindowText(HWND window);

}  // namespace Vu
