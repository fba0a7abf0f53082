/*
 * Owns an optional display image and an optional 16-bit image, deriving the first from the second
 * when it is absent.
 */
#include "imaging/image_pair.h"

#include "imaging/palettes.h"

void COIPImagePair::Reset()
{
    delete image;
    delete image16;
    image = nullptr;
    image16 = nullptr;
}

// The caller owns the result, which is always a new object or null.
COIPImage* COIPImagePair::MakeDisplayImage() const
{
    if (image)
        return image->Clone(TRUE);
    if (image16)
        return OIPConvert16BitTo8BitGray(image16, 0, 0, true, 0, 0, 0.0, 0, nullptr);
    return nullptr;
}

bool COIPImagePair::EnsureImage()
{
    if (image)
        return true;
    if (!image16)
        return false;
    image = MakeDisplayImage();
    return image != nullptr;
}

unsigned COIPImagePair::GetMaxValue() const
{
    if (image16) {
        const DWORD bits = image16->GetBitsStored();
        // For example, 12 stored bits give 4095. Shifting a 32-bit value by 32 or more is
        // undefined, hence the separate case.
        return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    }
    return image ? 255u : 0u;
}
