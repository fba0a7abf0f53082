/*
 * Encodes pixel buffers as JPEG and appends each image to one output. Encode turns the codec's
 * options into library parameters, puts colour into red-first order, opens a context for the
 * sample depth and process, and compresses; the library hands its bytes to AppendTo, which writes
 * straight into the output member. Several images can thus gather there until TakeOutput moves
 * them out. The context outlives the call and is closed by the next Encode or by the destructor.
 */
#include "kobitmap/jpeg_encoder.h"

#include <new>
#include <stdexcept>

#include "kobitmap/codec_errors.h"
#include "kobitmap/convert.h"
#include "kobitmap/jpeg_binding.h"
#include "kobitmap/pixel_format.h"

namespace ko::codec {

namespace {

constexpr std::size_t kGrowth = 0x20000;

void AppendTo(void* context, const uint8_t* bytes, std::size_t count)
{
    if (bytes && count)
        static_cast<byte_array*>(context)->append(bytes, count, kGrowth);
}

// An integer option; another alternative raises std::bad_variant_access.
std::optional<int32_t> IntegerOption(const basic_codec& codec, OptionId id)
{
    const auto value = codec.GetOption(id);
    if (!value)
        return std::nullopt;
    return std::get<int32_t>(*value);
}

// Missing options keep the defaults of jpeg_params, and so do quality, smoothing and predictor
// values out of range. An unknown mode becomes 0 instead.
jpeg_params ParamsOf(const basic_codec& codec)
{
    jpeg_params params;
    if (const auto mode = IntegerOption(codec, OptionId::Mode))
        params.mode = *mode >= 0 && *mode <= 3 ? *mode : 0;
    if (const auto quality = IntegerOption(codec, OptionId::JpegQuality); quality && *quality >= 1 && *quality <= 99)
        params.quality = *quality;
    if (const auto optimize = IntegerOption(codec, OptionId::JpegOptimize))
        params.optimize = *optimize != 0;
    if (const auto smoothing = IntegerOption(codec, OptionId::JpegSmoothing); smoothing && *smoothing >= 0 && *smoothing <= 100)
        params.smoothing = *smoothing;
    // Predictor and point transform are read for the lossless mode only, so even a value of the
    // wrong type goes unnoticed in the other modes.
    if (params.mode == JpegLossless) {
        if (const auto predictor = IntegerOption(codec, OptionId::JpegPredictor); predictor && *predictor >= 1 && *predictor <= 7)
            params.predictor = *predictor;
        if (const auto transform = IntegerOption(codec, OptionId::JpegPointTransform))
            params.pointTransform = *transform;
    }
    return params;
}

// Blue-first colour becomes red first, as every other encoder stores it.
uint32_t RedFirst(uint32_t format) noexcept
{
    switch (format) {
    case Ko::Bgr24: return Ko::Rgb24;
    case Ko::Bgra32: return Ko::Rgba32;
    case Ko::Bgr48: return Ko::Rgb48;
    case Ko::Bgra64: return Ko::Rgba64;
    default: return format;
    }
}

}  // namespace

jpeg_encoder::~jpeg_encoder() { jpeg_close(m_context); }

void jpeg_encoder::Encode(const pixel_buffer& frame)
{
    // The member is nulled right after closing because the checks below can throw, and the
    // destructor would otherwise close the same context again.
    jpeg_close(m_context);
    m_context = nullptr;
    // Measured on the incoming frame but used for the converted pixels too. That holds because
    // RedFirst changes the channel order and not the sample size; a new mapping there must keep
    // this.
    const uint32_t bits = pixel_format::BitsPerSample(frame.format);
    if (bits != 8 && bits != 12 && bits != 16)
        throw std::runtime_error("Unsupported format");
    jpeg_params params = ParamsOf(*this);
    // The 16-bit library build codes the lossless process only.
    if (bits == 16 && params.mode != JpegLossless)
        throw std::runtime_error("Unsupported format");
    params.write = AppendTo;
    // The library writes through this pointer during compression, so the output must not be moved
    // away until Encode is done.
    params.writeContext = &m_output;
    const uint32_t target = RedFirst(frame.format);
    const pixel_buffer pixels = target == frame.format ? frame : convert_pixels(target, frame);
    jpeg_image image;
    const uint32_t model = pixel_format::ColorModelOf(pixels.format);
    image.colorKind = model == pixel_format::Grey ? JpegColorGrey : model == pixel_format::Color ? JpegColorRgb : JpegColorNone;
    image.width = pixels.width;
    image.height = pixels.height;
    image.components = pixel_format::SamplesPerPixel(pixels.format);
    image.bits = bits;
    image.pixels = pixels;
    m_context = jpeg_open_compress(static_cast<int>(bits), params.mode == JpegLossless);
    if (!m_context)
        throw std::bad_alloc();
    // A failed image leaves what earlier images wrote.
    const std::size_t before = m_output.size();
    if (jpeg_setup_compress(m_context, image, &params) != 0 ||
        jpeg_compress(m_context, pixels.pixels, pixels.GetByteLength()) != 0) {
        // If the first image took 5000 bytes and the second fails after 1200 more, the output is
        // cut back to 5000.
        m_output.resize(before);
        // The text lives in the context, which therefore stays open here and is released later
        // through m_context.
        std::string text = jpeg_message(m_context);
        throw jpeg_error(text.empty() ? "Unsupported format" : text);
    }
}

byte_array jpeg_encoder::TakeOutput() { return std::move(m_output); }

}  // namespace ko::codec
