// Canalite's endodontic enhancement: a fixed run of image-library
// operations (contrast stretch, sharpening by image size, gamma,
// despeckling of full images, levels), for 8-bit and 16-bit pictures.
#pragma once

#include <cstdint>

#include "platform/global_memory.h"
#include "utility/status_model.h"

class COIPImage;
class COIPImage16Bit;

namespace canalite {

// The sharpening kernel's size for a full image of this size.
uint32_t KernelSize(uint32_t width, uint32_t height);

// The levels of the 16-bit pipeline for this many significant bits.
struct Levels16 {
    uint32_t middle;
    uint32_t white;
};
Levels16 LevelsFor(uint32_t bitsStored);

// New pictures owned by the caller; a step that fails is skipped, so only a
// missing input gives null. The 8-bit pipeline turns 24-bit pictures grey.
COIPImage* Enhance8(const COIPImage* input, bool stamp, OSPPositionCallback progress);
COIPImage16Bit* Enhance16(const COIPImage16Bit* input, bool stamp, OSPPositionCallback progress);

// The packed DIB is only read; the answer is a new block for the caller.
HGLOBAL ApplyCanalite(HGLOBAL dib, bool stamp, OSPPositionCallback progress);

}  // namespace canalite
