// Mirrors and quarter turns into a new image of the source's depth, palette
// and name; null on failure or Esc.
#pragma once

#include "utility/status_model.h"

class COIPImage;

COIPImage* OIPFlipHorizontal(const COIPImage* image, OSPPositionCallback progress);
COIPImage* OIPFlipVertical(const COIPImage* image, OSPPositionCallback progress);
// Clockwise: the top-left corner goes to the top-right.
COIPImage* OIPRotate90(const COIPImage* image, OSPPositionCallback progress);
COIPImage* OIPRotate180(const COIPImage* image, OSPPositionCallback progress);
// The top-left corner goes to the bottom-left.
COIPImage* OIPRotate90CounterClockwise(const COIPImage* image, OSPPositionCallback progress);
