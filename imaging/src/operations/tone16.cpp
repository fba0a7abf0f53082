/*
 * Tone operations on 16-bit images, each working on its own copy and leaving the source as it was.
 * Start makes the copy, a first pass gathers a range or a histogram where the operation needs one,
 * MapSamples rewrites the copy in place, and Finish hands it to the caller. A null result stands
 * for an unusable source, lack of memory or Esc. M in the formulas is the image's largest sample
 * value.
 */
#include "imaging/tone16.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "imaging/image16.h"
#include "imaging/row_loop.h"

using namespace oip_detail;

namespace {

using Result = std::unique_ptr<COIPImage16Bit>;

// The frame: a copy of the source, the flag cleared.
Result Start(const COIPImage16Bit* source)
{
    if (source == nullptr || !source->IsValid())
        return nullptr;
    Result result(new (std::nothrow) COIPImage16Bit(source, true));
    if (!result || !result->IsValid())
        return nullptr;
    StartRows();
    return result;
}

// Every sample through map(value, clamped to M); rows in order, columns in
// parallel; progress (offset + y) / (scale × H).
template <class Map>
bool MapSamples(COIPImage16Bit& image, const Map& map, uint32_t offset, uint32_t scale, OSPPositionCallback progress)
{
    const uint32_t height = uint32_t(image.GetHeight());
    const uint32_t maximum = image.GetMaxValue();
    for (uint32_t y = 0; y < height; ++y) {
        uint16_t* row = image.GetRow(LONG(y));
        // For rows wider than 1024 samples map runs on several threads at once, so it may read
        // what it captured but must not change it.
        RunColumns(0, image.GetWidth(), [&](uint32_t x) {
            row[x] = static_cast<uint16_t>(map(std::min<uint32_t>(row[x], maximum)));
        }, 1024);
        // With offset H and scale 2 the reports go from H / 2H = 0.5 to (2H − 1) / 2H, carrying on
        // where ScanSamples ended.
        if (!FinishRow(offset + y, scale * height, progress))
            return false;
    }
    return true;
}

// A first pass over the rows: visit(value clamped to M), Esc and progress y / (2H).
template <class Visit>
bool ScanSamples(const COIPImage16Bit& image, const Visit& visit, OSPPositionCallback progress)
{
    const uint32_t height = uint32_t(image.GetHeight());
    const uint32_t maximum = image.GetMaxValue();
    for (uint32_t y = 0; y < height; ++y) {
        const uint16_t* row = image.GetRow(LONG(y));
        // Kept on one thread because the visitors change shared state, the extremes or the
        // histogram, without locking.
        for (uint32_t x = 0; x < image.GetWidth(); ++x)
            visit(std::min<uint32_t>(row[x], maximum));
        if (!FinishRow(y, 2 * height, progress))
            return false;
    }
    return true;
}

COIPImage16Bit* Finish(Result& result, bool done)
{
    // On false the Result still owns the half-changed frame and frees it when the calling
    // operation returns.
    return done ? result.release() : nullptr;
}

}  // namespace

COIPImage16Bit* OIPInvert16(const COIPImage16Bit* source, OSPPositionCallback progress)
{
    Result result = Start(source);
    if (!result)
        return nullptr;
    const uint32_t M = result->GetMaxValue();
    // Complement within the bits of M: for M = 4095, v = 100 gives 3995.
    return Finish(result, MapSamples(*result, [M](uint32_t v) { return ~v & M; }, 0, 1, progress));
}

