#include <algorithm>
#include <cmath>
#include <vector>

#include <tbb/parallel_for.h>
#include <tbb/parallel_reduce.h>

#include "orvane_io_filter/aligned_buffer.h"
#include "orvane_io_filter/element_loop.h"
#include "orvane_io_filter/fast_imaging.h"

namespace FastImaging {

namespace {

// The percentages come from a shared settings file: a negative one counts
// as 0 (the scan stops at its first bin either way) and a huge one stays
// within the integer range.
uint64_t PixelCount(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.8e19f)
        return UINT64_MAX;
    return static_cast<uint64_t>(value);
}

// The compression histogram's bin of each value: a position is at most
// about n + 1/2 (the values lie between the extremes), so its whole part is
// that of a 32-bit conversion.
QM_IO_KERNEL void CompressionBins(const float* __restrict values, size_t length, float binCount, float min,
                                  float range, uint32_t lastBin, uint32_t* __restrict index)
{
    for (size_t k = 0; k < length; ++k) {
        const float position = binCount * (values[k] - min) / range + 0.5f;
        const uint32_t whole = position > 0.0f ? static_cast<uint32_t>(static_cast<int32_t>(position)) : 0;
        index[k] = whole > lastBin ? lastBin : whole;
    }
}

}  // namespace

void ApplyGamma(float* values, size_t count, float gamma)
{
    float min;
    float c;
    MinMax(values, count, min, c);
    // Scaled to the top, raised and scaled back in one pass.
    ScaledPowerInPlace(values, count, 1.0f / c, 1.0f / gamma, c);
}

namespace {

// The values below lowCut go to the low end and those above highCut to the
// high end, the others stretched between; none when `cut` is false.
struct Compression {
    bool cut = false;
    float lowCut = 0.0f;
    float highCut = 0.0f;
};

Compression FindCompression(const float* values, size_t count, float blackFraction, float whiteFraction)
{
    float min;
    float max;
    MinMax(values, count, min, max);
    if (max == min)
        return {};
    uint32_t n = static_cast<uint32_t>(std::ceil(std::sqrt(static_cast<double>(count))));
    if (n < 256)
        n = 256;
    const float range = max - min;
    const float binCount = static_cast<float>(n);
    // Counts of parts added together: integers, so the split changes nothing.
    std::vector<uint32_t> bins = ReduceElements(
        count, std::vector<uint32_t>(),
        [&](const tbb::blocked_range<size_t>& part, std::vector<uint32_t> counted) {
            counted.resize(n, 0);
            // Four tables in turn, so that a run of one bin (a smooth
            // picture's neighbours) does not wait on one counter, added
            // together at the end; locals, as the counters could otherwise
            // be the bounds.
            const uint64_t bins = n;
            const float* __restrict from = values;
            const size_t end = part.end();
            std::vector<uint32_t> tables(4 * bins, 0);
            uint32_t* __restrict table = tables.data();
            // The bins of a stretch of values first, a vectorised loop.
            constexpr size_t kStretch = 256;
            uint32_t index[kStretch];
            const uint32_t lastBin = n - 1;
            for (size_t first = part.begin(); first < end; first += kStretch) {
                const size_t length = std::min(kStretch, end - first);
                CompressionBins(from + first, length, binCount, min, range, lastBin, index);
                size_t k = 0;
                for (; k + 4 <= length; k += 4) {
                    ++table[index[k]];
                    ++table[bins + index[k + 1]];
                    ++table[2 * bins + index[k + 2]];
                    ++table[3 * bins + index[k + 3]];
                }
                for (; k < length; ++k)
                    ++table[index[k]];
            }
            for (uint64_t k = 0; k < bins; ++k)
                counted[k] += table[k] + table[bins + k] + table[2 * bins + k] + table[3 * bins + k];
            return counted;
        },
        [n](std::vector<uint32_t> left, const std::vector<uint32_t>& right) {
            left.resize(n, 0);
            for (size_t k = 0; k < right.size(); ++k)
                left[k] += right[k];
            return left;
        },
        size_t(1) << 18);
    bins.resize(n, 0);  // no part at all for an empty plane
    float s = 0.0f;
    for (uint32_t k = 1; k + 2 < n; ++k)
        s += static_cast<float>(bins[k]);
    const uint64_t blackCount = PixelCount(s * blackFraction);
    const uint64_t whiteCount = PixelCount(s * whiteFraction);
    const float w = range / binCount;

    float lowCut = min;
    uint64_t total = 0;
    for (uint32_t k = 1; k < n; ++k) {
        total += bins[k];
        if (total >= blackCount)
            break;
        lowCut += w;
    }
    float highCut = max;
    total = 0;
    for (uint32_t k = n - 2; k >= 1; --k) {
        total += bins[k];
        if (total >= whiteCount)
            break;
        highCut -= w;
    }
    if (!(highCut > lowCut))
        return {};
    return {true, lowCut, highCut};
}

QM_IO_KERNEL void CompressedGreys(const float* __restrict values, size_t count, float low, float high, float lowCut,
                                  float highCut, uint8_t* __restrict grey)
{
    const float span = highCut - lowCut;
    const float out = high - low;
    for (size_t i = 0; i < count; ++i) {
        const float v = values[i];
        grey[i] = GreyOf(v < lowCut ? low : v > highCut ? high : low + (v - lowCut) / span * out);
    }
}

QM_IO_KERNEL void Greys(const float* __restrict values, size_t count, uint8_t* __restrict grey)
{
    for (size_t i = 0; i < count; ++i)
        grey[i] = GreyOf(values[i]);
}

// out[x] for 0 < x < width - 1: the median of the cross about row[x], the
// third smallest of the five, from a branch-free network: the larger of the
// two pairs' smaller values and the smaller of their larger ones bound it,
// and it is the centre's median with those two. Planes hold no NaN.
QM_IO_KERNEL void CrossMedianRow(const float* __restrict above, const float* __restrict row,
                                 const float* __restrict below, uint32_t width, float* __restrict out)
{
    for (uint32_t x = 1; x + 1 < width; ++x) {
        const float up = above[x], left = row[x - 1], centre = row[x], right = row[x + 1], down = below[x];
        const float low = std::max(std::min(up, left), std::min(right, down));
        const float high = std::min(std::max(up, left), std::max(right, down));
        out[x] = std::max(std::min(low, high), std::min(std::max(low, high), centre));
    }
}

// The same network on greys.
QM_IO_KERNEL void CrossMedianGreyRow(const uint8_t* __restrict above, const uint8_t* __restrict row,
                                     const uint8_t* __restrict below, uint32_t width, uint8_t* __restrict out)
{
    for (uint32_t x = 1; x + 1 < width; ++x) {
        const uint8_t up = above[x], left = row[x - 1], centre = row[x], right = row[x + 1], down = below[x];
        const uint8_t lower = std::max(std::min(up, left), std::min(right, down));
        const uint8_t upper = std::min(std::max(up, left), std::max(right, down));
        out[x] = std::max(std::min(lower, upper), std::min(std::max(lower, upper), centre));
    }
}

}  // namespace

