/*
 * Turns a packed DIB into an image object, its samples into float planes in [0, 1], runs the
 * stages on each plane in place and writes the samples back into a copy that becomes a new DIB.
 * ApplyEnhancement picks the 8/24-bit route or the 16-bit one; both build their parameters with
 * MakeParameters and share EnhancePlane, so the order of stages is set in one place. The source
 * image is never written: work goes on in a clone or a conversion held by a unique_ptr until it is
 * released to the caller. A false from EnhancePlane means lack of memory, and the half-processed
 * copy is then dropped.
 */
#include "orvane_io_filter/enhancement.h"

#include <memory>

#include "imaging/dib_conversions.h"
#include "imaging/global_dib.h"
#include "imaging/image.h"
#include "imaging/image16.h"
#include "orvane_io_filter/aligned_buffer.h"
#include "orvane_io_filter/element_loop.h"
#include "orvane_io_filter/fast_imaging.h"
#include "plugin_frame/plugin_module.h"

namespace orvane_io_filter {

namespace {

using FastImaging::AlignedBuffer;
using FastImaging::kMaxWorkingBytes;

uint8_t ByteOf(float v)
{
    // The product is cut, not rounded: 0.5 gives 127.5 and so 127. Nothing is clamped to 255 here,
    // only the low eight bits are kept, so the stages must hold their values within [0, 1].
    const float scaled = v * 255.0f;
    // Converting a float outside the int32_t range is undefined in C++, so such values become 0
    // first. The test is written as a negation so that NaN, which fails both comparisons, is
    // caught too.
    if (!(scaled > -2147483648.0f && scaled < 2147483648.0f))
        return 0;
    return static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int32_t>(scaled)) & 0xFFu);
}

// Leaves the text where the plug-in's host side can read it. The null or false answer remains the
// caller's own job; the callers here ignore this result.
bool OutOfMemory()
{
    qm::plugin_frame::PluginModule::SetError(qm::plugin_frame::kOutOfMemoryText);
    return false;
}

// An 8-bit image without a grey palette counts as grey when every colour
// its pixels use is grey; only the rows' own bytes are read.
bool UsesOnlyGreyColours(const COIPImage& image)
{
    const RGBQUAD* palette = image.GetPalette();
    const DWORD entries = image.GetPaletteCount();
    bool used[256] = {};
    for (DWORD y = 0; y < image.GetHeight(); ++y) {
        const BYTE* row = image.GetBufferRow(y);
        for (DWORD x = 0; x < image.GetWidth(); ++x)
            used[row[x]] = true;
    }
    // Judging only the indices found in the pixels lets an image pass whose palette holds colours
    // that no pixel refers to.
    for (DWORD i = 0; i < 256; ++i) {
        if (!used[i])
            continue;
        // A pixel index beyond the palette has no colour to check, so the image is refused instead
        // of reading past the entries.
        if (i >= entries || !palette)
            return false;
        if (palette[i].rgbRed != palette[i].rgbGreen || palette[i].rgbGreen != palette[i].rgbBlue)
            return false;
    }
    return true;
}

// A row of the plane back to samples of at most maxValue (m as a float).
// The stages keep values in [0, 1]; rounding must not wrap a sample. Below
// m (at most 65535) the whole part is that of a signed conversion, which,
// unlike the unsigned one, has a vector instruction.
QM_IO_KERNEL void SamplesOf(const float* __restrict values, uint16_t* __restrict row, uint32_t width, float m,
                            uint32_t maxValue)
{
    for (uint32_t x = 0; x < width; ++x) {
        const float v = values[x] * m;
        // The choice comes before the conversion, so the integer cast only ever sees values from 0
        // to below m. Negative values and NaN fail the comparison and end as 0. With m = 4095, a
        // value of 0.5 gives 2047.5 and is stored as 2047, while 1.0 reaches m and is stored as
        // maxValue.
        const float inside = v > 0.0f && v < m ? v : 0.0f;
        const uint32_t whole = static_cast<uint32_t>(static_cast<int32_t>(inside));
        row[x] = static_cast<uint16_t>(v >= m ? maxValue : whole);
    }
}

// A row of samples as plane values, each divided by m.
QM_IO_KERNEL void ValuesOf(const uint16_t* __restrict row, float* __restrict values, uint32_t width, float m)
{
    for (uint32_t x = 0; x < width; ++x)
        values[x] = static_cast<float>(row[x]) / m;
}

}  // namespace