// Each level goes to the share of samples at or below it, scaled to 0 … M − 1. With M = 255 and
// half of the samples at or below k, the entry is trunc(0.5 × 254 + 0.5) = 127.
COIPImage16Bit* OIPEqualize16(const COIPImage16Bit* source, OSPPositionCallback progress)
{
    Result result = Start(source);
    if (!result)
        return nullptr;
    const uint32_t M = result->GetMaxValue();
    std::vector<uint32_t> table;
    try {
        std::vector<uint64_t> counts(size_t(M) + 1, 0);
        // Counting neither polls Esc nor reports, so the mapping alone covers the progress range.
        // The clamp keeps the index inside the M + 1 counters.
        for (LONG y = 0; y < result->GetHeight(); ++y)
            for (uint32_t x = 0; x < result->GetWidth(); ++x)
                ++counts[std::min<uint32_t>(result->GetRow(y)[x], M)];
        table.resize(size_t(M) + 1);
        const double total = double(result->GetWidth()) * double(result->GetHeight());
        double c = 0;
        for (uint32_t k = 0; k <= M; ++k) {
            c = std::min(1.0, c + double(counts[k]) / total);
            table[k] = std::min<uint32_t>(uint32_t(c * (M - 1) + 0.5), M - 1);
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return Finish(result, MapSamples(*result, [&table](uint32_t v) { return table[v]; }, 0, 1, progress));
}

// Stretches the range found by the first pass to 0 … M. For extremes 100 and 300 and M = 4095, v =
// 200 gives 2047.5, stored as 2047. An image of a single value becomes all 0, which avoids
// dividing by zero.
COIPImage16Bit* OIPNormalize16(const COIPImage16Bit* source, OSPPositionCallback progress)
{
    Result result = Start(source);
    if (!result)
        return nullptr;
    const uint32_t M = result->GetMaxValue();
    uint32_t smallest = M;
    uint32_t largest = 0;
    if (!ScanSamples(*result, [&](uint32_t v) {
            smallest = std::min(smallest, v);
            largest = std::max(largest, v);
        }, progress))
        return nullptr;
    const uint32_t H = uint32_t(result->GetHeight());
    return Finish(result, MapSamples(*result, [=](uint32_t v) -> uint32_t {
        if (largest == smallest)
            return 0;
        return uint32_t(double(v - smallest) / double(largest - smallest) * M);
    }, H, 2, progress));
}

// Stretches lo … hi to 0 … M and clips what lies outside. highFraction is counted down from the
// top, so 0.01 for both trims about one per cent at either end.
COIPImage16Bit* OIPNormalizePercentile16(const COIPImage16Bit* source, double lowFraction, double highFraction,
                                         OSPPositionCallback progress)
{
    Result result = Start(source);
    if (!result)
        return nullptr;
    const uint32_t M = result->GetMaxValue();
    std::vector<uint64_t> counts;
    try {
        counts.assign(size_t(M) + 1, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (!ScanSamples(*result, [&](uint32_t v) { ++counts[v]; }, progress))
        return nullptr;
    // Samples at exactly 0 or M are left out of the total, so large areas at either extreme do not
    // raise the thresholds L and U.
    uint64_t T = 0;
    for (uint32_t k = 1; k + 1 <= M; ++k)
        T += counts[k];
    const auto L = uint64_t(double(T) * lowFraction);
    const auto U = uint64_t(double(T) * highFraction);
    uint32_t lo = 0;
    uint64_t sum = 0;
    for (uint32_t k = 1; k <= M; ++k) {
        sum += counts[k];
        if (counts[k] != 0 && sum >= L) {
            lo = k;
            break;
        }
    }
    uint32_t hi = 0;
    sum = 0;
    for (uint32_t k = M - 1; k >= 1; --k) {
        sum += counts[k];
        if (counts[k] != 0 && sum >= U) {
            hi = k;
            break;
        }
    }
    // Also reached when no level between 0 and M is occupied, as hi then stays 0. The copy is
    // returned unstretched, and hi − lo below can neither be zero nor wrap.
    if (lo >= hi)
        return result.release();
    const uint32_t H = uint32_t(result->GetHeight());
    return Finish(result, MapSamples(*result, [=](uint32_t v) -> uint32_t {
        if (v < lo)
            return 0;
        if (v > hi)
            return M;
        return uint32_t(double(v - lo) / double(hi - lo) * M);
    }, H, 2, progress));
}

COIPImage16Bit* OIPNormalizePercent16(const COIPImage16Bit* source, unsigned lowPercent, unsigned highPercent,
                                      OSPPositionCallback progress)
{
    return OIPNormalizePercentile16(source, lowPercent / 100.0, highPercent / 100.0, progress);
}

COIPImage16Bit* OIPGamma16(const COIPImage16Bit* source, double gamma, OSPPositionCallback progress)
{
    Result result = Start(source);
    if (!result)
        return nullptr;
    if (gamma <= 0 || gamma == 1)
        return result.release();
    const double M = result->GetMaxValue();
    const double e = 1 / gamma;
    return Finish(result, MapSamples(*result, [=](uint32_t v) {
        // A gamma above 1 brightens: gamma 2 with M = 4095 takes 1024 to 2047.
        return uint32_t(std::min(M, M * std::pow(v / M, e)));
    }, 0, 1, progress));
}

// Piecewise linear: low goes to 0, middle to h, high to 2h. For 50, 100, 200 and maximum 255, h is
// 127: v = 75 gives 63, 150 gives 190, and 200 or more gives 254.
uint32_t OIPLevelsMap(uint32_t v, uint32_t low, uint32_t middle, uint32_t high, uint32_t maximum)
{
    const uint32_t h = maximum / 2;
    uint32_t result;
    // The order of the tests protects the unsigned differences and the divisions: middle − low is
    // used only for low ≤ v < middle, high − middle only for middle < v < high.
    if (v < middle)
        result = (middle < low || v < low) ? 0 : uint32_t(double(v - low) * h / double(middle - low));
    else if (v == middle)
        result = h;
    else if (middle >= maximum || middle >= high)
        result = h;
    else if (v >= high)
        result = 2 * h;
    else
        result = uint32_t(h + double(h) / double(high - middle) * double(v - middle));
    return std::min(result, maximum);
}

COIPImage16Bit* OIPLevels16(const COIPImage16Bit* source, uint32_t low, uint32_t middle, uint32_t high,
                            OSPPositionCallback progress)
{
    Result result = Start(source);
    if (!result)
        return nullptr;
    const uint32_t M = result->GetMaxValue();
    return Finish(result, MapSamples(*result, [=](uint32_t v) { return OIPLevelsMap(v, low, middle, high, M); }, 0,
                                     1, progress));
}

COIPImage16Bit* OIPBrightnessContrast16(const COIPImage16Bit* source, int brightness, int contrast,
                                        OSPPositionCallback progress)
{
    Result result = Start(source);
    if (!result)
        return nullptr;
    const double M = result->GetMaxValue();
    // Contrast moves values away from m by a percentage of their distance. With 12 stored bits, M
    // = 4095, contrast 50 and brightness 10, v = 3000 gives 3000 + 476 + 409.5, stored as 3885.
    const double m = std::pow(2.0, double(result->GetBitsStored()) - 1);
    return Finish(result, MapSamples(*result, [=](uint32_t v) {
        const double t = v + (v - m) * contrast / 100.0 + brightness / 100.0 * M;
        // Clamped while still a double, since converting a negative one to unsigned is undefined.
        return uint32_t(std::clamp(std::trunc(t), 0.0, M));
    }, 0, 1, progress));
}

namespace {

// The curve is computed once per level, and the parallel tasks then only read the table. Apart
// from rounding and the cut at 0, the exponential curve is the inverse of the logarithmic one.
COIPImage16Bit* LogTable(const COIPImage16Bit* source, uint32_t strength, bool logarithmic,
                         OSPPositionCallback progress)
{
    Result result = Start(source);
    if (!result)
        return nullptr;
    strength = strength == 0 ? 1 : std::min<uint32_t>(strength, 100);
    // k reaches 1 at strength 50 and then jumps: 51 gives 1.02 × 5 = 5.1, 100 gives 10.
    double k = strength / 50.0;
    if (k > 1)
        k *= 5;
    const uint32_t M = result->GetMaxValue();
    // Scaled so that M maps to M on both curves.
    const double s = M / std::log10(k * (double(M) + 1));
    std::vector<uint32_t> table;
    try {
        table.resize(size_t(M) + 1);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    for (uint32_t v = 0; v <= M; ++v) {
        const double value = logarithmic ? std::max(0.0, std::log10(k * (v + 1.0)) * s)
                                         : std::max(0.0, std::pow(10.0, v / s) / k - 1);
        table[v] = std::min<uint32_t>(uint32_t(value + 0.5), M);
    }
    return Finish(result, MapSamples(*result, [&table](uint32_t v) { return table[v]; }, 0, 1, progress));
}

}  // namespace

COIPImage16Bit* OIPLogarithmic16(const COIPImage16Bit* source, uint32_t strength, OSPPositionCallback progress)
{
    return LogTable(source, strength, true, progress);
}

COIPImage16Bit* OIPExponential16(const COIPImage16Bit* source, uint32_t strength, OSPPositionCallback progress)
{
    return LogTable(source, strength, false, progress);
}