void CompressBlackWhite(float* values, size_t count, float low, float high, float blackFraction, float whiteFraction)
{
    const Compression c = FindCompression(values, count, blackFraction, whiteFraction);
    if (!c.cut)
        return;
    const float lowCut = c.lowCut, highCut = c.highCut;
    const float span = highCut - lowCut;
    const float out = high - low;
    ForEachElement(count, [=](size_t i) {
        const float v = values[i];
        values[i] = v < lowCut ? low : v > highCut ? high : low + (v - lowCut) / span * out;
    });
}

void CompressBlackWhiteToGreys(const float* values, size_t count, float low, float high, float blackFraction,
                               float whiteFraction, uint8_t* grey)
{
    const Compression c = FindCompression(values, count, blackFraction, whiteFraction);
    ForEachPart(tbb::blocked_range<size_t>(0, count, kElementGrain), count, [&](const tbb::blocked_range<size_t>& r) {
        if (c.cut)
            CompressedGreys(values + r.begin(), r.size(), low, high, c.lowCut, c.highCut, grey + r.begin());
        else
            Greys(values + r.begin(), r.size(), grey + r.begin());
    });
}

void CrossMedianOfGreys(const uint8_t* grey, uint32_t width, uint32_t height, uint8_t* out)
{
    // The border keeps its greys, as CrossMedian keeps its values.
    std::copy(grey, grey + size_t(width) * height, out);
    if (width < 3 || height < 3)
        return;
    ForEachRow(uint32_t(1), height - 1, width, [&](uint32_t y) {
        const uint8_t* row = grey + size_t(y) * width;
        CrossMedianGreyRow(row - width, row, row + width, width, out + size_t(y) * width);
    });
}

void StretchToRange(size_t count, float* values, float low, float high)
{
    float min;
    float max;
    MinMax(values, count, min, max);
    if (max == min)
        return;
    const float range = max - min;
    const float out = high - low;
    ForEachElement(count, [=](size_t i) { values[i] = (values[i] - min) * out / range + low; });
}

bool CrossMedian(float* plane, uint32_t width, uint32_t height)
{
    if (width < 3 || height < 3)
        return true;
    // The rows above and below must still be read as they were, and the
    // border keeps its values. A plane of little work goes row by row on
    // the calling thread, the row above and the row itself kept as they
    // were in two rows of their own and each row's medians written in
    // place; on the workers the inside rows' medians go to a buffer of
    // their own, then back over the inside.
    if (!WorthTheWorkers(size_t(width) * height)) {
        AlignedBuffer<float> kept(2 * uint64_t(width), kMaxWorkingBytes);
        if (!kept)
            return false;
        float* above = kept.data();
        float* current = above + width;
        std::copy(plane, plane + width, above);
        for (uint32_t y = 1; y + 1 < height; ++y) {
            float* row = plane + size_t(y) * width;
            std::copy(row, row + width, current);
            CrossMedianRow(above, current, row + width, width, row);
            std::swap(above, current);
        }
        return true;
    }
    const uint64_t inside = uint64_t(width) * (height - 2);
    AlignedBuffer<float> medians(inside, kMaxWorkingBytes);
    if (!medians)
        return false;
    float* target = medians.data();
    ForEachRow(uint32_t(1), height - 1, width, [&](uint32_t y) {
        const float* row = plane + size_t(y) * width;
        CrossMedianRow(row - width, row, row + width, width, target + size_t(y - 1) * width);
    });
    ForEachRow(uint32_t(1), height - 1, width, [&](uint32_t y) {
        std::copy(target + size_t(y - 1) * width + 1, target + size_t(y) * width - 1, plane + size_t(y) * width + 1);
    });
    return true;
}

}  // namespace FastImaging
