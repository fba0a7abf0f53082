// Where a tool tip of a given size goes next to the control it explains.
#pragma once

#include "platform/geometry.h"

// The first of these places that fits the monitor rectangle: below the anchor
// (skipped when `aboveFirst`), above it, below it, to its right, to its left,
// and otherwise above it. Below and above start at x, right and left at y;
// each keeps 2 pixels from the anchor. Not yet fitted to the screen.
CRect OSPChooseToolTipRect(const CRect& anchor, const CRect& monitor, int width, int height, bool aboveFirst,
                           int x, int y);
