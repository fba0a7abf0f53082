/*
 * Encodes one pixel buffer as JPEG-LS, without coding loss unless the options ask for
 * near-lossless mode. Encode maps the frame to a format the codec takes, fills the CharLS
 * parameters and compresses into a local buffer that doubles for as long as the library finds it
 * too small. The result reaches the output member only on success. As that member is emptied at
 * the start, a failed call leaves nothing to take, and each call replaces the image before it.
 */
#include "kobitmap/jpegls_encoder.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

#define CHARLS_NO_DEPRECATED_WARNING
#include <charls/charls.h>

#include "kobitmap/codec_errors.h"
#include "kobitmap/convert.h"
#include "kobitmap/pixel_format.h"

namespace ko::codec {

namespace {

uint32_t JpeglsAcceptedFormat(uint32_t format) noexcept
{
    switch (format) {
    case Ko::Gray8:
    case Ko::Gray16:
    case Ko::GrayInt16:
    case Ko::Rgb24:
    case Ko::Rgb48:
    case Ko::Rgba32:
    case Ko::Rgba64: return format;
    case Ko::Bgr24: return Ko::Rgb24;
    case Ko::Bgr48: return Ko::Rgb48;
    case Ko::Bgra32: return Ko::Rgba32;
    case Ko::Bgra64: return Ko::Rgba64;
    default: break;
    }
    // Unlisted greys go by depth: below 8 bits to Gray8, otherwise to Gray16. All remaining
    // formats become Rgb24.
    if (pixel_format::ColorModelOf(format) == pixel_format::Grey)
        return pixel_format::BitsPerSample(format) > 7 ? Ko::Gray16 : Ko::Gray8;
    return Ko::Rgb24;
}

int32_t Density(double dpi) noexcept
{
    // Casting a double outside the int32_t range is undefined, so such values are caught first.
    // The negated test catches NaN too, because its comparisons are false.
    if (!(dpi >= -2147483648.0 && dpi < 2147483648.0))
        return INT32_MIN;
    return static_cast<int32_t>(std::trunc(dpi));
}

}  // namespace

void jpegls_encoder::Encode(const pixel_buffer& frame)
{
    m_output.reset();
    const uint32_t format = JpeglsAcceptedFormat(frame.format);
    const pixel_buffer pixels = format == frame.format ? frame : convert_pixels(format, frame);
    JlsParameters params;
    std::memset(&params, 0, sizeof params);
    params.width = static_cast<int32_t>(pixels.width);
    params.height = static_cast<int32_t>(pixels.height);
    params.bitsPerSample = static_cast<int32_t>(pixel_format::BitsPerSample(format));
    params.stride = static_cast<int32_t>(pixels.RowSize());
    params.components = static_cast<int32_t>(pixel_format::SamplesPerPixel(format));
    // Samples lie pixel by pixel in the buffer, so colour is coded interleaved by sample. A single
    // component has nothing to interleave and takes none.
    params.interleaveMode = params.components > 1 ? charls::interleave_mode::sample : charls::interleave_mode::none;
    params.colorTransformation = charls::color_transformation::none;
    params.allowedLossyError = 0;
    // Mode 1 permits each sample to differ by up to 3, or by what JpegLsError says. In other modes
    // that option is not read and the error stays 0.
    if (const auto mode = GetOption(OptionId::Mode); mode && std::get<int32_t>(*mode) == 1) {
        params.allowedLossyError = 3;
        if (const auto error = GetOption(OptionId::JpegLsError))
            params.allowedLossyError = std::get<int32_t>(*error);
    }
    // Version 0: the library writes no JFIF segment, so no resolution.
    params.jfif.version = 0;
    params.jfif.units = 1;
    params.jfif.Xdensity = Density(pixels.dpiX);
    params.jfif.Ydensity = Density(pixels.dpiY);

    const std::size_t raw = pixels.GetByteLength();
    byte_array output;
    // The extra 2048 bytes leave room for headers on tiny images. 10 x 10 Gray8 pixels start with
    // 100 + 2048 = 2148 bytes, and a retry would have 4296.
    output.resize(raw + 2048);
    char error[ErrorMessageSize] = {};
    while (true) {
        std::size_t written = 0;
        const charls::jpegls_errc result =
            JpegLsEncode(output.data(), output.size(), &written, pixels.pixels, raw, &params, error);
        if (result == charls::jpegls_errc::success) {
            output.resize(written);
            break;
        }
        // Noise can code larger than the raw bytes: grow and try again.
        if (result != charls::jpegls_errc::destination_buffer_too_small || output.size() > (SIZE_MAX >> 2))
            throw jpegls_error(error[0] ? error : "JPEG-LS encoding failed");
        output.resize(output.size() * 2);
    }
    m_output = std::move(output);
}

byte_array jpegls_encoder::TakeOutput() { return std::move(m_output); }

}  // namespace ko::codec
