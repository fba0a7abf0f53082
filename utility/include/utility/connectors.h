// Connectors from a text box to the side of an image tile: a bar along the
// side that faces the box and a line from the box to the bar's middle.
// Rectangles are left, top, right, bottom.
#pragma once

#include "platform/afx.h"

// 3 left of, 4 right of, 1 above, 2 below (tested in that order), 0 inside
// or on the edge.
int OSPPointSideOfRect(const POINT& point, const RECT& rect);
// Where a connector from R1 (the source) to R2 (the target) starts on R1.
POINT OSPConnectorAnchor(const RECT& r1, const RECT& r2);
// FALSE when the point is inside the rectangle. Else C, the bar's middle,
// and E1, E2, its ends, inset by half the width w and moved out by the gap h
// (by h + half the width with away set, so the bar lies outside). E1 and E2
// may be null.
BOOL OSPConnectorPoints(const POINT& point, const RECT& rect, POINT& centre, POINT* end1, POINT* end2, BOOL away,
                        int width, int gap);