// Whole-number division: 50 gives 25, 7 gives 3, and 0 to 3 all give 1.
uint32_t HalvedValue(uint32_t n) { return n / 2 > 1 ? n / 2 : 1; }

// An even quarter is moved up to the next odd number: 28 gives 7, 40 gives 10 and so 11, and
// anything below 12 gives 3.
uint32_t ReducedSize(uint32_t n)
{
    const uint32_t q = n / 4;
    if (q < 3)
        return 3;
    return q % 2 == 0 ? q + 1 : q;
}

EnhanceParameters MakeParameters(const Settings& s, bool stamp)
{
    EnhanceParameters p{};
    p.preprocessingGamma = static_cast<float>(s.preprocessingGamma);
    p.blackCompression = s.blackCompression;
    p.whiteCompression = s.whiteCompression;
    p.sectionsAcross = static_cast<uint32_t>(s.operationSections.cx);
    p.sectionsDown = static_cast<uint32_t>(s.operationSections.cy);
    p.histogramFactor = s.histogramFactor;
    p.noiseMask = static_cast<uint32_t>(s.noiseMask.cx);
    p.definitionMask = static_cast<uint32_t>(s.definitionMask.cx);
    p.gamma = static_cast<float>(s.gamma);
    p.postSharpeningMask = static_cast<uint32_t>(s.postSharpeningMask.cy);
    const uint32_t postFactor = static_cast<uint32_t>(s.postSharpeningFactor);
    const uint32_t definitionFactor = static_cast<uint32_t>(s.definitionFactor);
    p.postSharpeningFactor = static_cast<float>(stamp ? HalvedValue(postFactor) : postFactor);
    p.definitionFactor = static_cast<double>(stamp ? HalvedValue(definitionFactor) : definitionFactor);
    // A stamp is a smaller picture, so its sections and masks shrink along with the factors halved
    // above. ReducedSize never answers 0, so a stamp with pixels always takes the grey path in
    // EnhancePlane.
    if (stamp) {
        p.sectionsAcross = ReducedSize(p.sectionsAcross);
        p.sectionsDown = ReducedSize(p.sectionsDown);
        p.noiseMask = ReducedSize(p.noiseMask);
        p.definitionMask = ReducedSize(p.definitionMask);
        p.postSharpeningMask = ReducedSize(p.postSharpeningMask);
    }
    return p;
}

bool EnhancePlane(float* plane, uint32_t width, uint32_t height, const EnhanceParameters& p)
{
    using namespace FastImaging;
    // Widened before multiplying, so the product is not cut to 32 bits.
    const size_t count = size_t(width) * height;
    // A gamma of 0 or below would raise to 1/0 and fill the plane with NaN.
    if (p.preprocessingGamma != 1.0f && p.preprocessingGamma > 0.0f)
        ApplyGamma(plane, count, p.preprocessingGamma);
    // The settings hold whole percentages and the stages take fractions: 5 becomes 0.05.
    const float black = static_cast<float>(p.blackCompression) / 100.0f;
    const float white = static_cast<float>(p.whiteCompression) / 100.0f;
    if (p.sectionsAcross != 0 && p.sectionsDown != 0 && count != 0) {
        // The compression, the sections and the cross median on greys, the
        // plane written once at the end: the same values as the stages in
        // turn, which write it after each.
        AlignedBuffer<uint8_t> greys(2 * uint64_t(count), kMaxWorkingBytes);
        if (!greys)
            return false;
        // One block serves both planes of bytes: the greys in the first half, their medians in the
        // second. The median needs its neighbours unchanged, so it cannot write over its input.
        // For 160 x 120 the block has 38,400 bytes and the medians start at 19,200.
        uint8_t* grey = greys.data();
        uint8_t* medians = grey + count;
        CompressBlackWhiteToGreys(plane, count, 0.0f, 1.0f, black, white, grey);
        if (!EqualizeSectionGreys(grey, width, height, p.sectionsAcross, p.sectionsDown, p.histogramFactor))
            return false;
        // One entry for each possible byte, so any grey can index it. It must be worked out from
        // the equalised greys, before the median: the median may remove the darkest or brightest
        // grey, and the stretch would then differ from the one EqualizeSections makes.
        float table[256];
        StretchedGreyTable(grey, count, table);
        CrossMedianOfGreys(grey, width, height, medians);
        PlaneOfGreys(medians, count, table, plane);
    } else {
        // With no sections there is no equalisation, and the median works on the compressed floats
        // directly.
        CompressBlackWhite(plane, count, 0.0f, 1.0f, black, white);
        if (!CrossMedian(plane, width, height))
            return false;
    }
    if (p.gamma != 1.0f && p.gamma > 0.0f)
        ApplyGamma(plane, count, p.gamma);
    // From here on the stages work on floats in both cases. A definition or noise mask of 0 is
    // handled inside the stage, which then leaves the plane alone; post-sharpening is skipped by
    // the test below instead.
    if (!EnhanceDefinition(plane, width, height, p.definitionMask, p.definitionFactor))
        return false;
    if (!AdjustNoise(plane, width, height, p.noiseMask))
        return false;
    if (p.postSharpeningMask > 1 && p.postSharpeningFactor != 0.0f &&
        !PostSharpen(plane, width, height, p.postSharpeningMask, p.postSharpeningFactor))
        return false;
    return true;
}

