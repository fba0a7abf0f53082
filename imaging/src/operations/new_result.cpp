/*
 * Builds a blank image after the source's pattern, step by step, and hands the caller either a
 * finished image to own or null.
 */
#include "operations/new_result.h"

#include <memory>
#include <new>

namespace oip_detail {

COIPImage* NewResultLike(const COIPImage& source, DWORD width, DWORD height, LONG xResolution, LONG yResolution,
                         bool white)
{
    // A failed allocation gives the null tested next instead of throwing; on later failures the
    // smart pointer deletes the half-made image.
    std::unique_ptr<COIPImage> result(new (std::nothrow) COIPImage);
    if (!result)
        return nullptr;
    result->SetName(source.GetName());
    if (source.GetBitsPerPixel() < 24) {
        RGBQUAD* palette = source.CopyPalette();
        if (palette == nullptr)
            return nullptr;
        result->SetPalette(source.GetPaletteCount(), palette);
    }
    const BOOL created =
        white ? result->Create(source.GetName(), width, height, xResolution, yResolution, source.GetBitsPerPixel())
              : result->CreateUnfilled(source.GetName(), width, height, xResolution, yResolution,
                                       source.GetBitsPerPixel());
    if (!created)
        return nullptr;
    return result.release();
}

}  // namespace oip_detail
