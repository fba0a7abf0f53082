#include "imaging/resize.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "imaging/color_reduction.h"
#include "imaging/fills.h"
#include "imaging/image.h"
#include "imaging/image16.h"
#include "imaging/paste.h"
#include "operations/new_result.h"
#include "operations/row_loop.h"

using namespace oip_detail;

namespace {

// n samples of `channels` values each, `inStep` apart, become m samples
// `outStep` apart: every output averages the inputs it covers, each piece
// taken at the value interpolated where it starts. `key` (3 values) marks
// samples left out of the average; an output touching one becomes the key.
template <class T>
void ResampleLine(const T* in, ptrdiff_t inStep, size_t n, T* out, ptrdiff_t outStep, size_t m, int channels,
                  const int* key)
{
    const double ratio = double(m) / double(n);
    const double step = 1.0 / ratio;
    size_t i = 0;
    double need = step;
    double avail = 1.0;
    double acc[3] = {0, 0, 0};
    bool dropped = false;
    const auto isKey = [&](const T* sample) {
        return key != nullptr && int(sample[0]) == key[0] && int(sample[1]) == key[1] && int(sample[2]) == key[2];
    };
    for (size_t emitted = 0; emitted < m;) {
        const T* cur = in + ptrdiff_t(i) * inStep;
        const T* next = i + 1 < n ? cur + inStep : cur;
        const bool keepCur = !isKey(cur);
        const bool keepNext = !isKey(next);
        if (!keepCur || !keepNext)
            dropped = true;
        double v[3];
        for (int c = 0; c < channels; ++c)
            v[c] = (keepCur ? double(cur[c]) : 0.0) * avail + (keepNext ? double(next[c]) : 0.0) * (1 - avail);
        if (need <= avail || i + 1 >= n) {
            T* target = out + ptrdiff_t(emitted) * outStep;
            for (int c = 0; c < channels; ++c)
                target[c] = dropped ? T(key[c]) : static_cast<T>((acc[c] + v[c] * need) * ratio + 0.5);
            avail -= need;
            need = step;
            acc[0] = acc[1] = acc[2] = 0;
            dropped = false;
            ++emitted;
        } else {
            for (int c = 0; c < channels; ++c)
                acc[c] += v[c] * avail;
            need -= avail;
            ++i;
            avail = 1.0;
        }
    }
}

}  // namespace