COIPImage* EnhanceImage(const COIPImage* image, const Settings& settings, bool stamp, OSPPositionCallback progress)
{
    if (!image || !image->IsValid())
        return nullptr;
    // Decides the route for the whole function: one plane when the 8-bit indices can serve as the
    // greys themselves, otherwise three planes from 24-bit pixels.
    const bool greyPalette = image->GetBitsPerPixel() == 8 && image->HasGrayscalePalette();
    bool accepted = greyPalette;
    if (!accepted && image->GetBitsPerPixel() == 24)
        accepted = image->IsGreyContent();
    else if (!accepted && image->GetBitsPerPixel() == 8)
        accepted = UsesOnlyGreyColours(*image);
    if (!accepted)
        return nullptr;

    const uint32_t width = image->GetWidth();
    const uint32_t height = image->GetHeight();
    const uint64_t count = uint64_t(width) * height;
    std::unique_ptr<COIPImage> result;
    // An 8-bit image with some other palette is converted, so the three-plane branch below can
    // count on three bytes a pixel.
    if (greyPalette || image->GetBitsPerPixel() == 24)
        result.reset(image->Clone(TRUE));
    else
        result.reset(OIPConvertTo24Bit(image, nullptr));
    if (!result) {
        // Only a failed clone is reported as lack of memory; a failed conversion returns null with
        // no text set here.
        if (greyPalette || image->GetBitsPerPixel() == 24)
            OutOfMemory();
        return nullptr;
    }

    if (greyPalette) {
        AlignedBuffer<float> plane(count, kMaxWorkingBytes);
        // AlignedBuffer is also null for a count of 0, so the count is tested first to tell an
        // empty image from a failed allocation.
        if (count && !plane) {
            OutOfMemory();
            return nullptr;
        }
        float* values = plane.data();
        COIPImage* target = result.get();
        FastImaging::ForEachRow(uint32_t(0), height, width, [&](uint32_t y) {
            const BYTE* row = target->GetBufferRow(y);
            for (uint32_t x = 0; x < width; ++x)
                values[size_t(y) * width + x] = static_cast<float>(row[x]) / 255.0f;
        });
        if (count && !EnhancePlane(values, width, height, MakeParameters(settings, stamp))) {
            OutOfMemory();
            return nullptr;
        }
        FastImaging::ForEachRow(uint32_t(0), height, width, [&](uint32_t y) {
            BYTE* row = target->GetBufferRow(y);
            for (uint32_t x = 0; x < width; ++x)
                row[x] = ByteOf(values[size_t(y) * width + x]);
        });
    } else {
        AlignedBuffer<float> red(count, kMaxWorkingBytes);
        AlignedBuffer<float> green(count, kMaxWorkingBytes);
        AlignedBuffer<float> blue(count, kMaxWorkingBytes);
        if (count && (!red || !green || !blue)) {
            OutOfMemory();
            return nullptr;
        }
        float* planes[3] = {red.data(), green.data(), blue.data()};
        COIPImage* target = result.get();
        FastImaging::ForEachRow(uint32_t(0), height, width, [&](uint32_t y) {
            const BYTE* row = target->GetBufferRow(y);
            for (uint32_t x = 0; x < width; ++x) {
                const size_t i = size_t(y) * width + x;
                // The pixel bytes lie in the order blue, green, red, so red is at offset 2. The
                // write-back below must use the same offsets.
                planes[0][i] = static_cast<float>(row[3 * x + 2]) / 255.0f;
                planes[1][i] = static_cast<float>(row[3 * x + 1]) / 255.0f;
                planes[2][i] = static_cast<float>(row[3 * x]) / 255.0f;
            }
        });
        // Each channel runs alone with the same parameters, so planes that start equal end equal
        // and grey pixels stay grey.
        for (float* plane : planes) {
            if (count && !EnhancePlane(plane, width, height, MakeParameters(settings, stamp))) {
                OutOfMemory();
                return nullptr;
            }
        }
        FastImaging::ForEachRow(uint32_t(0), height, width, [&](uint32_t y) {
            BYTE* row = target->GetBufferRow(y);
            for (uint32_t x = 0; x < width; ++x) {
                const size_t i = size_t(y) * width + x;
                row[3 * x + 2] = ByteOf(planes[0][i]);
                row[3 * x + 1] = ByteOf(planes[1][i]);
                row[3 * x] = ByteOf(planes[2][i]);
            }
        });
    }
    // Reported once, on success only; the callback may be null.
    if (progress)
        progress(1.0);
    return result.release();
}

