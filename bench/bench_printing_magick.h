// The ImageMagick side of the printing benchmark, in its own translation
// unit: MagickWand's macros clash with the image library's member names.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace bench_magick {

void Start();
void Stop();

// The images as ImageMagick is given them: each image's first row in
// memory, rows `stride` bytes apart (negative for rows stored bottom-up),
// blue, green, red. The packaged policy caps ImageMagick's pixel caches far
// below 60 images of 2000 × 1500 at 16 bits a channel, so each montage takes
// its images in when it needs them: the contact sheet shrinks each to its
// tile as it comes, the pages take 4 at a time.
struct Images {
    size_t width;
    size_t height;
    std::ptrdiff_t stride;
    std::vector<const unsigned char*> firstRows;
};

// All images as tiles of one montage page, written to a file.
void ContactSheet(const Images& images, const char* tiles, const char* thumbnail, const std::string& path);
// Montage pages of `perPage` images each, all pages into one file.
void Pages(const Images& images, size_t perPage, const char* tiles, const char* thumbnail, const std::string& path);

}  // namespace bench_magick
