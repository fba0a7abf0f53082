// Placing a dialog's children by their edges, as the print dialogs lay
// themselves out again on every resize.
#pragma once

#include <algorithm>

#include "platform/ui/wnd.h"

namespace qm::printing {

// An inverted rectangle collapses to no size instead of a negative one.
inline void Place(CWnd& child, int left, int top, int right, int bottom)
{
    child.MoveWindow(left, top, std::max(0, right - left), std::max(0, bottom - top), TRUE);
}

inline CSize SizeOf(CWnd& child)
{
    CRect rect;
    child.GetWindowRect(&rect);
    return rect.Size();
}

}  // namespace qm::printing
