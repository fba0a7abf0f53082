// Small copies that fit a square, for previews and thumbnails.
#pragma once

#include <cstdint>

#include "utility/status_model.h"

class COIPImage;

// A 24-bit copy shrunk by a smooth stretch; safe on loader threads (only
// Qt images, no pixmaps or widgets). Side 0, or an image that fits, gives a
// full copy. The third argument some callers pass is not used.
COIPImage* OIPCreateReducedCopy(const COIPImage* source, uint32_t side, int unused = 0);
// The image library's resize, keeping the source's kind.
COIPImage* OIPShrinkToSize(const COIPImage* source, uint32_t side, OSPPositionCallback progress);
