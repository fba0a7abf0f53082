// The ImageMagick side of the printing benchmark, in its own translation
// unit: MagickWand's macros clash with the image library's member names.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace bench_magick {

void Start();

class Images {
public:
    // Each image's first row in memory, rows `stride` bytes apart (a
    // negative stride for rows stored bottom-up), blue, green, red.
    Images(size_t width, size_t height, std::ptrdiff_t stride, const std::vector<const unsigned char*>& firstRows);
    ~Images();
    Images(const Images&) = delete;
    Images& operator=(const Images&) = delete;
    // MagickMontageImage with the tile and thumbnail geometries, every page
    // written into one PDF file.
    void Montage(const char* tiles, const char* thumbnail, const std::string& path);

private:
    void* m_wand;
};

}  // namespace bench_magick
