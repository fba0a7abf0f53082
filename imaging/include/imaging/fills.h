// Filling a whole image with one colour.
#pragma once

#include "platform/win_types.h"

class COIPImage;

// The colour as an RGBQUAD value (blue in the lowest byte). 8-bit images take
// the nearest palette index (0 without palette); 1-bit images are left alone.
void OIPFillImage(COIPImage* image, DWORD colour);
void OIPFillImageColorref(COIPImage* image, COLORREF colour);