BOOL OIPResampleInto(const COIPImage* source, COIPImage* destination, COLORREF transparent,
                     OSPPositionCallback progress)
{
    if (source == nullptr || destination == nullptr || !source->IsValid() || !destination->IsValid())
        return FALSE;
    StartRows();
    const DWORD Ws = source->GetWidth();
    const DWORD Hs = source->GetHeight();
    const DWORD Wd = destination->GetWidth();
    const DWORD Hd = destination->GetHeight();
    // The two intermediate pictures, three values a pixel.
    std::vector<BYTE> first;
    std::vector<BYTE> second;
    try {
        first.resize(size_t(Wd) * Hs * 3);
        second.resize(size_t(Wd) * Hd * 3);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    const DWORD bits = source->GetBitsPerPixel();
    const bool grey = bits == 8 && source->HasGrayscalePalette();
    int keyValues[3] = {GetBValue(transparent), GetGValue(transparent), GetRValue(transparent)};
    const int* key = (bits == 24 && transparent != kOIPNoColor) ? keyValues : nullptr;
    std::vector<BYTE> line(size_t(Ws) * 3);
    for (DWORD r = 0; r < Hs; ++r) {
        const BYTE* row = source->GetBufferRow(r);
        int channels = 3;
        const BYTE* samples = row;
        if (bits == 1 || grey) {
            channels = 1;
            for (DWORD x = 0; x < Ws; ++x)
                line[3 * x] = bits == 1 ? BYTE(source->GetBit(x, r)) : row[x];
            samples = line.data();
        } else if (bits == 8) {
            for (DWORD x = 0; x < Ws; ++x) {
                RGBQUAD entry{};
                source->GetPaletteEntry(row[x], &entry);
                line[3 * x] = entry.rgbBlue;
                line[3 * x + 1] = entry.rgbGreen;
                line[3 * x + 2] = entry.rgbRed;
            }
            samples = line.data();
        }
        ResampleLine(samples, 3, Ws, first.data() + size_t(r) * Wd * 3, 3, Wd, channels, key);
        if (!FinishRow(r, 3 * Hs, progress))
            return FALSE;
    }
    for (DWORD c = 0; c < Wd; ++c) {
        ResampleLine(first.data() + size_t(c) * 3, ptrdiff_t(Wd) * 3, Hs, second.data() + size_t(c) * 3,
                     ptrdiff_t(Wd) * 3, Hd, 3, key);
        if (!FinishRow(Wd + c, 3 * Wd, progress))
            return FALSE;
    }
    const DWORD destinationBits = destination->GetBitsPerPixel();
    if (destinationBits == 8 && !destination->HasGrayscalePalette()) {
        if (progress != nullptr)
            progress(1.0);
        COIPImage picture;
        if (!picture.Create("Temp", Wd, Hd, 1, 1, 24))
            return FALSE;
        for (DWORD r = 0; r < Hd; ++r)
            std::memcpy(picture.GetBufferRow(r), second.data() + size_t(r) * Wd * 3, size_t(Wd) * 3);
        COIPColorReduction reduction(5);
        auto* palette = new (std::nothrow) RGBQUAD[256]();
        if (palette == nullptr)
            return FALSE;
        unsigned count = 0;
        if (!reduction.BuildPalette(&picture, palette, &count, Wd, Hd, nullptr)) {
            delete[] palette;
            return FALSE;
        }
        for (unsigned i = count; i < 256; ++i)
            palette[i] = palette[0];
        destination->SetPalette(256, palette);
        return reduction.Reduce(&picture, destination, nullptr);
    }
    for (DWORD r = 0; r < Hd; ++r) {
        const BYTE* from = second.data() + size_t(r) * Wd * 3;
        if (destinationBits == 24) {
            std::memcpy(destination->GetBufferRow(r), from, size_t(Wd) * 3);
        } else if (destinationBits == 8) {
            BYTE* to = destination->GetBufferRow(r);
            for (DWORD x = 0; x < Wd; ++x)
                to[x] = from[3 * x];
        } else {
            for (DWORD x = 0; x < Wd; ++x)
                destination->SetBit(x, r, from[3 * x] & 1);
        }
        if (!FinishRow(2 * Hd + r, 3 * Hd, progress))
            return FALSE;
    }
    return TRUE;
}

COIPImage* OIPResizeToSize(const COIPImage* image, bool resample, DWORD width, DWORD height, LONG xResolution,
                           LONG yResolution, COLORREF transparent, OSPPositionCallback progress)
{
    if (image == nullptr || !image->IsValid())
        return nullptr;
    StartRows();
    std::unique_ptr<COIPImage> result(NewResultLike(*image, width, height, xResolution, yResolution));
    if (!result)
        return nullptr;
    const BOOL done = resample ? OIPResampleInto(image, result.get(), transparent, progress)
                               : OIPPasteImage(image, result.get(), 0, 0, transparent, progress);
    return done ? result.release() : nullptr;
}

namespace {

DWORD Scaled(DWORD size, double factor)
{
    const double value = std::trunc(size * factor + 0.5);
    if (!(value >= 0) || value > 0xFFFFFFFFu)
        return 0xFFFFFFFFu;  // refused by Create
    return value < 1 ? 1 : DWORD(value);
}

LONG ScaledResolution(LONG resolution, double factor)
{
    return static_cast<LONG>(std::trunc(resolution * factor + 0.5));
}

}  // namespace

COIPImage* OIPResize(const COIPImage* image, double factor, COLORREF transparent, OSPPositionCallback progress)
{
    if (image == nullptr || factor == 0 || !(factor > 0))
        return nullptr;
    return OIPResizeToSize(image, true, Scaled(image->GetWidth(), factor), Scaled(image->GetHeight(), factor),
                           ScaledResolution(image->GetXResolution(), factor),
                           ScaledResolution(image->GetYResolution(), factor), transparent, progress);
}

COIPImage* OIPResizeToFit(const COIPImage* image, DWORD maximumWidth, DWORD maximumHeight,
                          OSPPositionCallback progress)
{
    if (image == nullptr || image->GetWidth() == 0 || image->GetHeight() == 0)
        return nullptr;
    const double factor =
        std::min(double(maximumWidth) / image->GetWidth(), double(maximumHeight) / image->GetHeight());
    return OIPResize(image, factor, kOIPNoColor, progress);
}

SIZE OIPCalculateFitSize(const COIPImage* image, DWORD maximumWidth, DWORD maximumHeight, double* scale)
{
    if (image == nullptr || image->GetWidth() == 0 || image->GetHeight() == 0)
        return SIZE{0, 0};
    const double s = std::min(double(maximumWidth) / image->GetWidth(), double(maximumHeight) / image->GetHeight());
    if (scale != nullptr)
        *scale = s;
    return SIZE{LONG(std::trunc(image->GetWidth() * s + 0.5)), LONG(std::trunc(image->GetHeight() * s + 0.5))};
}

COIPImage* OIPExtendCanvas(const COIPImage* image, int left, int top, int right, int bottom, COLORREF fill,
                           COLORREF transparent, OSPPositionCallback progress)
{
    if (image == nullptr)
        return nullptr;
    if (left == 0 && top == 0 && right == 0 && bottom == 0)
        return image->Clone(TRUE);
    if (!image->IsValid())
        return nullptr;
    const int64_t width = int64_t(image->GetWidth()) + left + right;
    const int64_t height = int64_t(image->GetHeight()) + top + bottom;
    if (width <= 0 || height <= 0 || width > 0xFFFFFFFFll || height > 0xFFFFFFFFll)
        return nullptr;
    std::unique_ptr<COIPImage> result(
        NewResultLike(*image, DWORD(width), DWORD(height), image->GetXResolution(), image->GetYResolution()));
    if (!result)
        return nullptr;
    if (fill != kOIPNoColor)
        OIPFillImageColorref(result.get(), fill);
    if (!OIPPasteImage(image, result.get(), left, top, transparent, progress))
        return nullptr;
    return result.release();
}

BOOL OIPResampleInto16(const COIPImage16Bit* source, COIPImage16Bit* destination, OSPPositionCallback progress)
{
    if (source == nullptr || destination == nullptr || !source->IsValid() || !destination->IsValid() ||
        source->GetBitsStored() != destination->GetBitsStored())
        return FALSE;
    StartRows();
    const DWORD Ws = source->GetWidth();
    const DWORD Hs = DWORD(source->GetHeight());
    const DWORD Wd = destination->GetWidth();
    const DWORD Hd = DWORD(destination->GetHeight());
    std::vector<uint16_t> first;
    std::vector<uint16_t> second;
    try {
        first.resize(size_t(Wd) * Hs);
        second.resize(size_t(Wd) * Hd);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    for (DWORD r = 0; r < Hs; ++r) {
        ResampleLine(source->GetRow(LONG(r)), 1, Ws, first.data() + size_t(r) * Wd, 1, Wd, 1, nullptr);
        if (!FinishRow(r, 3 * Hs, progress))
            return FALSE;
    }
    for (DWORD c = 0; c < Wd; ++c) {
        ResampleLine(first.data() + c, ptrdiff_t(Wd), Hs, second.data() + c, ptrdiff_t(Wd), Hd, 1, nullptr);
        if (!FinishRow(Wd + c, 3 * Wd, progress))
            return FALSE;
    }
    for (DWORD r = 0; r < Hd; ++r) {
        std::memcpy(destination->GetRow(LONG(r)), second.data() + size_t(r) * Wd, size_t(Wd) * 2);
        if (!FinishRow(2 * Hd + r, 3 * Hd, progress))
            return FALSE;
    }
    return TRUE;
}

COIPImage16Bit* OIPResizeToSize16(const COIPImage16Bit* image, DWORD width, DWORD height, LONG xResolution,
                                  LONG yResolution, OSPPositionCallback progress)
{
    if (image == nullptr || !image->IsValid())
        return nullptr;
    StartRows();
    auto result = std::make_unique<COIPImage16Bit>();
    if (!result->Create(width, LONG(height), width, image->GetBitsStored(), xResolution, yResolution))
        return nullptr;
    if (!OIPResampleInto16(image, result.get(), progress))
        return nullptr;
    return result.release();
}

COIPImage16Bit* OIPResize16(const COIPImage16Bit* image, double factor, OSPPositionCallback progress)
{
    if (image == nullptr || factor == 0 || !(factor > 0))
        return nullptr;
    return OIPResizeToSize16(image, Scaled(image->GetWidth(), factor), Scaled(DWORD(image->GetHeight()), factor),
                             ScaledResolution(image->GetXResolution(), factor),
                             ScaledResolution(image->GetYResolution(), factor), progress);
}
