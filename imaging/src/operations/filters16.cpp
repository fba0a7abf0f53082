#include "imaging/filters16.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "imaging/image16.h"
#include "imaging/kernel.h"
#include "imaging/noise_filters.h"
#include "operations/row_loop.h"

using namespace oip_detail;

namespace {

using Result = std::unique_ptr<COIPImage16Bit>;

Result CopyOf(const COIPImage16Bit* source)
{
    if (source == nullptr || !source->IsValid())
        return nullptr;
    Result result(new (std::nothrow) COIPImage16Bit(source, true));
    if (!result || !result->IsValid())
        return nullptr;
    StartRows();
    return result;
}

// result sample (x, y) = value(x, y) over every row, columns in parallel.
template <class Value>
COIPImage16Bit* EachSample(Result result, const Value& value, OSPPositionCallback progress)
{
    const uint32_t W = result->GetWidth();
    const uint32_t H = uint32_t(result->GetHeight());
    for (uint32_t y = 0; y < H; ++y) {
        uint16_t* row = result->GetRow(LONG(y));
        RunColumns(0, W, [&](uint32_t x) { row[x] = static_cast<uint16_t>(value(x, y)); });
        if (!FinishRow(y, H, progress))
            return nullptr;
    }
    return result.release();
}

// The samples with their geometry taken once, so that the per-sample work
// makes no calls through the image.
struct Samples {
    explicit Samples(const COIPImage16Bit& image)
        : base(image.GetSamples()), pitch(image.GetPitch()), width(int(image.GetWidth())), height(int(image.GetHeight()))
    {
    }
    uint16_t At(int x, int y) const
    {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return base[size_t(y) * pitch + size_t(x)];
    }
    const uint16_t* base;
    size_t pitch;
    int width;
    int height;
};

uint32_t CrossMedian16(const COIPImage16Bit& image, int x, int y)
{
    uint32_t a = 0xFFFFFFFFu, b = 0xFFFFFFFFu, c = 0xFFFFFFFFu;
    const int points[5][2] = {{x, y - 1}, {x - 1, y}, {x, y}, {x + 1, y}, {x, y + 1}};
    for (const auto& point : points) {
        int px = point[0];
        int py = point[1];
        OIPClampPoint(int(image.GetWidth()), int(image.GetHeight()), px, py);
        OIPKeepThreeSmallest(image.GetRow(py)[px], a, b, c);
    }
    return c;
}

void Gather16(COIPSampleWindow& window, const Samples& samples, uint32_t height, uint32_t width, int x, int y)
{
    window.Clear();
    for (uint32_t i = 0; i < height; ++i)
        for (uint32_t j = 0; j < width; ++j)
            window.Append(samples.At(x - int(width / 2) + int(j), y - int(height / 2) + int(i)));
}

template <class Rule>
COIPImage16Bit* WindowFilter(const COIPImage16Bit* source, uint32_t height, uint32_t width,
                             OSPPositionCallback progress, const Rule& rule)
{
    Result result = CopyOf(source);
    if (!result)
        return nullptr;
    std::vector<COIPSampleWindow*> windows;
    OIPCreateSampleWindows(windows, source->GetWidth(), size_t(height) * width);
    struct Release {
        std::vector<COIPSampleWindow*>& windows;
        ~Release() { OIPFreeSampleWindows(windows); }
    } release{windows};
    const Samples samples(*source);
    return EachSample(std::move(result), [&](uint32_t x, uint32_t y) {
        COIPSampleWindow& window = *windows[x];
        Gather16(window, samples, height, width, int(x), int(y));
        return rule(window, int(x), int(y));
    }, progress);
}

}  // namespace

double OIPConvolveSample16(const COIPImage16Bit& source, const COIPKernel* kernel, uint32_t x, uint32_t y)
{
    if (kernel == nullptr || kernel->values == nullptr)
        return 0.0;
    const Samples samples(source);
    double sum = 0.0;
    const double* weight = kernel->values;
    for (uint32_t r = 0; r < kernel->height; ++r)
        for (uint32_t c = 0; c < kernel->width; ++c)
            sum += *weight++ *
                   samples.At(int(x) - int(kernel->halfWidth) + int(c), int(y) - int(kernel->halfHeight) + int(r));
    return sum * kernel->scale;
}

COIPImage16Bit* OIPConvolve16(const COIPImage16Bit* source, const COIPKernel* kernel, OSPPositionCallback progress)
{
    Result result = CopyOf(source);
    if (!result)
        return nullptr;
    const double M = result->GetMaxValue();
    return EachSample(std::move(result), [&](uint32_t x, uint32_t y) {
        return uint32_t(std::clamp(OIPConvolveSample16(*source, kernel, x, y), 0.0, M) + 0.5);
    }, progress);
}

COIPImage16Bit* OIPSharpen16(const COIPImage16Bit* source, uint32_t width, uint32_t height, uint32_t percent,
                             OSPPositionCallback progress)
{
    COIPKernel kernel;
    kernel.SetSharpen(width, height, percent);
    return OIPConvolve16(source, &kernel, progress);
}

