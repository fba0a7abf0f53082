#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "orvane_io_filter/aligned_buffer.h"
#include "orvane_io_filter/element_loop.h"
#include "orvane_io_filter/fast_imaging.h"

namespace FastImaging {

namespace {

// Eight floats as one value, read and written where they lie (any float's
// alignment): each lane's multiply and add are the scalar ones (no
// contraction), in whatever registers the chosen version has.
typedef float Lanes8 __attribute__((vector_size(32), aligned(4), may_alias));

// Masks beyond this come only from hand-made settings; the padded planes
// they ask for would not fit anyway.
constexpr uint64_t kMaxMask = uint64_t(1) << 20;

// v cut to [0, 1], a NaN kept.
inline float Cut01(float v)
{
    return v > 1.0f ? 1.0f : v < 0.0f ? 0.0f : v;
}

QM_IO_KERNEL void CutRun(float* __restrict values, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        values[i] = Cut01(values[i]);
}

// plane[i] = both[i] + plane[i] cut to [0, 1].
QM_IO_KERNEL void AddCutRun(float* __restrict plane, const float* __restrict both, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        plane[i] = Cut01(both[i] + plane[i]);
}

QM_IO_KERNEL void AddRun(float* __restrict out, const float* __restrict sum, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        out[i] = sum[i] + out[i];
}

// The padded plane's size, 0 when it cannot be asked for.
uint64_t PaddedCount(uint32_t width, uint32_t height, uint32_t p)
{
    if (p > kMaxMask)
        return 0;
    const uint64_t count = (uint64_t(width) + 2 * uint64_t(p)) * (uint64_t(height) + 2 * uint64_t(p));
    return count > kMaxWorkingBytes / sizeof(float) ? 0 : count;
}

// The horizontal pass of a separable kernel of n weights into output (which
// may be the plane). Each row is padded alone, its edge values repeated, in
// a buffer of the worker's; the plane's padded size still decides whether
// the mask is refused, as for every kernel stage.
bool HorizontalPass(float* source, uint32_t width, uint32_t height, uint32_t n, const float* kernel, float* output)
{
    const uint32_t p = n / 2;
    if (PaddedCount(width, height, p) == 0)
        return false;
    const size_t paddedWidth = size_t(width) + 2 * size_t(p);
    const tbb::blocked_range<uint32_t> all(0, height, uint32_t(RowGrain(paddedWidth)));
    ForEachPart(all, paddedWidth * height * n, [&](const tbb::blocked_range<uint32_t>& rows) {
        std::vector<float> padded(paddedWidth);
        for (uint32_t y = rows.begin(); y < rows.end(); ++y) {
            const float* row = source + size_t(y) * width;
            std::fill(padded.begin(), padded.begin() + p, row[0]);
            std::copy(row, row + width, padded.begin() + p);
            std::fill(padded.begin() + p + width, padded.end(), row[width - 1]);
            ConvolveRow(n, output + size_t(y) * width, width, padded.data(), kernel);
        }
    });
    return true;
}

// The vertical sums of a separable kernel of n weights for row y, columns
// x0 … x0 + length − 1 (length at most kVerticalBlock): sum[k] adds
// source(x0 + k, clamp(y + t − n / 2)) × kernel[n − 1 − t] over t = 0 … n − 1
// in that order from 0, the very sums (and roundings) the horizontal pass
// forms along a row. The edge rows repeat, as the padded plane's do.
constexpr uint32_t kVerticalBlock = 256;

// Taps = 0: n taps, known only at run time; else Taps = n, a constant the
// loops over the taps are unrolled for (the masks the settings offer most).
template <uint32_t Taps>
[[gnu::always_inline]] inline void VerticalSumsOf(const float* source, uint32_t width, uint32_t height, uint32_t n,
                                                  const float* kernel, uint32_t y, uint32_t x0, uint32_t length,
                                                  float* __restrict sum)
{
    const uint32_t taps = Taps != 0 ? Taps : n;
    const int64_t p = taps / 2;
    const auto rowOf = [&](uint32_t t) {
        const int64_t row = std::clamp<int64_t>(int64_t(y) + t - p, 0, int64_t(height) - 1);
        return source + size_t(row) * width + x0;
    };
    uint32_t k = 0;
    if constexpr (Taps != 0) {
        // The rows and weights once for the whole block.
        const float* rows[Taps];
        float weights[Taps];
        for (uint32_t t = 0; t < Taps; ++t) {
            rows[t] = rowOf(t);
            weights[t] = kernel[Taps - 1 - t];
        }
        for (; k + 16 <= length; k += 16) {
            Lanes8 a = {}, b = {};
            for (uint32_t t = 0; t < Taps; ++t) {
                a += *reinterpret_cast<const Lanes8*>(rows[t] + k) * weights[t];
                b += *reinterpret_cast<const Lanes8*>(rows[t] + k + 8) * weights[t];
            }
            *reinterpret_cast<Lanes8*>(sum + k) = a;
            *reinterpret_cast<Lanes8*>(sum + k + 8) = b;
        }
    } else {
        // Sixteen columns at a time, two vectors, the taps in order for each.
        for (; k + 16 <= length; k += 16) {
            Lanes8 a = {}, b = {};
            for (uint32_t t = 0; t < taps; ++t) {
                const float* from = rowOf(t) + k;
                const float weight = kernel[taps - 1 - t];
                a += *reinterpret_cast<const Lanes8*>(from) * weight;
                b += *reinterpret_cast<const Lanes8*>(from + 8) * weight;
            }
            *reinterpret_cast<Lanes8*>(sum + k) = a;
            *reinterpret_cast<Lanes8*>(sum + k + 8) = b;
        }
    }
    std::fill(sum + k, sum + length, 0.0f);
    for (uint32_t t = 0; t < taps && k < length; ++t) {
        const float* __restrict from = rowOf(t);
        const float weight = kernel[taps - 1 - t];
        for (uint32_t c = k; c < length; ++c)
            sum[c] += from[c] * weight;
    }
}

QM_IO_KERNEL void VerticalSums(const float* source, uint32_t width, uint32_t height, uint32_t n, const float* kernel,
                               uint32_t y, uint32_t x0, uint32_t length, float* __restrict sum)
{
    switch (n) {
    case 3:
        return VerticalSumsOf<3>(source, width, height, n, kernel, y, x0, length, sum);
    case 5:
        return VerticalSumsOf<5>(source, width, height, n, kernel, y, x0, length, sum);
    case 7:
        return VerticalSumsOf<7>(source, width, height, n, kernel, y, x0, length, sum);
    case 9:
        return VerticalSumsOf<9>(source, width, height, n, kernel, y, x0, length, sum);
    default:
        return VerticalSumsOf<0>(source, width, height, n, kernel, y, x0, length, sum);
    }
}

// The vertical pass, row by row without padding or transposing the plane:
// store(row y's first output, sums, length) for each block of a row.
template <class Store>
void VerticalPass(const float* source, uint32_t width, uint32_t height, uint32_t n, const float* kernel,
                  const Store& store)
{
    ForEachRow(uint32_t(0), height, width, [&](uint32_t y) {
        for (uint32_t x0 = 0; x0 < width; x0 += kVerticalBlock) {
            const uint32_t length = std::min(kVerticalBlock, width - x0);
            float sum[kVerticalBlock];
            VerticalSums(source, width, height, n, kernel, y, x0, length, sum);
            store(size_t(y) * width + x0, sum, length);
        }
    });
}

}  // namespace

void PadReplicate(uint32_t p, const float* plane, uint32_t width, uint32_t height, float* padded)
{
    const size_t paddedWidth = size_t(width) + 2 * size_t(p);
    const size_t paddedHeight = size_t(height) + 2 * size_t(p);
    ForEachRow(size_t(0), paddedHeight, paddedWidth, [&](size_t yp) {
        const int64_t y = std::clamp<int64_t>(int64_t(yp) - p, 0, int64_t(height) - 1);
        const float* row = plane + size_t(y) * width;
        float* out = padded + yp * paddedWidth;
        for (size_t xp = 0; xp < p; ++xp)
            out[xp] = row[0];
        std::copy(row, row + width, out + p);
        for (size_t xp = p + width; xp < paddedWidth; ++xp)
            out[xp] = row[width - 1];
    });
}

bool Transpose(float* values, uint32_t width, uint32_t height)
{
    const uint64_t count = uint64_t(width) * height;
    AlignedBuffer<float> copy(count, kMaxWorkingBytes);
    if (!copy)
        return count == 0;
    float* out = copy.data();
    // Columns in groups of 16, so that the rows read and the rows written
    // stay in the cache while a group is copied.
    constexpr uint32_t kGroup = 16;
    ForEachRow(uint32_t(0), (width + kGroup - 1) / kGroup, size_t(kGroup) * height, [&](uint32_t group) {
        const uint32_t first = group * kGroup;
        const uint32_t last = std::min(width, first + kGroup);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = first; x < last; ++x)
                out[size_t(x) * height + y] = values[size_t(y) * width + x];
    });
    std::copy(out, out + count, values);
    return true;
}

