// The first byte chooses what the rest feeds: 0 the sniffing exports, 1 the
// raw decoder (a 16-byte frame description, then the data), anything else
// a conversion and a resize of raw pixels between formats the byte picks.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <QImageReader>

#include "Ko/Ko.h"
#include "kobitmap/convert.h"
#include "kobitmap/raw_decoder.h"
#include "kobitmap/resize.h"

namespace {

const uint32_t kFormats[] = {Ko::Gray8,      Ko::Gray16,     Ko::Gray32Float, Ko::Gray64Float, Ko::GrayInt8,
                             Ko::GrayInt16,  Ko::GrayInt32,  Ko::Bgr24,       Ko::Bgr48,       Ko::Bgra32,
                             Ko::Bgra64,     Ko::Pbgra32,    Ko::Rgb24,       Ko::Rgb48,       Ko::Rgb96Float,
                             Ko::Rgb192Float, Ko::RgbInt96,  Ko::Rgba32,      Ko::Rgba64,      Ko::Rgba128Float,
                             Ko::Prgba32,    Ko::Pbgra64,    Ko::Prgba64,     Ko::Prgba128Float, Ko::Indexed8,
                             Ko::PlanarRgb24, Ko::PlanarBgra32, 0x11001,      0x1100C,         0x1100A};
constexpr std::size_t kFormatCount = sizeof kFormats / sizeof kFormats[0];

uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void Sniffing(const uint8_t* data, std::size_t size)
{
    Ko::Handle<Ko::IBitmap> bitmap;
    Ko_ReadBitmap(data, static_cast<UINT>(size), bitmap.ReleaseAndGetAddressOf());
    Ko::Handle<Ko::IBitmapDecoder> decoder;
    if (Ko_CreateBitmapDecoder(data, static_cast<UINT>(size), decoder.ReleaseAndGetAddressOf()) != S_OK || !decoder)
        return;
    const UINT frames = decoder->GetFrameCount();
    for (UINT i = 0; i < frames && i < 4; ++i) {
        Ko::Handle<Ko::IBitmap> frame;
        if (decoder->GetFrame(i, frame.ReleaseAndGetAddressOf()) == S_OK && !!frame)
            (void)frame->GetPixels();
    }
}

void Raw(const uint8_t* data, std::size_t size)
{
    if (size < 16)
        return;
    ko::codec::raw_decoder decoder;
    decoder.SetOption(ko::codec::OptionId::PixelFormat, static_cast<int32_t>(kFormats[data[0] % kFormatCount]));
    // Sizes kept small enough that a frame is quick to make.
    decoder.SetOption(ko::codec::OptionId::Width, static_cast<int32_t>(Load32(data + 4) % 512));
    decoder.SetOption(ko::codec::OptionId::Height, static_cast<int32_t>(Load32(data + 8) % 512));
    decoder.SetOption(ko::codec::OptionId::Mode, static_cast<int32_t>(data[1] % 3));
    try {
        decoder.Open(data + 16, size - 16);
        const uint32_t frames = decoder.GetFrameCount();
        for (uint32_t i = 0; i < frames && i < 3; ++i)
            decoder.DecodeFrame(i);
        decoder.DecodeFrame(frames);
    } catch (const std::exception&) {
    }
}

void Pixels(const uint8_t* data, std::size_t size)
{
    if (size < 8)
        return;
    const uint32_t source = kFormats[data[1] % kFormatCount];
    const uint32_t target = kFormats[data[2] % kFormatCount];
    const uint32_t width = data[3] % 64 + 1;
    ko::pixel_buffer pixels;
    pixels.Allocate(width, 0, source);
    const uint32_t row = pixels.RowSize();
    const uint32_t height = row ? static_cast<uint32_t>((size - 8) / row) : 0;
    pixels.Allocate(width, height > 64 ? 64 : height, source);
    std::memcpy(pixels.pixels, data + 8, pixels.GetByteLength());
    try {
        const ko::pixel_buffer converted = ko::codec::convert_pixels(target, pixels);
        ko::codec::resize_pixels(converted, data[4] % 40 + 1, data[5] % 40 + 1);
    } catch (const std::exception&) {
    }
}

}  // namespace

// Images the imaging component decodes stay at a few tens of megabytes: a
// header that promises a huge picture over a few bytes would only spend the
// run on blank pixels.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QImageReader::setAllocationLimit(32);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    switch (data[0]) {
    case 0: Sniffing(data + 1, size - 1); break;
    case 1: Raw(data + 1, size - 1); break;
    default: Pixels(data, size); break;
    }
    return 0;
}
