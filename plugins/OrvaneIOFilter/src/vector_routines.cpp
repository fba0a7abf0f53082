#include <cmath>
#include <cstring>

#include "orvane_io_filter/element_loop.h"
#include "orvane_io_filter/fast_imaging.h"

namespace FastImaging {

namespace {

float FromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

uint32_t ToBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// std::nearbyint for |x| below 2^22, in the current rounding mode as it is:
// x + 1.5 × 2^23 lies where the floats are the whole numbers, so the sum is
// x rounded, and taking the constant off again is exact. Plain additions
// where the library call was a call per element (SSE2 has no rounding
// instruction), so the power's loop is vectorised.
[[gnu::always_inline]] inline float NearestWhole(float x)
{
    constexpr float kShift = 12582912.0f;
    return (x + kShift) - kShift;
}

// Inlined into its loops, which are vectorised only with it.
[[gnu::always_inline]] inline float Power(float value, float e)
{
    const uint32_t b = ToBits(value);
    const float m = FromBits((b & 0x007FFFFFu) | 0x3F800000u);
    const float x = static_cast<float>(static_cast<int32_t>((b & 0x7F800000u) >> 23) - 127);
    const float p = (((0.05965155f * m - 0.46572563f) * m + 1.4811665f) * m - 2.5207496f) * m + 2.8882704f;
    const float l = p * (m - 1.0f) + x;
    float t = l * e;
    // 1 raised to an infinite exponent (a gamma that is nearly 0): 0 × ∞.
    if (t != t)
        t = 0.0f;
    t = t > 129.0f ? 129.0f : t;
    t = t < -126.99999f ? -126.99999f : t;
    const float i = NearestWhole(t - 0.5f);
    const float f = t - i;
    const float scale = FromBits(static_cast<uint32_t>(static_cast<int32_t>(i) + 127) << 23);
    return (((0.07802452f * f + 0.22606716f) * f + 0.69583356f) * f + 0.9999252f) * scale;
}

typedef float Floats8 __attribute__((vector_size(32)));

struct Extremes {
    float low = 3.4028235e38f;
    float high = 1.1754944e-38f;
};

// The extremes of v[0 … count) continuing from e: eight lanes, each the
// serial scan of its own elements, then the lanes and the tail in order,
// the same extremes. Only the sign of a zero minimum could differ (the first
// zero wins in the serial scan, -0 and +0 comparing equal), so that one is
// looked up; the maximum is never zero, starting above it.
QM_IO_KERNEL Extremes ScanExtremes(const float* __restrict v, size_t count, Extremes e)
{
    size_t i = 0;
    // Written as vectors: the compiler did not turn the eight lanes' scalar
    // selects into vector ones. Each lane keeps v < low ? v : low, as before,
    // four vectors of lanes in turn so that the selects do not wait on one
    // another; they are joined the same way. No NaN is ever taken, and the
    // extremes' values do not depend on the order in which they are met:
    // only the sign of a zero minimum could, looked up below.
    const float l = e.low, h = e.high;
    Floats8 lows[4], highs[4];
    for (int k = 0; k < 4; ++k) {
        lows[k] = Floats8{l, l, l, l, l, l, l, l};
        highs[k] = Floats8{h, h, h, h, h, h, h, h};
    }
    for (; i + 32 <= count; i += 32)
        for (int k = 0; k < 4; ++k) {
            Floats8 x;
            std::memcpy(&x, v + i + 8 * k, sizeof x);
            lows[k] = x < lows[k] ? x : lows[k];
            highs[k] = x > highs[k] ? x : highs[k];
        }
    for (; i + 8 <= count; i += 8) {
        Floats8 x;
        std::memcpy(&x, v + i, sizeof x);
        lows[0] = x < lows[0] ? x : lows[0];
        highs[0] = x > highs[0] ? x : highs[0];
    }
    for (int k = 1; k < 4; ++k) {
        lows[0] = lows[k] < lows[0] ? lows[k] : lows[0];
        highs[0] = highs[k] > highs[0] ? highs[k] : highs[0];
    }
    float low[8], high[8];
    std::memcpy(low, &lows[0], sizeof low);
    std::memcpy(high, &highs[0], sizeof high);
    Extremes found = e;
    for (int k = 0; k < 8; ++k) {
        found.low = low[k] < found.low ? low[k] : found.low;
        found.high = high[k] > found.high ? high[k] : found.high;
    }
    for (; i < count; ++i) {
        found.low = v[i] < found.low ? v[i] : found.low;
        found.high = v[i] > found.high ? v[i] : found.high;
    }
    if (found.low == 0.0f && !(e.low == 0.0f))
        for (size_t j = 0; j < count; ++j)
            if (v[j] == 0.0f) {
                found.low = v[j];
                break;
            }
    return found;
}

QM_IO_KERNEL void Powers(float* __restrict values, size_t count, float e)
{
    for (size_t i = 0; i < count; ++i)
        values[i] = Power(values[i], e);
}

QM_IO_KERNEL void ScaledPowers(float* __restrict values, size_t count, float before, float e, float after)
{
    for (size_t i = 0; i < count; ++i)
        values[i] = Power(values[i] * before, e) * after;
}

}  // namespace

void MinMax(const float* values, size_t count, float& min, float& max)
{
    // Joined left to right, each part keeping its first extreme unless the
    // right one is strictly beyond it: the serial scan's answer, signed
    // zeros included, and NaN never taken.
    const Extremes found = ReduceElements(
        count, Extremes{},
        [values](const tbb::blocked_range<size_t>& range, Extremes e) {
            return ScanExtremes(values + range.begin(), range.size(), e);
        },
        [](Extremes left, const Extremes& right) {
            left.low = right.low < left.low ? right.low : left.low;
            left.high = right.high > left.high ? right.high : left.high;
            return left;
        });
    min = found.low;
    max = found.high;
}

void AddArrays(float* values, size_t count, const float* other)
{
    ForEachElement(count, [=](size_t i) { values[i] = other[i] + values[i]; });
}

void SubtractScalar(size_t count, float* values, float s)
{
    ForEachElement(count, [=](size_t i) { values[i] = values[i] - s; });
}

void MultiplyScalar(size_t count, float* values, float s)
{
    ForEachElement(count, [=](size_t i) { values[i] = values[i] * s; });
}

void DivideScalar(size_t count, float* values, float s)
{
    ForEachElement(count, [=](size_t i) { values[i] = values[i] / s; });
}

void PowerInPlace(float* values, size_t count, float e)
{
    ForEachPart(tbb::blocked_range<size_t>(0, count, kElementGrain), count,
                [=](const tbb::blocked_range<size_t>& r) { Powers(values + r.begin(), r.size(), e); });
}

void ScaledPowerInPlace(float* values, size_t count, float before, float e, float after)
{
    ForEachPart(tbb::blocked_range<size_t>(0, count, kElementGrain), count, [=](const tbb::blocked_range<size_t>& r) {
        ScaledPowers(values + r.begin(), r.size(), before, e, after);
    });
}

}  // namespace FastImaging
