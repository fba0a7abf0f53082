// The binding over the JPEG libraries: one context per image, chosen by
// sample precision (and, for 8 bits, by process: libjpeg-turbo codes the
// DCT processes, the IJG build with the lossless extension the lossless
// one). Library failures end the operation with the message code; nothing
// unwinds through the libraries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kobitmap/pixel_buffer.h"

namespace ko::codec {

struct jpeg_context;

enum jpeg_color_kind : int32_t { JpegColorNone = 0, JpegColorGrey = 1, JpegColorRgb = 2 };

// What the compression set-up is told about the image.
struct jpeg_image {
    int32_t colorKind = JpegColorNone;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t components = 0;
    uint32_t bits = 0;
    pixel_buffer pixels;
};

// What reading a header tells about the image.
struct jpeg_header {
    int32_t colorKind = JpegColorNone;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t components = 0;  // of the output
    uint32_t precision = 0;
    double dpiX = 96.0;
    double dpiY = 96.0;
};

// Receives the compressed bytes block by block.
using jpeg_write_routine = void (*)(void* context, const uint8_t* bytes, std::size_t count);

enum jpeg_mode : int32_t { JpegSequential = 0, JpegExtended = 1, JpegProgressive = 2, JpegLossless = 3 };

struct jpeg_params {
    int32_t mode = JpegSequential;
    int32_t quality = 100;
    int32_t predictor = 1;
    int32_t pointTransform = 0;
    bool optimize = false;
    int32_t smoothing = 0;
    jpeg_write_routine write = nullptr;
    void* writeContext = nullptr;
};

// A start-of-frame marker byte names a lossless process (SOF3, SOF7, SOF11, SOF15).
constexpr bool jpeg_marker_is_lossless(int marker) noexcept { return marker >= 0 && (marker & 3) == 3; }

// Null for a precision other than 8, 12 or 16 (or when memory runs out).
jpeg_context* jpeg_open_decompress(int precision, bool lossless = false) noexcept;
jpeg_context* jpeg_open_compress(int precision, bool lossless = false) noexcept;

// 0, or the library's message code (-1 when that is 0). The data must stay
// alive while the context decodes. A 16-bit image of a DCT process is
// refused: only the lossless process has 16-bit samples.
int jpeg_read_header(jpeg_context* context, const uint8_t* data, std::size_t length, jpeg_header* out) noexcept;
// Fills `height` rows of width x components x bytes per sample.
int jpeg_decompress(jpeg_context* context, uint8_t* buffer, std::size_t size) noexcept;

// -1 without a context or when the image's bits are not the context's precision.
int jpeg_setup_compress(jpeg_context* context, const jpeg_image& image, const jpeg_params* params) noexcept;
int jpeg_compress(jpeg_context* context, const uint8_t* pixels, std::size_t size) noexcept;

// Safe on a context in any state and on null.
void jpeg_close(jpeg_context* context) noexcept;

int jpeg_context_precision(const jpeg_context* context) noexcept;
// The library's formatted text of its last message ("" when there is none).
std::string jpeg_message(const jpeg_context* context);

}  // namespace ko::codec
