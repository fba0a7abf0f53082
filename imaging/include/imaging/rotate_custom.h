// Turning by any angle, and the negative of an image.
#pragma once

#include "platform/afx.h"
#include "utility/status_model.h"

class COIPImage;

// background −1 for none. 8- and 24-bit pictures turn counter-clockwise on
// screen for a positive angle (clockwise with the flag); 1-bit pictures,
// whose rows are counted from the top, turn the other way.
COIPImage* OIPRotateCustom(const COIPImage* image, double angle, bool clockwise, bool enlarge, bool interpolate,
                           COLORREF background, bool trim, OSPPositionCallback progress);
COIPImage* OIPInvert(const COIPImage* image, OSPPositionCallback progress);
// Every byte of every row, padding included, complemented.
BOOL OIPInvert1BitInPlace(COIPImage* image, OSPPositionCallback progress);
// The palette's colours complemented; the pixels stay.
BOOL OIPInvertPaletteInPlace(COIPImage* image, OSPPositionCallback progress);
