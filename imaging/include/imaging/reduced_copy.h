// Small copies that fit a square, for previews and thumbnails.
#pragma once

#include <cstdint>

#include "platform/afx.h"

#include "utility/status_model.h"

class COIPImage;

// A 24-bit copy shrunk by a smooth stretch; safe on loader threads (only
// Qt images, no pixmaps or widgets). Side 0, or an image that fits, gives a
// full copy. The third argument some callers pass is not used.
COIPImage* OIPCreateReducedCopy(const COIPImage* source, uint32_t side, int unused = 0);
// The same for a file decoded smaller than the size it records: the copy
// has the size the whole picture's copy would have.
COIPImage* OIPCreateReducedCopyOfFile(const COIPImage* decoded, DWORD fileWidth, DWORD fileHeight, uint32_t side);
// The image library's resize, keeping the source's kind.
COIPImage* OIPShrinkToSize(const COIPImage* source, uint32_t side, OSPPositionCallback progress);
