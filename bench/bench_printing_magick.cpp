#include "bench_printing_magick.h"

#include <wand/MagickWand.h>

#include <cstdlib>

namespace bench_magick {

void Start()
{
    MagickWandGenesis();
    // Our printing runs on one thread too.
    SetMagickResourceLimit(ThreadResource, 1);
}

Images::Images(size_t width, size_t height, std::ptrdiff_t stride, const std::vector<const unsigned char*>& firstRows)
    : m_wand(NewMagickWand())
{
    std::vector<unsigned char> pixels(width * height * 3);
    for (const unsigned char* first : firstRows) {
        for (size_t y = 0; y < height; ++y) {
            const unsigned char* row = first + static_cast<std::ptrdiff_t>(y) * stride;
            std::copy(row, row + width * 3, pixels.data() + y * width * 3);
        }
        MagickWand* one = NewMagickWand();
        if (MagickConstituteImage(one, width, height, "BGR", CharPixel, pixels.data()) == MagickFalse)
            std::abort();
        MagickAddImage(static_cast<MagickWand*>(m_wand), one);
        DestroyMagickWand(one);
    }
}

Images::~Images()
{
    DestroyMagickWand(static_cast<MagickWand*>(m_wand));
    MagickWandTerminus();
}

void Images::Montage(const char* tiles, const char* thumbnail, const std::string& path)
{
    DrawingWand* drawing = NewDrawingWand();
    MagickWand* montage =
        MagickMontageImage(static_cast<MagickWand*>(m_wand), drawing, tiles, thumbnail, ConcatenateMode, "0x0+0+0");
    DestroyDrawingWand(drawing);
    if (montage == nullptr)
        std::abort();
    MagickSetImageResolution(montage, 300, 300);
    if (MagickWriteImages(montage, path.c_str(), MagickTrue) == MagickFalse)
        std::abort();
    DestroyMagickWand(montage);
}

}  // namespace bench_magick
