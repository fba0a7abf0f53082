/*
 * Decodes a single JPEG-LS image into an interleaved pixel buffer. Open reads the header, derives
 * pixel format and resolution, and remembers the stream; DecodeFrame reads the header again and
 * decodes into a buffer laid out from that frame description. The stream is either the caller's
 * own memory, which must then stay valid until decoding is over, or a private copy with an end
 * marker added. The data pointer is set last in Open, so after a failed Open DecodeFrame throws
 * instead of using half-set state.
 */
#include "kobitmap/jpegls_decoder.h"

#include <cstring>
#include <stdexcept>
#include <vector>

#define CHARLS_NO_DEPRECATED_WARNING
#include <charls/charls.h>

#include "kobitmap/codec_errors.h"
#include "kobitmap/pixel_format.h"

namespace ko::codec {

namespace {

bool StartsWithImage(const uint8_t* data, std::size_t length) noexcept
{
    if (!data || length < 2 || data[0] != 0xFF)
        return false;
    // A marker may be preceded by extra 0xFF fill bytes, so FF FF D8 counts as a start of image
    // just like FF D8.
    std::size_t i = 1;
    while (i < length && data[i] == 0xFF)
        ++i;
    return i < length && data[i] == 0xD8;
}

bool ReadHeader(const uint8_t* data, std::size_t length, JlsParameters& params, char* error) noexcept
{
    std::memset(&params, 0, sizeof params);
    return JpegLsReadHeader(data, length, &params, error) == charls::jpegls_errc::success;
}

// True when the stream ends with its end-of-image marker (DICOM pads
// fragments to an even length with a zero byte).
bool EndsWithEndOfImage(const uint8_t* data, std::size_t length) noexcept
{
    // A stream ending in FF D9 00 counts as complete. Only the local length shrinks; the caller
    // goes on with the padded one.
    while (length > 2 && data[length - 1] == 0)
        --length;
    return length >= 2 && data[length - 2] == 0xFF && data[length - 1] == 0xD9;
}

struct Jfif {
    // The defaults stand for a stream without a JFIF segment; Open turns units 0 into 96 dpi.
    int32_t units = 0;
    int32_t x = 0;
    int32_t y = 0;
};

// The JFIF segment ahead of the frame header. The library reads none, so
// the segments are walked here (bounded by the data, stopping at the frame).
Jfif ReadJfif(const uint8_t* data, std::size_t length) noexcept
{
    Jfif jfif;
    // Skips the two bytes of the start-of-image marker.
    std::size_t i = 2;
    while (i + 4 <= length && data[i] == 0xFF) {
        const uint8_t marker = data[i + 1];
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        // F7 is the JPEG-LS frame header, DA the start of scan and D9 the end of image; the search
        // ends at whichever comes first.
        if (marker == 0xF7 || marker == 0xDA || marker == 0xD9)
            break;
        // The big-endian length counts its own two bytes but not the marker. A value below 2 is
        // malformed, and a segment running past the data ends the walk before anything in it is
        // read.
        const std::size_t size = std::size_t{data[i + 2]} << 8 | data[i + 3];
        if (size < 2 || i + 2 + size > length)
            break;
        // 14 is the length field (2), the identifier with its zero (5), the version (2), the units
        // (1) and two densities (4), so the reads below stay inside the segment.
        if (marker == 0xE0 && size >= 14 && std::memcmp(data + i + 4, "JFIF", 5) == 0) {
            // Steps over identifier and version. The bytes 01 00 48 00 48 then give units 1 and 72
            // in both directions.
            const uint8_t* p = data + i + 4 + 7;
            jfif.units = p[0];
            jfif.x = p[1] << 8 | p[2];
            jfif.y = p[3] << 8 | p[4];
            break;
        }
        i += 2 + size;
    }
    return jfif;
}

}  // namespace

bool jpegls_decoder::CanDecode(const uint8_t* data, std::size_t length) noexcept
{
    if (!StartsWithImage(data, length))
        return false;
    JlsParameters params;
    char error[ErrorMessageSize] = {};
    return ReadHeader(data, length, params, error);
}

void jpegls_decoder::Open(const uint8_t* data, std::size_t length)
{
    m_frame = frame_info{};
    m_data = nullptr;
    m_length = 0;
    if (!data)
        throw jpegls_error("Invalid JPEG-LS image");
    JlsParameters params;
    char error[ErrorMessageSize] = {};
    if (!ReadHeader(data, length, params, error))
        throw jpegls_error(error[0] ? error : "Invalid JPEG-LS image");
    const int32_t b = params.bitsPerSample;
    uint32_t format = 0;
    switch (params.components) {
    case 1: {
        // Up to 8 bits fit a byte and deeper samples take 16, so a 12-bit grey image becomes
        // Gray16. The header does not say whether samples are signed; only the caller's hint does,
        // and it counts for 16-bit grey alone.
        format = b < 9 ? Ko::Gray8 : Ko::Gray16;
        const auto hint = GetOption(OptionId::PixelFormat);
        const int32_t* code = hint ? std::get_if<int32_t>(&*hint) : nullptr;
        if (format == Ko::Gray16 && code && pixel_format::SampleTypeOf(static_cast<uint32_t>(*code)) == pixel_format::Signed)
            format = Ko::GrayInt16;
        break;
    }
    case 3: format = b > 8 ? Ko::Rgb48 : Ko::Rgb24; break;
    case 4: format = b > 8 ? Ko::Rgba64 : Ko::Rgba32; break;
    default: throw std::runtime_error("unsupported format");
    }
    m_frame.width = static_cast<uint32_t>(params.width);
    m_frame.height = static_cast<uint32_t>(params.height);
    m_frame.format = format;
    const Jfif jfif = ReadJfif(data, length);
    // Units 0 means the densities are only an aspect ratio, so a default is used. Units 2 is dots
    // per centimetre: 118 becomes 299.72 dpi.
    if (jfif.units == 0) {
        m_frame.dpiX = m_frame.dpiY = 96.0;
    } else if (jfif.units == 2) {
        m_frame.dpiX = jfif.x * 2.54;
        m_frame.dpiY = jfif.y * 2.54;
    } else {
        m_frame.dpiX = jfif.x;
        m_frame.dpiY = jfif.y;
    }
    // The library spends seconds on a stream that stops without its end
    // marker (a truncated file): such a stream is decoded from a copy that
    // has one, which ends the decoding at the missing data at once.
    m_terminated.clear();
    if (!EndsWithEndOfImage(data, length)) {
        m_terminated.reserve(length + 2);
        m_terminated.assign(data, data + length);
        m_terminated.push_back(0xFF);
        m_terminated.push_back(0xD9);
        // From here on the pointer refers to m_terminated, which must not change while m_data is
        // in use.
        data = m_terminated.data();
        length = m_terminated.size();
    }
    m_components = static_cast<uint32_t>(params.components);
    m_bitsPerSample = static_cast<uint32_t>(b);
    m_interleave = static_cast<int32_t>(params.interleaveMode);
    m_data = data;
    m_length = length;
}

pixel_buffer jpegls_decoder::DecodeFrame(uint32_t index)
{
    if (index != 0)
        throw std::out_of_range("Out of range");
    if (!m_data)
        throw jpegls_error("Invalid JPEG-LS image");
    JlsParameters params;
    char error[ErrorMessageSize] = {};
    if (!ReadHeader(m_data, m_length, params, error))
        throw jpegls_error(error[0] ? error : "Invalid JPEG-LS image");
    // Zero lets the library work out the row stride itself, for tightly packed rows.
    params.stride = 0;
    params.outputBgr = 0;
    pixel_buffer buffer;
    buffer.AllocateLike(m_frame.Describe());
    const std::size_t size = buffer.GetByteLength();
    // Without interleaving the library delivers one plane per component;
    // the buffer holds interleaved pixels.
    if (m_components > 1 && m_interleave == 0) {
        std::vector<uint8_t> planes(size);
        if (JpegLsDecode(planes.data(), size, m_data, m_length, &params, error) != charls::jpegls_errc::success)
            throw jpegls_error(error[0] ? error : "Invalid JPEG-LS image");
        const std::size_t sample = m_bitsPerSample > 8 ? 2 : 1;
        const std::size_t pixels = std::size_t{m_frame.width} * m_frame.height;
        const std::size_t n = m_components;
        for (std::size_t k = 0; k < n; ++k) {
            // For a 4 x 2 image of three 16-bit components, plane 1 starts at byte 1 * 8 * 2 = 16.
            // Its pixel 2, at offset 4 in the plane, lands at byte 2 + 2 * 3 * 2 = 14 of the
            // buffer.
            const uint8_t* in = planes.data() + k * pixels * sample;
            uint8_t* out = buffer.pixels + k * sample;
            if (sample == 1) {
                for (std::size_t i = 0; i < pixels; ++i)
                    out[i * n] = in[i];
            } else {
                for (std::size_t i = 0; i < pixels; ++i)
                    std::memcpy(out + i * n * 2, in + i * 2, 2);
            }
        }
        return buffer;
    }
    if (JpegLsDecode(buffer.pixels, size, m_data, m_length, &params, error) != charls::jpegls_errc::success)
        throw jpegls_error(error[0] ? error : "Invalid JPEG-LS image");
    return buffer;
}

}  // namespace ko::codec
