// DICOM images from hostile bytes. Input that is a Part 10 file (a preamble
// and "DICM") is opened as it is through Ko_CreateBitmapDecoder and every
// frame decoded. Any other input describes a dataset: its first 24 bytes
// choose the pixel attributes (size, bits, samples, photometric
// interpretation, sign, planar layout, bits stored, high bit, transfer
// syntax, a palette) and the fragment lengths; the rest are the fragments.
// That dataset is written, opened the same way, and its image re-encoded
// into a syntax the input picks. An image or a clear error, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Ko/Ko.h"

namespace {

constexpr UINT kMaxFrames = 6;

const char* const kPhotometric[] = {nullptr,        "MONOCHROME1", "MONOCHROME2",   "PALETTE COLOR", "RGB",
                                    "YBR_FULL",     "YBR_FULL_422", "YBR_RCT",      "ARGB",          "junk"};
const char* const kSyntaxes[] = {nullptr,
                                 "1.2.840.10008.1.2",
                                 "1.2.840.10008.1.2.1",
                                 "1.2.840.10008.1.2.5",
                                 "1.2.840.10008.1.2.4.50",
                                 "1.2.840.10008.1.2.4.51",
                                 "1.2.840.10008.1.2.4.57",
                                 "1.2.840.10008.1.2.4.70",
                                 "1.2.840.10008.1.2.4.80",
                                 "1.2.840.10008.1.2.4.81",
                                 "1.2.840.10008.1.2.4.90",
                                 "1.2.840.10008.1.2.4.91"};
constexpr std::size_t kSyntaxCount = sizeof kSyntaxes / sizeof kSyntaxes[0];
const uint16_t kBits[] = {1, 8, 12, 16, 32, 0, 8, 16};
const uint16_t kSamples[] = {1, 3, 1, 4, 0, 3, 2, 1};

void DecodeAll(const uint8_t* data, std::size_t size)
{
    Ko::Handle<Ko::IBitmapDecoder> decoder;
    if (Ko_CreateBitmapDecoder(data, static_cast<UINT>(size), decoder.ReleaseAndGetAddressOf()) != S_OK || !decoder)
        return;
    const UINT frames = decoder->GetFrameCount();
    for (UINT i = 0; i < frames && i < kMaxFrames; ++i) {
        Ko::Handle<Ko::IBitmap> frame;
        if (decoder->GetFrame(i, frame.ReleaseAndGetAddressOf()) == S_OK && !!frame)
            (void)frame->GetPixels();
    }
}

void SetNumber(const Ko::Dicom::Dataset& dataset, uint32_t tag, uint64_t value)
{
    dataset.GetOrCreate(tag, 0x5355 /*US*/).SetUInt64(0, value);
}

void SetText(const Ko::Dicom::Dataset& dataset, uint32_t tag, const char* text)
{
    if (text)
        dataset.GetOrCreate(tag).SetString(0, text);
}

void Described(const uint8_t* data, std::size_t size)
{
    if (size < 24)
        return;
    Ko::Dicom::Dataset dataset;
    if (!dataset.Get())
        return;
    SetText(dataset, 0x00020010, kSyntaxes[data[8] % kSyntaxCount]);
    SetText(dataset, 0x00020002, "1.2.840.10008.5.1.4.1.1.7");
    SetText(dataset, 0x00020003, "1.2.3");
    // Small sizes keep one input well under a second.
    SetNumber(dataset, 0x00280010, data[0] % 48);
    SetNumber(dataset, 0x00280011, data[1] % 48);
    SetNumber(dataset, 0x00280100, kBits[data[2] % 8]);
    if (data[3] & 0x80)
        SetNumber(dataset, 0x00280002, kSamples[data[3] % 8]);
    SetText(dataset, 0x00280004, kPhotometric[data[4] % 10]);
    if (data[5] & 1)
        SetNumber(dataset, 0x00280103, (data[5] >> 1) & 1);
    if (data[5] & 4)
        SetNumber(dataset, 0x00280006, (data[5] >> 3) & 1);
    if (data[6] & 0x80)
        SetNumber(dataset, 0x00280101, data[6] % 40);
    if (data[7] & 0x80)
        SetNumber(dataset, 0x00280102, data[7] % 40);
    if (data[10] & 1) {
        const uint8_t* table = data + 14;
        for (uint32_t c = 0; c < 3; ++c) {
            const Ko::Dicom::Element descriptor = dataset.GetOrCreate(0x00281101 + c, 0x5355);
            descriptor.SetUInt64(0, data[11] | (data[12] & 1) << 8);
            descriptor.SetUInt64(1, 0);
            descriptor.SetUInt64(2, data[13] & 1 ? 16 : 8);
            dataset.GetOrCreate(0x00281201 + c, 0x574F /*OW*/).SetBytes(table, 8);
        }
    }
    if (data[10] & 2)
        SetText(dataset, 0x20500020, data[10] & 4 ? "INVERSE" : "IDENTITY");
    if (data[10] & 8) {
        SetText(dataset, 0x00281050, "100");
        SetText(dataset, 0x00281051, data[10] & 16 ? "0" : "50");
        SetText(dataset, 0x00281052, "-10");
        SetText(dataset, 0x00281053, "2");
    }
    // Up to four fragments, each as long as two header bytes say (the last
    // takes what is left).
    const Ko::Dicom::Element pixels = dataset.GetOrCreate(0x7FE00010, 0x424F /*OB*/);
    const uint8_t* rest = data + 24;
    std::size_t left = size - 24;
    const UINT fragments = data[9] % 4 + 1;
    for (UINT i = 0; i < fragments; ++i) {
        std::size_t length = i + 1 == fragments ? left : (data[16 + 2 * i] | data[17 + 2 * i] << 8) % (left + 1);
        static const uint8_t none = 0;
        pixels.SetFragment(i, length ? rest : &none, static_cast<UINT>(length));
        rest += length;
        left -= length;
    }

    Ko::Handle<Ko::IBuffer> bytes;
    if (Ko_WriteDicomDataset(dataset.Get(), bytes.ReleaseAndGetAddressOf()) == S_OK && !!bytes)
        DecodeAll(static_cast<const uint8_t*>(bytes->GetData()), bytes->GetSize());

    const Ko::Dicom::Image image(dataset);
    if (!image.Get())
        return;
    const char* target = kSyntaxes[data[15] % kSyntaxCount];
    if (target && image.SetTransferSyntax(target)) {
        for (UINT i = 0; i < image.GetFrameCount() && i < kMaxFrames; ++i)
            (void)image.GetFrame(i).Get();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size > (1u << 17))
        return 0;
    if (size >= 132 && std::memcmp(data + 128, "DICM", 4) == 0)
        DecodeAll(data, size);
    else
        Described(data, size);
    return 0;
}
