// Vu::Effects::CornerCut: the mask of cut corners. Prepare finds (or takes)
// each corner's cut, records its pixels in the mask and fills the cut from
// the diagonal just outside it; Apply writes the recorded pixels back.
#pragma once

#include "koeffects/bitmap_mask.h"

namespace Vu::Effects {

class CornerCut final : public BitmapMask {
public:
    CornerCut();
    void BuildPlane(ko::pixel_buffer& pixels) override;
    Ko::Handle<Ko::IBitmapMask> CreateCopy() override;
};

}  // namespace Vu::Effects
