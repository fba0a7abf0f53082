// Raw JPEG (8-, 12- and 16-bit, DCT and lossless), JPEG-LS and JPEG 2000
// streams fed to the library decoders. The first byte chooses the decoder
// (0 JPEG, 1 JPEG-LS, 2 JPEG 2000, 3 the sniffing decoder) and whether the
// frame description asks for signed samples; the rest is the stream. An image
// or a clear error, never a crash, an over-read or a hang. Images whose
// header promises more than a few million pixels are opened but not decoded:
// a valid header over an empty body would only spend the time on blank rows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>

#define CHARLS_NO_DEPRECATED_WARNING
#include <charls/charls.h>

#include "kobitmap/any_decoder.h"
#include "kobitmap/codec.h"

namespace {

constexpr uint64_t kMaxPixels = 1u << 22;

uint32_t Big16(const uint8_t* p) { return uint32_t{p[0]} << 8 | p[1]; }
uint32_t Big32(const uint8_t* p) { return Big16(p) << 16 | Big16(p + 2); }

// Width x height of the largest frame header anywhere in a JPEG stream: the
// decoder skips segments and resynchronizes on markers, so the frame it
// takes need not be the first that looks like one.
uint64_t JpegPixels(const uint8_t* data, std::size_t size)
{
    uint64_t largest = 0;
    for (std::size_t i = 2; i + 9 <= size; ++i)
        if (data[i] == 0xFF && ((data[i + 1] >= 0xC0 && data[i + 1] <= 0xC3) || (data[i + 1] >= 0xC9 && data[i + 1] <= 0xCB)))
            largest = std::max(largest, uint64_t{Big16(data + i + 5)} * Big16(data + i + 7));
    return largest;
}

// The largest image size of any code-stream (also inside a JP2 file, whose
// boxes may hold bytes that look like one before the real one), or all ones
// when there is none. The size marker's segment starts with its length and
// capabilities (two bytes each), then the grid's width, height and offsets
// (four bytes each): the last byte read is the 24th after the start marker,
// so a marker nearer the end than that is no size.
uint64_t J2kPixels(const uint8_t* data, std::size_t size)
{
    constexpr std::size_t kMarkersAndGrid = 4 + 4 + 16;
    bool found = false;
    uint64_t largest = 0;
    for (std::size_t i = 0; i + kMarkersAndGrid <= size; ++i)
        if (data[i] == 0xFF && data[i + 1] == 0x4F && data[i + 2] == 0xFF && data[i + 3] == 0x51) {
            const uint8_t* grid = data + i + 8;
            const uint32_t right = Big32(grid), bottom = Big32(grid + 4);
            const uint32_t left = Big32(grid + 8), top = Big32(grid + 12);
            found = true;
            if (right >= left && bottom >= top)
                largest = std::max(largest, uint64_t{right - left} * (bottom - top));
        }
    return found ? largest : ~uint64_t{0};
}

uint64_t JpegLsPixels(const uint8_t* data, std::size_t size)
{
    JlsParameters params{};
    if (JpegLsReadHeader(data, size, &params, nullptr) != charls::jpegls_errc::success)
        return 0;
    return uint64_t(uint32_t(params.width)) * uint32_t(params.height);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, std::size_t size)
{
    if (size < 2 || size > (1u << 20))
        return 0;
    const uint8_t choice = input[0];
    // A copy of exactly the stream's length, so that an over-read is caught.
    const std::size_t length = size - 1;
    auto* data = new uint8_t[length];
    std::memcpy(data, input + 1, length);
    const uint32_t kinds[] = {ko::codec::Jpeg, ko::codec::JpegLs, ko::codec::Jpeg2000, ko::codec::Any};
    const uint32_t kind = kinds[choice & 3];
    try {
        auto decoder = ko::codec::create_decoder(kind);
        if (choice & 4)
            decoder->SetOption(ko::codec::OptionId::PixelFormat, int32_t{0x11210});
        (void)decoder->CanDecode(data, length);
        decoder->Open(data, length);
        const uint64_t pixels = std::max({JpegPixels(data, length), J2kPixels(data, length) == ~uint64_t{0} ? 0 : J2kPixels(data, length),
                                          JpegLsPixels(data, length)});
        const bool jp2 = decoder->GetKind() == ko::codec::Jpeg2000 && J2kPixels(data, length) == ~uint64_t{0};
        if (pixels <= kMaxPixels && !jp2 && decoder->GetFrameCount() > 0) {
            (void)decoder->DecodeFrame(0);
            if (choice & 8)
                (void)decoder->DecodeFrame(0);
        }
    } catch (const std::exception&) {
    }
    delete[] data;
    return 0;
}
