/*
 * Compresses one pixel buffer into a raw JPEG 2000 codestream held in memory, without loss beyond
 * a possible change of pixel format. Encode converts the frame to a format the codec takes,
 * spreads its interleaved samples into one integer plane per component, and lets OpenJPEG push the
 * result through the write, skip and seek callbacks into a growable writer. A session owns the
 * library objects, so an exception at any step still frees them. The output member is assigned
 * last: a failed call leaves the previous result in place, and a successful one replaces it until
 * TakeOutput moves it out.
 */
#include "kobitmap/j2k_encoder.h"

#include <cstring>
#include <new>
#include <string>

#include <openjpeg.h>

#include "kobitmap/codec_errors.h"
#include "kobitmap/convert.h"
#include "kobitmap/pixel_format.h"

namespace ko::codec {

namespace {

// The growable output: 1 MiB at first, doubled (or grown to what a write
// needs) when full; skip and seek stay within what was written.
struct writer {
    // The vector's size is capacity here, not content. The invariant is position <= highest <=
    // bytes.size(), and only the first highest bytes belong to the codestream.
    byte_array bytes;
    std::size_t position = 0;
    std::size_t highest = 0;
};

OPJ_SIZE_T J2kEncoderWrite(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* w = static_cast<writer*>(user);
    const std::size_t needed = w->position + count;
    if (needed > w->bytes.size()) {
        // Doubling keeps the number of reallocations low, but one large write can exceed it: with
        // 1 MiB full, a 3 MiB write needs 4 MiB while doubling gives 2, so needed wins.
        std::size_t grown = w->bytes.size() * 2;
        if (grown < needed)
            grown = needed;
        try {
            w->bytes.resize(grown);
        } catch (const std::bad_alloc&) {
            // The exception must not travel through the C library's frames, so it becomes the
            // failure value that OpenJPEG expects from a write callback.
            return static_cast<OPJ_SIZE_T>(-1);
        }
    }
    std::memcpy(w->bytes.data() + w->position, buffer, count);
    w->position = needed;
    // A write that follows a seek back overwrites earlier bytes and may end below the old end, so
    // the end moves forward only.
    if (needed > w->highest)
        w->highest = needed;
    return count;
}

OPJ_OFF_T J2kEncoderSkip(OPJ_OFF_T count, void* user)
{
    auto* w = static_cast<writer*>(user);
    // The subtraction cannot wrap, since the callbacks never let position pass highest. The sign
    // test comes first because a negative count would turn huge in the cast.
    if (count < 0 || static_cast<uint64_t>(count) > w->highest - w->position)
        return -1;
    w->position += static_cast<std::size_t>(count);
    return count;
}

OPJ_BOOL J2kEncoderSeek(OPJ_OFF_T offset, void* user)
{
    auto* w = static_cast<writer*>(user);
    if (offset < 0 || static_cast<uint64_t>(offset) > w->highest)
        return OPJ_FALSE;
    w->position = static_cast<std::size_t>(offset);
    return OPJ_TRUE;
}

void J2kEncoderKeepError(const char* text, void* user)
{
    auto* error = static_cast<std::string*>(user);
    *error = text ? text : "";
    // Library messages end in a line break, which is stripped because the text becomes an
    // exception message. Each new message replaces the one before.
    while (!error->empty() && (error->back() == '\n' || error->back() == '\r'))
        error->pop_back();
}

void J2kEncoderQuiet(const char*, void*) {}

uint32_t J2kAcceptedFormat(uint32_t format) noexcept
{
    switch (format) {
    case Ko::Gray8:
    case Ko::Gray16:
    case Ko::GrayInt16:
    case Ko::Rgb24:
    case Ko::Rgba32: return format;
    default: break;
    }
    // Other greys widen so that samples of 8 or more bits fit: 4 bits go to Gray8, 12 bits to
    // Gray16. Whatever is not grey ends as 8-bit Rgb24, even with wider samples.
    if (pixel_format::ColorModelOf(format) == pixel_format::Grey)
        return pixel_format::BitsPerSample(format) > 7 ? Ko::Gray16 : Ko::Gray8;
    return Ko::Rgb24;
}

// Everything the library made for one image, released in any case.
struct session {
    opj_image_t* image = nullptr;
    opj_codec_t* codec = nullptr;
    opj_stream_t* stream = nullptr;
    ~session()
    {
        if (stream)
            opj_stream_destroy(stream);
        if (codec)
            opj_destroy_codec(codec);
        if (image)
            opj_image_destroy(image);
    }
};

}  // namespace

void j2k_encoder::Encode(const pixel_buffer& frame)
{
    const uint32_t format = J2kAcceptedFormat(frame.format);
    const pixel_buffer pixels = format == frame.format ? frame : convert_pixels(format, frame);
    const uint32_t count = pixel_format::SamplesPerPixel(format);
    const uint32_t bits = pixel_format::BitsPerSample(format);
    const bool isSigned = pixel_format::SampleTypeOf(format) == pixel_format::Signed;

    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    // A rate of 0 sets no size limit for the single layer. Together with the reversible wavelet
    // (irreversible = 0) it keeps the coding lossless.
    parameters.tcp_rates[0] = 0;
    parameters.cp_disto_alloc = 1;
    parameters.irreversible = 0;
    parameters.tcp_mct = 0;
    char noComment[] = "";
    parameters.cp_comment = noComment;
    // The library refuses more levels than the smaller side can be halved.
    const uint32_t side = pixels.width < pixels.height ? pixels.width : pixels.height;
    // Starting from the library's default of 6, a side of 10 gives 10 >> 5 = 0 and 10 >> 4 = 0,
    // then 10 >> 3 = 1, so 4 resolutions remain.
    while (parameters.numresolution > 1 && (side >> (parameters.numresolution - 1)) == 0)
        --parameters.numresolution;

    opj_image_cmptparm_t components[4];
    std::memset(components, 0, sizeof components);
    for (uint32_t k = 0; k < count; ++k) {
        components[k].dx = components[k].dy = 1;
        components[k].w = pixels.width;
        components[k].h = pixels.height;
        components[k].prec = bits;
        components[k].sgnd = isSigned ? 1 : 0;
    }
    session s;
    s.image = opj_image_create(count, components, count == 1 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
    if (!s.image)
        throw std::bad_alloc();
    s.image->x0 = s.image->y0 = 0;
    s.image->x1 = pixels.width;
    s.image->y1 = pixels.height;
    // Widened before multiplying: 70000 x 70000 does not fit in 32 bits.
    const std::size_t n = std::size_t{pixels.width} * pixels.height;
    for (uint32_t k = 0; k < count; ++k) {
        OPJ_INT32* out = s.image->comps[k].data;
        if (bits == 8) {
            // Component k starts at byte k and recurs every count bytes: green of the third Rgb24
            // pixel is at 1 + 2 * 3 = 7.
            const uint8_t* in = pixels.pixels + k;
            for (std::size_t i = 0; i < n; ++i)
                out[i] = in[i * count];
        } else if (isSigned) {
            // The 16-bit branches need no component step, as the accepted 16-bit formats are all
            // grey. Reading through int16_t keeps the sign when widening to 32 bits.
            const auto* in = reinterpret_cast<const int16_t*>(pixels.pixels);
            for (std::size_t i = 0; i < n; ++i)
                out[i] = in[i];
        } else {
            const auto* in = reinterpret_cast<const uint16_t*>(pixels.pixels);
            for (std::size_t i = 0; i < n; ++i)
                out[i] = in[i];
        }
    }

    writer w;
    w.bytes.resize(0x100000);
    s.stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
    s.codec = opj_create_compress(OPJ_CODEC_J2K);
    if (!s.stream || !s.codec)
        throw std::bad_alloc();
    opj_stream_set_user_data(s.stream, &w, nullptr);
    opj_stream_set_write_function(s.stream, J2kEncoderWrite);
    opj_stream_set_skip_function(s.stream, J2kEncoderSkip);
    opj_stream_set_seek_function(s.stream, J2kEncoderSeek);
    std::string error;
    opj_set_error_handler(s.codec, J2kEncoderKeepError, &error);
    opj_set_warning_handler(s.codec, J2kEncoderQuiet, nullptr);
    opj_set_info_handler(s.codec, J2kEncoderQuiet, nullptr);
    // The four calls must run in this order, and || stops at the first that fails, with the error
    // handler's text ready for the exception.
    if (!opj_setup_encoder(s.codec, &parameters, s.image) || !opj_start_compress(s.codec, s.image, s.stream) ||
        !opj_encode(s.codec, s.stream) || !opj_end_compress(s.codec, s.stream))
        throw j2k_error(error.empty() ? "JPEG 2000 encoding failed" : error);
    opj_stream_destroy(s.stream);
    // Cleared so that the session's destructor does not destroy the stream a second time.
    s.stream = nullptr;
    // Cuts the spare capacity by the highest byte written rather than by position, which a seek
    // may have left further back.
    w.bytes.resize(w.highest);
    m_output = std::move(w.bytes);
}

byte_array j2k_encoder::TakeOutput() { return std::move(m_output); }

}  // namespace ko::codec