COIPImage16Bit* OIPSharpen16(const COIPImage16Bit* source, uint32_t size, uint32_t percent, OSPPositionCallback progress)
{
    return OIPSharpen16(source, size, size, percent, progress);
}

COIPImage16Bit* OIPSmooth16(const COIPImage16Bit* source, uint32_t width, uint32_t height, uint32_t percent,
                            OSPPositionCallback progress)
{
    COIPKernel kernel;
    kernel.SetSmooth(width, height, percent);
    return OIPConvolve16(source, &kernel, progress);
}

COIPImage16Bit* OIPSmooth16(const COIPImage16Bit* source, uint32_t size, uint32_t percent, OSPPositionCallback progress)
{
    return OIPSmooth16(source, size, size, percent, progress);
}

COIPImage16Bit* OIPGaussianBlur16(const COIPImage16Bit* source, uint32_t width, uint32_t height,
                                  OSPPositionCallback progress)
{
    COIPKernel kernel;
    kernel.SetGaussian(width, height);
    return OIPConvolve16(source, &kernel, progress);
}

COIPImage16Bit* OIPGaussianBlur16(const COIPImage16Bit* source, uint32_t size, OSPPositionCallback progress)
{
    return OIPGaussianBlur16(source, size, size, progress);
}

COIPImage16Bit* OIPLaplace16(const COIPImage16Bit* source, uint32_t width, uint32_t height, uint32_t strength,
                             OSPPositionCallback progress)
{
    Result result = CopyOf(source);
    if (!result)
        return nullptr;
    COIPKernel kernel;
    kernel.SetLaplace(width, height, double(strength));
    const double M = result->GetMaxValue();
    return EachSample(std::move(result), [&](uint32_t x, uint32_t y) {
        const double v = source->GetRow(LONG(y))[x];
        return uint32_t(std::min(M, std::max(0.0, v + OIPConvolveSample16(*source, &kernel, x, y))) + 0.5);
    }, progress);
}

COIPImage16Bit* OIPLaplace16(const COIPImage16Bit* source, uint32_t size, uint32_t strength, OSPPositionCallback progress)
{
    return OIPLaplace16(source, size, size, strength, progress);
}

COIPImage16Bit* OIPUnsharpMask16(const COIPImage16Bit* source, double amount, uint32_t width, uint32_t height,
                                 OSPPositionCallback progress)
{
    Result result = CopyOf(source);
    if (!result)
        return nullptr;
    COIPKernel kernel;
    kernel.SetGaussian(width, height);
    Result blurred(OIPConvolve16(source, &kernel, progress));
    if (!blurred)
        return nullptr;
    const double M = result->GetMaxValue();
    const uint32_t H = uint32_t(result->GetHeight());
    for (uint32_t y = 0; y < H; ++y) {
        const uint16_t* v = source->GetRow(LONG(y));
        const uint16_t* b = blurred->GetRow(LONG(y));
        uint16_t* out = result->GetRow(LONG(y));
        for (uint32_t x = 0; x < result->GetWidth(); ++x)
            out[x] = uint16_t(std::min(M, std::max(0.0, v[x] + amount * (double(v[x]) - b[x]))) + 0.5);
        if (!FinishRow(y, H, progress))
            return nullptr;
    }
    return result.release();
}

COIPImage16Bit* OIPFastNoiseRemoval16(const COIPImage16Bit* source, OSPPositionCallback progress)
{
    Result result = CopyOf(source);
    if (!result)
        return nullptr;
    const uint32_t W = result->GetWidth();
    const uint32_t H = uint32_t(result->GetHeight());
    if (H <= 2)
        return result.release();
    for (uint32_t y = 1; y + 1 < H; ++y) {
        uint16_t* row = result->GetRow(LONG(y));
        if (W > 2)
            RunColumns(1, W - 1, [&](uint32_t x) { row[x] = uint16_t(CrossMedian16(*source, int(x), int(y))); });
        if (!FinishRow(y, H, progress))
            return nullptr;
    }
    return result.release();
}

COIPImage16Bit* OIPMedian16(const COIPImage16Bit* source, uint32_t height, uint32_t width, OSPPositionCallback progress)
{
    return WindowFilter(source, height, width, progress, [](COIPSampleWindow& window, int, int) -> uint32_t {
        if (window.samples.empty())
            return 0;
        window.Sort();
        return uint32_t(window.samples[window.samples.size() / 2]);
    });
}

COIPImage16Bit* OIPMedian16(const COIPImage16Bit* source, uint32_t size, OSPPositionCallback progress)
{
    return OIPMedian16(source, size, size, progress);
}

COIPImage16Bit* OIPDespeckle16(const COIPImage16Bit* source, uint32_t height, uint32_t width,
                               OSPPositionCallback progress)
{
    return WindowFilter(source, height, width, progress, [source](COIPSampleWindow& window, int x, int y) -> uint32_t {
        const int32_t own = source->GetRow(y)[x];
        if (window.IsWithinCentralBand(own, 0.5))
            return uint32_t(own);
        return CrossMedian16(*source, x, y);
    });
}

COIPImage16Bit* OIPDespeckle16(const COIPImage16Bit* source, uint32_t size, OSPPositionCallback progress)
{
    return OIPDespeckle16(source, size, size, progress);
}
