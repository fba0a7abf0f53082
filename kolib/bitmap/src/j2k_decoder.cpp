/*
 * Decodes JPEG 2000 images held in memory with OpenJPEG. Open recognises the kind of stream,
 * connects the library to the bytes through Read, Skip and Seek, and reads the header; DecodeFrame
 * then decodes the samples and packs the separate components into one pixel_buffer. The bytes are
 * not copied, so they must stay in place from Open until the last DecodeFrame. The library also
 * holds the addresses of m_reader and m_error, so the object must not move while it is open.
 */
#include "kobitmap/j2k_decoder.h"

#include <cstring>
#include <stdexcept>

#include <openjpeg.h>

#include "kobitmap/codec_errors.h"

namespace ko::codec {

namespace {

using reader = j2k_decoder::reader;

// The kind of stream: a code-stream (start of code-stream, then the image
// size marker) or a JP2 file (its signature box), else neither.
bool KindOf(const uint8_t* data, std::size_t length, OPJ_CODEC_FORMAT& kind) noexcept
{
    if (!data || length < 4)
        return false;
    if (data[0] == 0xFF && data[1] == 0x4F && data[2] == 0xFF && data[3] == 0x51) {
        kind = OPJ_CODEC_J2K;
        return true;
    }
    // A JP2 box begins with four bytes of length, so its type stands at offset 4 and eight bytes
    // are needed to see it.
    if (length >= 8 && std::memcmp(data + 4, "jP  ", 4) == 0) {
        kind = OPJ_CODEC_JP2;
        return true;
    }
    return false;
}

OPJ_SIZE_T Read(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* r = static_cast<reader*>(user);
    const std::size_t left = r->length - r->position;
    // OpenJPEG is told of the end by -1, not by 0. A request that is only partly covered is no end
    // yet: 500 bytes wanted with 120 left gives 120.
    if (left == 0)
        return static_cast<OPJ_SIZE_T>(-1);
    const std::size_t n = count < left ? count : left;
    std::memcpy(buffer, r->data + r->position, n);
    r->position += n;
    return n;
}

OPJ_OFF_T Skip(OPJ_OFF_T count, void* user)
{
    auto* r = static_cast<reader*>(user);
    // A skip beyond the end is refused as a whole and leaves the position alone. The position
    // never exceeds the length, so the subtraction cannot wrap.
    if (count < 0 || static_cast<uint64_t>(count) > r->length - r->position)
        return -1;
    r->position += static_cast<std::size_t>(count);
    return count;
}

OPJ_BOOL Seek(OPJ_OFF_T offset, void* user)
{
    auto* r = static_cast<reader*>(user);
    // An offset equal to the length is accepted; the next Read then reports the end.
    if (offset < 0 || static_cast<uint64_t>(offset) > r->length)
        return OPJ_FALSE;
    r->position = static_cast<std::size_t>(offset);
    return OPJ_TRUE;
}

opj_stream_t* MakeStream(reader& r)
{
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
    if (!stream)
        return nullptr;
    // The null stands for the function that would free the user data: the stream only borrows the
    // reader, which has to outlive it.
    opj_stream_set_user_data(stream, &r, nullptr);
    opj_stream_set_user_data_length(stream, r.length);
    opj_stream_set_read_function(stream, Read);
    opj_stream_set_skip_function(stream, Skip);
    opj_stream_set_seek_function(stream, Seek);
    return stream;
}

void KeepError(const char* text, void* user)
{
    // Each message replaces the one before, and its line ends are removed because the text ends up
    // in an exception.
    auto* error = static_cast<std::string*>(user);
    *error = text ? text : "";
    while (!error->empty() && (error->back() == '\n' || error->back() == '\r'))
        error->pop_back();
}

void Quiet(const char*, void*) {}

}  // namespace

j2k_decoder::~j2k_decoder() { Close(); }

// Handles that were not created are skipped, so Open can call this from its failure paths, and
// nulling them makes a second call do nothing.
void j2k_decoder::Close() noexcept
{
    if (m_image)
        opj_image_destroy(static_cast<opj_image_t*>(m_image));
    if (m_codec)
        opj_destroy_codec(static_cast<opj_codec_t*>(m_codec));
    if (m_stream)
        opj_stream_destroy(static_cast<opj_stream_t*>(m_stream));
    m_image = m_codec = m_stream = nullptr;
}

bool j2k_decoder::CanDecode(const uint8_t* data, std::size_t length) noexcept
{
    OPJ_CODEC_FORMAT kind;
    if (!KindOf(data, length, kind))
        return false;
    reader r{data, length, 0};
    opj_stream_t* stream = MakeStream(r);
    opj_codec_t* codec = opj_create_decompress(kind);
    opj_image_t* image = nullptr;
    bool read = false;
    if (stream && codec) {
        // A failed header is simply an answer of false here, so the library's messages are
        // dropped.
        opj_set_error_handler(codec, Quiet, nullptr);
        opj_set_warning_handler(codec, Quiet, nullptr);
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        read = opj_setup_decoder(codec, &parameters) && opj_read_header(stream, codec, &image);
    }
    if (image)
        opj_image_destroy(image);
    if (codec)
        opj_destroy_codec(codec);
    if (stream)
        opj_stream_destroy(stream);
    return read;
}

void j2k_decoder::Open(const uint8_t* data, std::size_t length)
{
    // Releases what an earlier Open left behind. If this one fails, m_image stays null and
    // DecodeFrame refuses to run.
    Close();
    m_decoded = false;
    m_error.clear();
    m_reader = reader{data, length, 0};
    OPJ_CODEC_FORMAT kind;
    if (!KindOf(data, length, kind))
        throw j2k_error("Invalid header");
    m_stream = MakeStream(m_reader);
    m_codec = opj_create_decompress(kind);
    if (!m_stream || !m_codec) {
        Close();
        throw std::bad_alloc();
    }
    auto* codec = static_cast<opj_codec_t*>(m_codec);
    // Has to be in place before the header is read, so that the library's own message can become
    // the text of the exception.
    opj_set_error_handler(codec, KeepError, &m_error);
    opj_set_warning_handler(codec, Quiet, nullptr);
    opj_set_info_handler(codec, Quiet, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    opj_image_t* image = nullptr;
    if (!opj_setup_decoder(codec, &parameters) || !opj_read_header(static_cast<opj_stream_t*>(m_stream), codec, &image)) {
        // This image is not in m_image yet, so Close would not free it.
        if (image)
            opj_image_destroy(image);
        Close();
        throw j2k_error(m_error.empty() ? "Invalid header" : m_error);
    }
    m_image = image;
}

pixel_buffer j2k_decoder::DecodeFrame(uint32_t index)
{
    if (index != 0)
        throw std::out_of_range("Out of range");
    if (!m_image)
        throw std::runtime_error("Invalid operation");
    // The stream has been read to its end: another decode needs a fresh open.
    if (m_decoded)
        Open(m_reader.data, m_reader.length);
    // Set before the decoding starts, so that a later call reopens the stream even if this one
    // throws over an unsupported layout. The handles are fetched only after this point because
    // Open replaces them.
    m_decoded = true;
    auto* image = static_cast<opj_image_t*>(m_image);
    auto* codec = static_cast<opj_codec_t*>(m_codec);
    auto* stream = static_cast<opj_stream_t*>(m_stream);
    const bool decoded = opj_decode(codec, stream, image) && opj_end_decompress(codec, stream);
    if (!decoded) {
        const std::string text = m_error.empty() ? "Invalid JPEG 2000 image" : m_error;
        Close();
        throw j2k_error(text);
    }
    const uint32_t width = image->x1 - image->x0;
    const uint32_t height = image->y1 - image->y0;
    const uint32_t count = image->numcomps;
    if (count == 0 || image->x1 < image->x0 || image->y1 < image->y0)
        throw std::runtime_error("Unknown format");
    // Every component must span the whole image at full resolution; a
    // sub-sampled or offset component would be read past its samples.
    for (uint32_t k = 0; k < count; ++k) {
        const opj_image_comp_t& c = image->comps[k];
        if (c.dx != 1 || c.dy != 1 || c.w != width || c.h != height || c.x0 != image->x0 || c.y0 != image->y0 || !c.data)
            throw std::runtime_error("Unknown format");
    }
    const opj_image_comp_t& first = image->comps[0];
    uint32_t format = 0;
    // The precision picks the sample size, and values are stored unscaled: 12 unsigned bits give a
    // Gray16 holding 0 .. 4095, and the same with a sign gives GrayInt16. Three or four components
    // are accepted at 8 bits only.
    if (count == 1) {
        if (first.prec >= 1 && first.prec <= 8)
            format = Ko::Gray8;
        else if (first.prec >= 9 && first.prec <= 16)
            format = first.sgnd ? Ko::GrayInt16 : Ko::Gray16;
        else if (first.prec >= 17 && first.prec <= 32)
            format = Ko::GrayInt32;
    } else if ((count == 3 || count == 4) && first.prec == 8) {
        format = count == 3 ? Ko::Rgb24 : Ko::Rgba32;
    }
    if (!format)
        throw std::runtime_error("Unknown format");
    pixel_buffer buffer;
    buffer.Allocate(width, height, format);
    const std::size_t pixels = std::size_t{width} * height;
    if (format == Ko::Gray8 || format == Ko::Rgb24 || format == Ko::Rgba32) {
        for (uint32_t k = 0; k < count; ++k) {
            const OPJ_INT32* in = image->comps[k].data;
            // The library keeps each component in an array of its own. Component k of pixel i
            // lands at byte i * count + k, so the second component of pixel 2 in Rgb24 goes to 2 *
            // 3 + 1 = 7.
            uint8_t* out = buffer.pixels + k;
            for (std::size_t i = 0; i < pixels; ++i, out += count)
                *out = static_cast<uint8_t>(in[i]);
        }
    } else if (format == Ko::GrayInt32) {
        std::memcpy(buffer.pixels, first.data, pixels * 4);
    } else {
        // Serves GrayInt16 too, as the cast keeps the low 16 bits: -1 is stored as 0xFFFF, which
        // reads as -1 again in a signed sample.
        auto* out = reinterpret_cast<uint16_t*>(buffer.pixels);
        for (std::size_t i = 0; i < pixels; ++i)
            out[i] = static_cast<uint16_t>(first.data[i]);
    }
    // The library's samples are four bytes each: give them back at once.
    for (uint32_t k = 0; k < count; ++k) {
        opj_image_data_free(image->comps[k].data);
        // Nulled so that opj_image_destroy in Close does not free the samples a second time. A
        // further DecodeFrame does not miss them, since m_decoded makes it open the stream afresh.
        image->comps[k].data = nullptr;
    }
    return buffer;
}

}  // namespace ko::codec