namespace {

template <uint32_t Taps>
[[gnu::always_inline]] inline void ConvolveRowOf(uint32_t n, float* out, uint32_t count, const float* in,
                                                 const float* kernel)
{
    const uint32_t taps = Taps != 0 ? Taps : n;
    // Eight adjacent outputs at a time, each summed over the taps in the
    // same order as one output alone, so that the vector lanes give the
    // element-by-element result.
    constexpr uint32_t kLanes = 8;
    uint32_t j = 0;
    for (; j + 2 * kLanes <= count; j += 2 * kLanes) {
        Lanes8 a = {}, b = {};
        for (uint32_t t = 0; t < taps; ++t) {
            const float weight = kernel[taps - 1 - t];
            const float* from = in + j + t;
            a += *reinterpret_cast<const Lanes8*>(from) * weight;
            b += *reinterpret_cast<const Lanes8*>(from + kLanes) * weight;
        }
        *reinterpret_cast<Lanes8*>(out + j) = a;
        *reinterpret_cast<Lanes8*>(out + j + kLanes) = b;
    }
    for (; j + kLanes <= count; j += kLanes) {
        Lanes8 a = {};
        for (uint32_t t = 0; t < taps; ++t)
            a += *reinterpret_cast<const Lanes8*>(in + j + t) * kernel[taps - 1 - t];
        *reinterpret_cast<Lanes8*>(out + j) = a;
    }
    for (; j < count; ++j) {
        float sum = 0.0f;
        for (uint32_t t = 0; t < taps; ++t)
            sum += in[j + t] * kernel[taps - 1 - t];
        out[j] = sum;
    }
}

}  // namespace

