// One JPEG library build behind a table of plain functions, so that the
// binding can pick a build per image. Each build is compiled in a
// translation unit of its own against that build's headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kobitmap/jpeg_binding.h"

namespace ko::codec {

struct jpeg_build {
    int precision;
    bool lossless;  // the build has the lossless process
    void* (*openDecompress)() noexcept;
    void* (*openCompress)() noexcept;
    int (*readHeader)(void* state, const uint8_t* data, std::size_t length, jpeg_header* out) noexcept;
    int (*decompress)(void* state, uint8_t* buffer, std::size_t size) noexcept;
    int (*setupCompress)(void* state, const jpeg_image& image, const jpeg_params* params) noexcept;
    int (*compress)(void* state, const uint8_t* pixels, std::size_t size) noexcept;
    void (*close)(void* state) noexcept;
    void (*message)(const void* state, char* text) noexcept;  // at least 200 bytes
};

extern const jpeg_build kJpegTurbo8;
extern const jpeg_build kJpegIjg8;
extern const jpeg_build kJpegIjg12;
extern const jpeg_build kJpegIjg16;

}  // namespace ko::codec
