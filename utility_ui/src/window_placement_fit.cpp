#include "utility_ui/window_placement_fit.h"

#include <algorithm>

namespace {

void MoveInsideAndClip(CRect& rect, const RECT& area)
{
    if (rect.right > area.right)
        rect.OffsetRect(area.right - rect.right, 0);
    if (rect.bottom > area.bottom)
        rect.OffsetRect(0, area.bottom - rect.bottom);
    if (rect.left < area.left)
        rect.OffsetRect(area.left - rect.left, 0);
    if (rect.top < area.top)
        rect.OffsetRect(0, area.top - rect.top);
    rect.right = std::min(rect.right, area.right);
    rect.bottom = std::min(rect.bottom, area.bottom);
}

}  // namespace

void OSPFitRectToArea(RECT& rect, const SIZE* minimum, const RECT& area)
{
    CRect fitted(rect);
    MoveInsideAndClip(fitted, area);
    if (minimum != nullptr && (fitted.Width() < minimum->cx || fitted.Height() < minimum->cy)) {
        if (fitted.Width() < minimum->cx)
            fitted.right = fitted.left + minimum->cx;
        if (fitted.Height() < minimum->cy)
            fitted.bottom = fitted.top + minimum->cy;
        MoveInsideAndClip(fitted, area);
    }
    rect = fitted;
}

void OSPClipRectToArea(RECT& rect, const RECT& area)
{
    rect.left = std::max(rect.left, area.left);
    rect.top = std::max(rect.top, area.top);
    rect.right = std::min(rect.right, area.right);
    rect.bottom = std::min(rect.bottom, area.bottom);
}