QM_IO_KERNEL void ConvolveRow(uint32_t n, float* out, uint32_t count, const float* in, const float* kernel)
{
    switch (n) {
    case 3:
        return ConvolveRowOf<3>(n, out, count, in, kernel);
    case 5:
        return ConvolveRowOf<5>(n, out, count, in, kernel);
    case 7:
        return ConvolveRowOf<7>(n, out, count, in, kernel);
    case 9:
        return ConvolveRowOf<9>(n, out, count, in, kernel);
    default:
        return ConvolveRowOf<0>(n, out, count, in, kernel);
    }
}

namespace {

// Output row y of the c x c convolution from the padded plane (rows of
// paddedWidth), eight adjacent outputs at a time, each summed in the order
// of one output alone.
template <uint32_t Size>
[[gnu::always_inline]] inline void Convolve2DRowOf(const float* base, size_t paddedWidth, uint32_t width, uint32_t y,
                                                   const float* kernel, uint32_t size, float* __restrict out)
{
    const uint32_t c = Size != 0 ? Size : size;
    constexpr uint32_t kLanes = 8;
    uint32_t x = 0;
    for (; x + 2 * kLanes <= width; x += 2 * kLanes) {
        Lanes8 a = {}, b = {};
        for (uint32_t r = 0; r < c; ++r) {
            const float* row = base + size_t(y + c - 1 - r) * paddedWidth + (x + c - 1);
            const float* weights = kernel + size_t(r) * c;
            for (uint32_t j = 0; j < c; ++j) {
                const float weight = weights[j];
                const float* from = row - int64_t(j);
                a += weight * *reinterpret_cast<const Lanes8*>(from);
                b += weight * *reinterpret_cast<const Lanes8*>(from + kLanes);
            }
        }
        *reinterpret_cast<Lanes8*>(out + x) = a;
        *reinterpret_cast<Lanes8*>(out + x + kLanes) = b;
    }
    for (; x + kLanes <= width; x += kLanes) {
        Lanes8 a = {};
        for (uint32_t r = 0; r < c; ++r) {
            const float* row = base + size_t(y + c - 1 - r) * paddedWidth + (x + c - 1);
            const float* weights = kernel + size_t(r) * c;
            for (uint32_t j = 0; j < c; ++j)
                a += weights[j] * *reinterpret_cast<const Lanes8*>(row - int64_t(j));
        }
        *reinterpret_cast<Lanes8*>(out + x) = a;
    }
    for (; x < width; ++x) {
        float sum = 0.0f;
        for (uint32_t r = 0; r < c; ++r) {
            const float* row = base + size_t(y + c - 1 - r) * paddedWidth + (x + c - 1);
            const float* weights = kernel + size_t(r) * c;
            for (uint32_t j = 0; j < c; ++j)
                sum += weights[j] * row[-int64_t(j)];
        }
        out[x] = sum;
    }
}

QM_IO_KERNEL void Convolve2DRow(const float* base, size_t paddedWidth, uint32_t width, uint32_t y, const float* kernel,
                                uint32_t c, float* __restrict out)
{
    switch (c) {
    case 3:
        return Convolve2DRowOf<3>(base, paddedWidth, width, y, kernel, c, out);
    case 5:
        return Convolve2DRowOf<5>(base, paddedWidth, width, y, kernel, c, out);
    case 7:
        return Convolve2DRowOf<7>(base, paddedWidth, width, y, kernel, c, out);
    case 9:
        return Convolve2DRowOf<9>(base, paddedWidth, width, y, kernel, c, out);
    default:
        return Convolve2DRowOf<0>(base, paddedWidth, width, y, kernel, c, out);
    }
}

}  // namespace