COIPImage16Bit* EnhanceImage16(const COIPImage16Bit* image, const Settings& settings, bool stamp,
                               OSPPositionCallback progress)
{
    if (!image || !image->IsValid())
        return nullptr;
    std::unique_ptr<COIPImage16Bit> result(image->Clone());
    if (!result) {
        OutOfMemory();
        return nullptr;
    }
    const uint32_t width = result->GetWidth();
    const uint32_t height = static_cast<uint32_t>(result->GetHeight());
    const uint64_t count = uint64_t(width) * height;
    const DWORD bits = result->GetBitsStored();
    // 12 stored bits give 4095. Treating 16 and above as 65535 also keeps the shift below the
    // width of the type. Every such maximum is exact as a float.
    const uint32_t maxValue = bits >= 16 ? 65535u : (1u << bits) - 1u;
    const float m = static_cast<float>(maxValue);
    AlignedBuffer<float> plane(count, kMaxWorkingBytes);
    if (count && !plane) {
        OutOfMemory();
        return nullptr;
    }
    float* values = plane.data();
    COIPImage16Bit* target = result.get();
    FastImaging::ForEachRow(uint32_t(0), height, width, [&](uint32_t y) {
        ValuesOf(target->GetRow(static_cast<LONG>(y)), values + size_t(y) * width, width, m);
    });
    if (count && !EnhancePlane(values, width, height, MakeParameters(settings, stamp))) {
        OutOfMemory();
        return nullptr;
    }
    FastImaging::ForEachRow(uint32_t(0), height, width, [&](uint32_t y) {
        SamplesOf(values + size_t(y) * width, target->GetRow(static_cast<LONG>(y)), width, m, maxValue);
    });
    if (progress)
        progress(1.0);
    return result.release();
}

HGLOBAL ApplyEnhancement(HGLOBAL dib, const Settings& settings, bool stamp, OSPPositionCallback progress)
{
    if (!dib) {
        qm::plugin_frame::PluginModule::SetError(qm::plugin_frame::kNullImageText);
        return nullptr;
    }
    // Kind 5 is the block read as a 16-bit image; all other kinds go through the 8/24-bit reader.
    if (OIPGetGlobalDIBKind(dib) == 5) {
        std::unique_ptr<COIPImage16Bit> source(OIPImage16FromGlobalDIB(dib));
        if (!source)
            return nullptr;
        std::unique_ptr<COIPImage16Bit> enhanced(EnhanceImage16(source.get(), settings, stamp, progress));
        if (!enhanced)
            return nullptr;
        // The new block is separate from the enhanced image, which is freed on return. A null
        // block is still returned, with the out-of-memory text set.
        HGLOBAL block = enhanced->CreateGlobalDIB();
        if (!block)
            OutOfMemory();
        return block;
    }
    std::unique_ptr<COIPImage> source(OIPImageFromGlobalDIB(dib));
    if (!source)
        return nullptr;
    std::unique_ptr<COIPImage> enhanced(EnhanceImage(source.get(), settings, stamp, progress));
    if (!enhanced)
        return nullptr;
    HGLOBAL block = enhanced->CreateGlobalDIB(nullptr, 0);
    if (!block)
        OutOfMemory();
    return block;
}

}  // namespace orvane_io_filter
