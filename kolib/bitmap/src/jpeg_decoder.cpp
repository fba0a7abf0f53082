#include "kobitmap/jpeg_decoder.h"

#include <new>
#include <stdexcept>

#include "kobitmap/any_decoder.h"
#include "kobitmap/codec_errors.h"
#include "kobitmap/jpeg_binding.h"
#include "kobitmap/pixel_format.h"

namespace ko::codec {

namespace {

[[noreturn]] void RaiseLibraryError(const jpeg_context* context)
{
    std::string text = jpeg_message(context);
    throw jpeg_error(text.empty() ? "Invalid JPEG image" : text);
}

}  // namespace

jpeg_decoder::~jpeg_decoder() { jpeg_close(m_context); }

bool jpeg_decoder::CanDecode(const uint8_t* data, std::size_t length) noexcept { return jpeg_precision(data, length) > 0; }

void jpeg_decoder::Open(const uint8_t* data, std::size_t length)
{
    jpeg_close(m_context);
    m_context = nullptr;
    m_decoded = false;
    m_data = nullptr;
    m_length = 0;
    const jpeg_frame frame = jpeg_first_frame(data, length);
    const int precision = frame.precision;
    const bool lossless = jpeg_marker_is_lossless(frame.marker);
    // 16-bit samples exist only in the lossless process.
    if (precision < 0 || (precision == 16 && !lossless))
        throw jpeg_error("Invalid JPEG image");
    jpeg_context* context = jpeg_open_decompress(precision, lossless);
    if (!context)
        throw std::bad_alloc();
    jpeg_header header;
    if (jpeg_read_header(context, data, length, &header) != 0) {
        const std::string text = jpeg_message(context);
        jpeg_close(context);
        throw jpeg_error(text.empty() ? "Invalid JPEG image" : text);
    }
    // The build was chosen by the frame header the walk over the segments
    // found; the library resynchronizes on markers and may take another one
    // (behind a restart marker the walk reads as a segment, say). A build
    // handed a frame it was not chosen for decodes garbage as if it were its
    // own (the 12-bit one took frames of 2 to 255 bits), so the frame it
    // read must be the one asked for: precision, size and components.
    const uint32_t c = header.components;
    if (header.precision != static_cast<uint32_t>(precision) || header.width != frame.width || header.height != frame.height ||
        c != frame.components || (c != 1 && c != 3 && c != 4)) {
        jpeg_close(context);
        throw jpeg_error("Invalid JPEG image");
    }
    uint32_t format = (precision < 9 ? 8u : 16u) | c << 12;
    format |= c == 1 ? uint32_t{pixel_format::Grey} << 16 : (uint32_t{pixel_format::Color} << 16 | pixel_format::kRedFirst);
    if (const auto hint = GetOption(OptionId::PixelFormat); hint) {
        if (const int32_t* code = std::get_if<int32_t>(&*hint); code && pixel_format::SampleTypeOf(static_cast<uint32_t>(*code)) != 0)
            format |= uint32_t{pixel_format::Signed} << 8;
    }
    m_frame = frame_info{};
    m_frame.width = header.width;
    m_frame.height = header.height;
    m_frame.format = format;
    m_frame.dpiX = header.dpiX;
    m_frame.dpiY = header.dpiY;
    m_context = context;
    m_data = data;
    m_length = length;
}

pixel_buffer jpeg_decoder::DecodeFrame(uint32_t index)
{
    if (index != 0)
        throw std::out_of_range("Out of range");
    if (!m_context)
        throw jpeg_error("Invalid JPEG image");
    // The library decodes a header once; a second decode reads it again.
    if (m_decoded)
        Open(m_data, m_length);
    pixel_buffer buffer;
    buffer.AllocateLike(m_frame.Describe());
    m_decoded = true;
    if (jpeg_decompress(m_context, buffer.pixels, buffer.GetByteLength()) != 0)
        RaiseLibraryError(m_context);
    return buffer;
}

}  // namespace ko::codec