namespace {

// The c x c convolution of the plane, each row cut to [0, 1] as soon as it
// is made when `cut` is set (the post sharpening's cut, without a pass of
// its own).
bool ConvolveSquare(float* plane, uint32_t width, uint32_t height, const float* kernel, uint32_t c, bool cut)
{
    const uint32_t p = c / 2;
    const uint64_t paddedCount = PaddedCount(width, height, p);
    AlignedBuffer<float> padded(paddedCount, kMaxWorkingBytes);
    if (!padded)
        return false;
    PadReplicate(p, plane, width, height, padded.data());
    const size_t paddedWidth = size_t(width) + 2 * p;
    const float* base = padded.data();
    // A row costs c × c operations a sample: rows in tasks of that many fewer.
    ForEachRow(uint32_t(0), height, size_t(width) * c * c, [&](uint32_t y) {
        float* row = plane + size_t(y) * width;
        Convolve2DRow(base, paddedWidth, width, y, kernel, c, row);
        if (cut)
            CutRun(row, width);
    });
    return true;
}

}  // namespace

bool Convolve2D(float* plane, uint32_t width, uint32_t height, const float* kernel, uint32_t c)
{
    return ConvolveSquare(plane, width, height, kernel, c, false);
}

void MakeDefinitionKernel(uint32_t n, float* kernel, float a)
{
    for (uint32_t i = 0; i < n; ++i) {
        const float distance = static_cast<float>(std::fabs(static_cast<double>(i) - n * 0.5));
        // The weight at distance 0 (even masks) is overwritten with 0 by the caller.
        kernel[i] = distance == 0.0f ? 0.0f : static_cast<float>(static_cast<double>(a) / distance + i / 5000.0);
    }
}

bool EnhanceDefinition(float* plane, uint32_t width, uint32_t height, uint32_t n, double factor)
{
    if (n == 0 || width == 0 || height == 0)
        return true;
    if (n > kMaxMask)
        return false;
    const double scale = factor != 0.0 ? factor / (2.0 * n - 1.0) : 1.0;
    const float a = static_cast<float>(-scale);
    AlignedBuffer<float> kernel(n, kMaxWorkingBytes);
    const uint64_t count = uint64_t(width) * height;
    AlignedBuffer<float> horizontal(count, kMaxWorkingBytes);
    if (!kernel || !horizontal)
        return false;
    MakeDefinitionKernel(n, kernel.data(), a);
    kernel[n / 2] = 0.0f;
    float sum = 0.0f;
    for (uint32_t i = 0; i < n; ++i)
        sum += kernel[i];
    const float centre = -sum;
    const float offset = static_cast<float>(0.1 / n);
    for (uint32_t i = 0; i < n; ++i)
        kernel[i] -= offset;
    kernel[n / 2] = centre + 0.1f;

    if (!HorizontalPass(plane, width, height, n, kernel.data(), horizontal.data()))
        return false;
    // The vertical sums are added to the horizontal ones as they are made,
    // then both to the plane, cut to [0, 1]: the additions of separate
    // passes, in one pass each.
    float* both = horizontal.data();
    VerticalPass(plane, width, height, n, kernel.data(),
                 [both](size_t at, const float* sum, uint32_t length) { AddRun(both + at, sum, length); });
    ForEachPart(tbb::blocked_range<size_t>(0, count, kElementGrain), count,
                [plane, both](const tbb::blocked_range<size_t>& r) {
                    AddCutRun(plane + r.begin(), both + r.begin(), r.size());
                });
    return true;
}

