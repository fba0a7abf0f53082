#include "utility/real_geometry.h"

#include <algorithm>
#include <cmath>

BOOL COSPRealRect::Union(const COSPRealRect& a, const COSPRealRect& b)
{
    COSPRealRect joined(std::min(a.left, b.left), std::max(a.right, b.right), std::min(a.top, b.top),
                        std::max(a.bottom, b.bottom));
    *this = joined;
    return IsEmpty() ? FALSE : TRUE;
}

BOOL COSPRealRect::Intersect(const COSPRealRect& a, const COSPRealRect& b)
{
    COSPRealRect overlap(std::max(a.left, b.left), std::min(a.right, b.right), std::max(a.top, b.top),
                         std::min(a.bottom, b.bottom));
    if (overlap.left > overlap.right || overlap.top > overlap.bottom) {
        *this = COSPRealRect();
        return FALSE;
    }
    *this = overlap;
    return IsEmpty() ? FALSE : TRUE;
}

double OSPRectCenterDistance(const RECT& r1, const RECT& r2)
{
    const COSPRealPoint c1 = COSPRealRect(r1).GetCenter();
    const COSPRealPoint c2 = COSPRealRect(r2).GetCenter();
    return std::hypot(c1.x - c2.x, c1.y - c2.y);
}
