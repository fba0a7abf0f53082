// An image travelling with its 16-bit grey form, as the source or the result
// of an operation. The pair owns both; either, both or neither may be set,
// and when both are, image is the displayable 8-bit form of image16.
#pragma once

#include "imaging/image.h"
#include "imaging/image16.h"

struct COIPImagePair {
    COIPImagePair() = default;
    ~COIPImagePair() { Reset(); }
    COIPImagePair(const COIPImagePair&) = delete;
    COIPImagePair& operator=(const COIPImagePair&) = delete;

    // Deletes both images.
    void Reset();
    bool IsEmpty() const { return image == nullptr && image16 == nullptr; }
    // A new image the caller owns: a copy of image, else image16 in 8-bit
    // grey with the default conversion; null for an empty pair.
    COIPImage* MakeDisplayImage() const;
    // Makes the 8-bit form of a pair that holds only image16 (image16 stays);
    // false for an empty pair or when the conversion fails.
    bool EnsureImage();
    // The largest sample value: from image16's bits stored, else 255; 0 when empty.
    unsigned GetMaxValue() const;

    COIPImage* image = nullptr;
    COIPImage16Bit* image16 = nullptr;
};