bool AdjustNoise(float* plane, uint32_t width, uint32_t height, uint32_t n)
{
    if (n == 0 || width == 0 || height == 0)
        return true;
    if (n > kMaxMask)
        return false;
    AlignedBuffer<float> kernel(n, kMaxWorkingBytes);
    if (!kernel)
        return false;
    const double sigma = 2.0 * n / 3.14159265358979323846;
    float sum = 0.0f;
    for (uint32_t i = 0; i < n; ++i) {
        const double d = static_cast<double>(int64_t(i) - int64_t(n / 2));
        kernel[i] = static_cast<float>(std::exp(-(d * d) / (2.0 * sigma * sigma)));
        sum += kernel[i];
    }
    const float inverse = 1.0f / sum;
    for (uint32_t i = 0; i < n; ++i)
        kernel[i] *= inverse;

    // The rows' sums go to a buffer, the columns' sums of that buffer
    // straight back to the plane: no copy of the result.
    const uint64_t count = uint64_t(width) * height;
    if (PaddedCount(width, height, n / 2) == 0)
        return false;
    AlignedBuffer<float> rows(count, kMaxWorkingBytes);
    if (!rows)
        return false;
    if (!HorizontalPass(plane, width, height, n, kernel.data(), rows.data()))
        return false;
    // The column sums go straight to the plane, which they do not read.
    const float* source = rows.data();
    ForEachRow(uint32_t(0), height, width, [&](uint32_t y) {
        for (uint32_t x0 = 0; x0 < width; x0 += kVerticalBlock)
            VerticalSums(source, width, height, n, kernel.data(), y, x0, std::min(kVerticalBlock, width - x0),
                         plane + size_t(y) * width + x0);
    });
    return true;
}

bool MakePostSharpenKernel(float* kernel, uint32_t rows, uint32_t columns, float s, double q)
{
    for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t j = 0; j < columns; ++j) {
            const double dr = r - rows * 0.5;
            const double dj = j - columns * 0.5;
            const float distance = static_cast<float>(std::sqrt(dr * dr + dj * dj));
            kernel[size_t(r) * columns + j] = distance == 0.0f ? 0.0f : s / distance;
        }
    }
    float* middle = kernel + size_t(rows / 2) * columns + columns / 2;
    *middle = 0.0f;
    float sum = 0.0f;
    const size_t count = size_t(rows) * columns;
    for (size_t i = 0; i < count; ++i)
        sum += kernel[i];
    const float power = static_cast<float>(std::pow(2.0, static_cast<double>(static_cast<float>(q))));
    *middle = -sum * 2.0f / power;
    float total = 0.0f;
    for (size_t i = 0; i < count; ++i)
        total += kernel[i];
    // The total is |sum| × (2^(1 − q) − 1): 0 for a factor of 100 (where
    // rounding leaves a tiny total of either sign) and negative above it.
    // Dividing by it would fill the plane with infinities or invert it.
    if (q >= 1.0 || !(total > 0.0f) || !std::isfinite(total))
        return false;
    for (size_t i = 0; i < count; ++i)
        kernel[i] /= total;
    return true;
}

bool PostSharpen(float* plane, uint32_t width, uint32_t height, uint32_t c, float factor)
{
    if (c < 2 || width == 0 || height == 0)
        return true;
    if (c > kMaxMask)
        return false;
    AlignedBuffer<float> kernel(uint64_t(c) * c, kMaxWorkingBytes);
    if (!kernel)
        return false;
    const double q = factor / 100.0;
    const float s = static_cast<float>(-1.0 - q);
    if (!MakePostSharpenKernel(kernel.data(), c, c, s, q))
        return true;
    return ConvolveSquare(plane, width, height, kernel.data(), c, true);
}

}  // namespace FastImaging
