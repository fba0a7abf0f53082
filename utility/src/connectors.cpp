#include "utility/connectors.h"

#include <cmath>

int OSPPointSideOfRect(const POINT& point, const RECT& rect)
{
    if (point.x < rect.left)
        return 3;
    if (point.x > rect.right)
        return 4;
    if (point.y < rect.top)
        return 1;
    if (point.y > rect.bottom)
        return 2;
    return 0;
}

POINT OSPConnectorAnchor(const RECT& r1, const RECT& r2)
{
    const LONG l1 = r1.left, t1 = r1.top, rt1 = r1.right, b1 = r1.bottom;
    const LONG l2 = r2.left, t2 = r2.top, rt2 = r2.right, b2 = r2.bottom;
    const bool overlapX = l2 < rt1 && l1 < rt2;
    if (t1 >= b2 && (l1 >= rt2 || l2 >= rt1))
        return l1 >= rt2 ? POINT{l1, t1} : POINT{rt1, t1};
    if (t2 < b1 || overlapX) {
        const LONG mx = (l2 + rt2) / 2;
        const LONG my1 = (t1 + b1) / 2;
        if (mx < l1)
            return {l1, my1};
        if (mx > rt1)
            return {rt1, my1};
        const LONG my2 = (t2 + b2) / 2;
        return {(l1 + rt1) / 2, my2 < t1 ? t1 : (my2 > b1 ? b1 : my1)};
    }
    return l2 >= rt1 ? POINT{rt1, b1} : POINT{l1, b1};
}

BOOL OSPConnectorPoints(const POINT& point, const RECT& rect, POINT& centre, POINT* end1, POINT* end2, BOOL away,
                        int width, int gap)
{
    const int side = OSPPointSideOfRect(point, rect);
    if (side == 0)
        return FALSE;
    const LONG half = static_cast<LONG>(std::trunc(width * 0.5 + 0.5));
    const LONG d = away ? gap + half : gap;
    const LONG cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    POINT c{}, e1{}, e2{};
    switch (side) {
    case 1:
        c = {cx, rect.top - d}, e1 = {rect.left + half, rect.top - d}, e2 = {rect.right - half, rect.top - d};
        break;
    case 2:
        c = {cx, rect.bottom + d}, e1 = {rect.left + half, rect.bottom + d}, e2 = {rect.right - half, rect.bottom + d};
        break;
    case 3:
        c = {rect.left - d, cy}, e1 = {rect.left - d, rect.top + half}, e2 = {rect.left - d, rect.bottom - half};
        break;
    default:
        c = {rect.right + d, cy}, e1 = {rect.right + d, rect.top + half}, e2 = {rect.right + d, rect.bottom - half};
        break;
    }
    centre = c;
    if (end1 != nullptr)
        *end1 = e1;
    if (end2 != nullptr)
        *end2 = e2;
    return TRUE;
}
