/*
 * Feeds raw blue-green-red rows to ImageMagick and writes montages of them to a file, either as
 * one sheet or as a series of pages. Both entry points turn each image into a wand, gather the
 * wands, run the montage and write the result. Adding a wand to another clones its images, so each
 * temporary wand is destroyed right after it is added. A failure to build an image, make a montage
 * or write the file aborts the run, so no time is reported for incomplete work.
 */
#include "bench_printing_magick.h"

#include <wand/MagickWand.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bench_magick {

namespace {

MagickWand* Constitute(const Images& images, size_t index)
{
    std::vector<unsigned char> pixels(images.width * images.height * 3);
    for (size_t y = 0; y < images.height; ++y) {
        // The cast keeps the product signed: with a stride of -6000, row 2 starts 12000 bytes
        // before the first row, where unsigned arithmetic would wrap.
        const unsigned char* row = images.firstRows[index] + static_cast<std::ptrdiff_t>(y) * images.stride;
        std::copy(row, row + images.width * 3, pixels.data() + y * images.width * 3);
    }
    ExceptionInfo* exception = AcquireExceptionInfo();
    Image* image = ConstituteImage(images.width, images.height, "BGR", CharPixel, pixels.data(), exception);
    DestroyExceptionInfo(exception);
    if (image == nullptr)
        std::abort();
    // The wand takes its own clone, so the image is destroyed here and the caller owns only the
    // wand.
    MagickWand* wand = NewMagickWandFromImage(image);
    DestroyImage(image);
    return wand;
}

MagickWand* Montage(MagickWand* tiles, const char* geometry, const char* thumbnail)
{
    DrawingWand* drawing = NewDrawingWand();
    MagickWand* montage = MagickMontageImage(tiles, drawing, geometry, thumbnail, ConcatenateMode, "0x0+0+0");
    DestroyDrawingWand(drawing);
    if (montage == nullptr)
        std::abort();
    return montage;
}

void Write(MagickWand* pages, const std::string& path)
{
    MagickSetImageResolution(pages, 300, 300);
    // MagickTrue joins all the wand's images into the one file.
    if (MagickWriteImages(pages, path.c_str(), MagickTrue) == MagickFalse)
        std::abort();
}

}  // namespace

void Start()
{
    MagickWandGenesis();
    // Our printing runs on one thread too.
    SetMagickResourceLimit(ThreadResource, 1);
}

void Stop() { MagickWandTerminus(); }

void ContactSheet(const Images& images, const char* tiles, const char* thumbnail, const std::string& path)
{
    unsigned long width = 0, height = 0;
    // Only the size is read and the border offsets are ignored: "300x225+4+4" gives 300 and 225.
    if (std::sscanf(thumbnail, "%lux%lu", &width, &height) != 2)
        std::abort();
    MagickWand* all = NewMagickWand();
    for (size_t i = 0; i < images.firstRows.size(); ++i) {
        // The smaller ratio keeps the whole image inside the tile: 2000 by 1500 into 300 by 225
        // gives 0.15 on both axes.
        MagickWand* one = Constitute(images, i);
        // What montage does to each tile, done as the image comes in.
        const double scale = std::min(double(width) / images.width, double(height) / images.height);
        MagickThumbnailImage(one, static_cast<size_t>(images.width * scale), static_cast<size_t>(images.height * scale));
        MagickAddImage(all, one);
        DestroyMagickWand(one);
    }
    MagickWand* montage = Montage(all, tiles, thumbnail);
    Write(montage, path);
    DestroyMagickWand(montage);
    DestroyMagickWand(all);
}

void Pages(const Images& images, size_t perPage, const char* tiles, const char* thumbnail, const std::string& path)
{
    MagickWand* pages = NewMagickWand();
    // perPage must be above zero for the loop to advance. The last group may be short: 10 images
    // at 4 a page make groups of 4, 4 and 2.
    for (size_t first = 0; first < images.firstRows.size(); first += perPage) {
        MagickWand* group = NewMagickWand();
        for (size_t i = first; i < std::min(first + perPage, images.firstRows.size()); ++i) {
            MagickWand* one = Constitute(images, i);
            MagickAddImage(group, one);
            DestroyMagickWand(one);
        }
        MagickWand* page = Montage(group, tiles, thumbnail);
        MagickAddImage(pages, page);
        DestroyMagickWand(page);
        DestroyMagickWand(group);
    }
    Write(pages, path);
    DestroyMagickWand(pages);
}

}  // namespace bench_magick
