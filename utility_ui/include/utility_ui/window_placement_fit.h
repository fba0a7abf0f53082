// Rectangle arithmetic of the window placement functions: keeping a
// rectangle inside an area of the screen.
#pragma once

#include "platform/geometry.h"

// Moves the rectangle back into the area where it sticks out (right, bottom,
// left, top in that order), then clips its right and bottom to the area's.
// With a minimum size a smaller rectangle is first enlarged to it and the
// moving and clipping run once more.
void OSPFitRectToArea(RECT& rect, const SIZE* minimum, const RECT& area);

// Intersects the rectangle with the area: left and top raised, right and
// bottom lowered to the area's.
void OSPClipRectToArea(RECT& rect, const RECT& area);
