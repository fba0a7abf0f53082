/*
 * Routes JPEG calls to one of several library builds. Opening picks the build by sample precision
 * and process, then pairs its function table with the state that build created; later calls go
 * through that pair, so a state never reaches another build's functions. Failures come back as a
 * null context or a nonzero result, and the text is fetched with jpeg_message before the context
 * is closed.
 */
#include "kobitmap/jpeg_binding.h"

#include <new>

#include "jpeg_build.h"

namespace ko::codec {

struct jpeg_context {
    const jpeg_build* build;
    void* state;
};

namespace {

// The lossless flag matters for 8 bits only; 12 and 16 bits have a single build each, whatever the
// process. Other precisions give null, and opening then fails.
const jpeg_build* BuildFor(int precision, bool lossless) noexcept
{
    switch (precision) {
    case 8: return lossless ? &kJpegIjg8 : &kJpegTurbo8;
    case 12: return &kJpegIjg12;
    case 16: return &kJpegIjg16;
    default: return nullptr;
    }
}

jpeg_context* Open(int precision, bool lossless, bool compressing) noexcept
{
    const jpeg_build* build = BuildFor(precision, lossless);
    if (!build)
        return nullptr;
    void* state = compressing ? build->openCompress() : build->openDecompress();
    if (!state)
        return nullptr;
    auto* context = new (std::nothrow) jpeg_context{build, state};
    // Without a context nobody else would hold the state, so it is closed here before null is
    // returned.
    if (!context)
        build->close(state);
    return context;
}

}  // namespace

jpeg_context* jpeg_open_decompress(int precision, bool lossless) noexcept { return Open(precision, lossless, false); }

jpeg_context* jpeg_open_compress(int precision, bool lossless) noexcept { return Open(precision, lossless, true); }

int jpeg_read_header(jpeg_context* context, const uint8_t* data, std::size_t length, jpeg_header* out) noexcept
{
    if (!context || !data || !length || !out)
        return -1;
    return context->build->readHeader(context->state, data, length, out);
}

int jpeg_decompress(jpeg_context* context, uint8_t* buffer, std::size_t size) noexcept
{
    if (!context)
        return -1;
    return context->build->decompress(context->state, buffer, size);
}

int jpeg_setup_compress(jpeg_context* context, const jpeg_image& image, const jpeg_params* params) noexcept
{
    // The build reads samples at its own fixed precision, so an image of another depth is refused
    // before it gets there.
    if (!context || image.bits != static_cast<uint32_t>(context->build->precision))
        return -1;
    return context->build->setupCompress(context->state, image, params);
}

int jpeg_compress(jpeg_context* context, const uint8_t* pixels, std::size_t size) noexcept
{
    if (!context || !pixels || !size)
        return -1;
    return context->build->compress(context->state, pixels, size);
}

void jpeg_close(jpeg_context* context) noexcept
{
    if (!context)
        return;
    context->build->close(context->state);
    delete context;
}

int jpeg_context_precision(const jpeg_context* context) noexcept { return context ? context->build->precision : 0; }

std::string jpeg_message(const jpeg_context* context)
{
    if (!context)
        return {};
    // Must stay at or above the 200 bytes that the table's message function demands.
    char text[256];
    context->build->message(context->state, text);
    return text;
}

}  // namespace ko::codec
