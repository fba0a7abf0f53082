/*
 * Holds the inner loops that image operations run over one row of samples: medians, weighted sums,
 * halving, rotation coordinates, blending and table look-ups. Where 8- and 16-bit versions share a
 * loop, the public functions are thin shells around an inline template, whose body has to be
 * inlined into the shell to be built for each instruction set. The functions keep no state and
 * check no lengths, so the caller supplies buffers that do not overlap and reach as far as the
 * loops read. A filter prepares an accumulator row, adds one tap a call and then stores it.
 */
#include "operations/row_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// AVX-512 and AVX2 versions beside the plain one, chosen when the program is
// loaded (the same operations in wider vectors: no result changes).
// Sanitizer builds keep the plain one: their instrumented choosers would run
// before the sanitizer's own start-up.
// Clang builds (the fuzzing build, instrumented by Clang's sanitizers,
// which GCC's macros above do not name) keep it too: there the call went
// to the AVX-512 version on a processor without AVX-512.
#if defined(__clang__) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define QM_ROW_KERNEL
#else
#define QM_ROW_KERNEL __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#endif

namespace oip_detail {

namespace {

// Adds to what `acc` already holds, so the caller sets it before the first tap. __restrict
// promises that the two rows do not overlap, which lets the loop be vectorised without a check.
template <class T>
inline void Accumulate(double* __restrict acc, const T* __restrict samples, size_t n, double weight)
{
    for (size_t t = 0; t < n; ++t)
        acc[t] += weight * double(samples[t]);
}

template <class T>
inline void Order(T& a, T& b)
{
    // Both values are taken before either is written, as a and b are references. Minimum and
    // maximum instead of a branch let the exchanges run on whole vectors.
    const T low = std::min(a, b);
    const T high = std::max(a, b);
    a = low;
    b = high;
}

// The nineteen exchanges that leave the median of nine in the middle.
template <class T>
inline void Median9(T* __restrict out, const T* __restrict above, const T* __restrict row, const T* __restrict below,
                    size_t n, size_t step)
{
    // `step` is the distance between the same channel of neighbouring pixels, 3 for interleaved
    // colour. The three rows are read from `step` samples before the pointer to `step` samples
    // after the last output, so the caller must keep a pixel of margin on both sides.
    for (size_t t = 0; t < n; ++t) {
        T p0 = above[t - step], p1 = above[t], p2 = above[t + step];
        T p3 = row[t - step], p4 = row[t], p5 = row[t + step];
        T p6 = below[t - step], p7 = below[t], p8 = below[t + step];
        // These three lines sort each row of the window. The rows 1 2 9, 3 5 4 and 8 7 6 become 1
        // 2 9, 3 4 5 and 6 7 8.
        Order(p1, p2), Order(p4, p5), Order(p7, p8);
        Order(p0, p1), Order(p3, p4), Order(p6, p7);
        Order(p1, p2), Order(p4, p5), Order(p7, p8);
        // From here p6 gathers the largest of the rows' minima, p4 the median of their middles and
        // p2 the smallest of their maxima; the last exchanges leave the median of those three in
        // p4. In the example they are 6, 4 and 5, so the result is 5. The order of the exchanges
        // matters, since each relies on the ones before.
        Order(p0, p3), Order(p5, p8), Order(p4, p7);
        Order(p3, p6), Order(p1, p4), Order(p2, p5);
        Order(p4, p7), Order(p4, p2), Order(p6, p4);
        Order(p4, p2);
        out[t] = p4;
    }
}

// The median of the five in a cross: the larger of the two pairs' smaller
// ones and the smaller of their larger ones bound it, and the centre's median
// with those two is the third smallest of the five, branch free.
template <class T>
inline void Median5(T* __restrict out, const T* __restrict above, const T* __restrict row, const T* __restrict below,
                    size_t n, size_t step)
{
    for (size_t t = 0; t < n; ++t) {
        const T up = above[t], left = row[t - step], centre = row[t], right = row[t + step], down = below[t];
        const T low = std::max(std::min(up, left), std::min(right, down));
        const T high = std::min(std::max(up, left), std::max(right, down));
        // `low` can exceed `high`, so the two are ordered again here. Pairs (1, 2) and (8, 9) give
        // low = 8 and high = 2, and a centre of 5 then comes out as max(2, min(8, 5)) = 5.
        out[t] = std::max(std::min(low, high), std::min(std::max(low, high), centre));
    }
}

// The 3 x 3 despeckle: the centre stays where it lies within the window's
// central band (the third smallest of the nine at most, the third largest at
// least: at least three of the nine are not above it and three not below),
// else it takes its cross's median.
template <class T>
inline void Despeckle9(T* __restrict out, const T* __restrict above, const T* __restrict row,
                       const T* __restrict below, size_t n, size_t step)
{
    for (size_t t = 0; t < n; ++t) {
        const T centre = row[t];
        const T up = above[t], left = row[t - step], right = row[t + step], down = below[t];
        const T corners[4] = {above[t - step], above[t + step], below[t - step], below[t + step]};
        // Both counts start at 1 for the centre itself, and an equal neighbour counts in both, so
        // a flat area reaches 9 and 9 and is left alone.
        unsigned notAbove = 1u + (up <= centre) + (left <= centre) + (right <= centre) + (down <= centre);
        unsigned notBelow = 1u + (up >= centre) + (left >= centre) + (right >= centre) + (down >= centre);
        for (const T corner : corners) {
            notAbove += corner <= centre;
            notBelow += corner >= centre;
        }
        const T low = std::max(std::min(up, left), std::min(right, down));
        const T high = std::min(std::max(up, left), std::max(right, down));
        const T median = std::max(std::min(low, high), std::min(std::max(low, high), centre));
        // The median is worked out for every sample and then selected, which avoids a branch. A
        // bright sample with one neighbour as bright has notBelow = 2 and is replaced; with two
        // such neighbours it has 3 and stays.
        out[t] = notAbove >= 3 && notBelow >= 3 ? centre : median;
    }
}

}  // namespace

QM_ROW_KERNEL void DespeckleRow(uint8_t* out, const uint8_t* above, const uint8_t* row, const uint8_t* below,
                                size_t n, size_t step)
{
    Despeckle9(out, above, row, below, n, step);
}

QM_ROW_KERNEL void DespeckleRow(uint16_t* out, const uint16_t* above, const uint16_t* row, const uint16_t* below,
                                size_t n, size_t step)
{
    Despeckle9(out, above, row, below, n, step);
}

QM_ROW_KERNEL void CrossMedianRow(uint8_t* out, const uint8_t* above, const uint8_t* row, const uint8_t* below,
                                  size_t n, size_t step)
{
    Median5(out, above, row, below, n, step);
}

QM_ROW_KERNEL void CrossMedianRow(uint16_t* out, const uint16_t* above, const uint16_t* row,
                                  const uint16_t* below, size_t n, size_t step)
{
    Median5(out, above, row, below, n, step);
}

QM_ROW_KERNEL void AccumulateTap(double* acc, const uint8_t* samples, size_t n,
                                                                       double weight)
{
    Accumulate(acc, samples, n, weight);
}

QM_ROW_KERNEL void AccumulateTap(double* acc, const uint16_t* samples, size_t n,
                                                                       double weight)
{
    Accumulate(acc, samples, n, weight);
}

QM_ROW_KERNEL void Median9Row(uint8_t* out, const uint8_t* above,
                                                                    const uint8_t* row, const uint8_t* below, size_t n,
                                                                    size_t step)
{
    Median9(out, above, row, below, n, step);
}

QM_ROW_KERNEL void Median9Row(uint16_t* out, const uint16_t* above,
                                                                    const uint16_t* row, const uint16_t* below,
                                                                    size_t n, size_t step)
{
    Median9(out, above, row, below, n, step);
}

}  // namespace oip_detail

namespace oip_detail {

namespace {

// The single-precision counterpart of Accumulate, for sums that StoreTruncated writes out.
template <class T>
inline void Weighted(float* __restrict acc, const T* __restrict samples, size_t n, float weight)
{
    for (size_t t = 0; t < n; ++t)
        acc[t] += weight * float(samples[t]);
}

template <class T>
inline void Truncated(T* __restrict out, const float* __restrict acc, size_t n)
{
    // Drops the fraction, so 99.9 is stored as 99 and any rounding has to be in the sums already.
    // Nothing is clamped: a sum beyond the range of T keeps just its low bits, 256 becoming 0 in
    // eight bits.
    for (size_t t = 0; t < n; ++t)
        out[t] = static_cast<T>(static_cast<int32_t>(acc[t]));
}

}  // namespace

QM_ROW_KERNEL void AccumulateWeighted(float* acc, const uint8_t* samples, size_t n,
                                                                            float weight)
{
    Weighted(acc, samples, n, weight);
}

QM_ROW_KERNEL void AccumulateWeighted(float* acc, const uint16_t* samples,
                                                                            size_t n, float weight)
{
    Weighted(acc, samples, n, weight);
}

QM_ROW_KERNEL void StoreTruncated(uint8_t* out, const float* acc, size_t n)
{
    Truncated(out, acc, n);
}

QM_ROW_KERNEL void StoreTruncated(uint16_t* out, const float* acc, size_t n)
{
    Truncated(out, acc, n);
}

}  // namespace oip_detail

namespace oip_detail {

namespace {

template <class T>
inline void Average(T* __restrict out, const T* __restrict a, const T* __restrict b, size_t n)
{
    // Halves round up, so 10 and 11 give 11. The sum is formed in 32 bits, where two samples of
    // 65535 still fit.
    for (size_t t = 0; t < n; ++t)
        out[t] = static_cast<T>((uint32_t(a[t]) + b[t] + 1) >> 1);
}

// Averages pixels 2x and 2x + 1 channel by channel and reads exactly 2 * outputs pixels; an odd
// last pixel is left to the caller. The channel count is a template argument so that the inner
// loop has a fixed length.
template <class T, int channels>
inline void Pairs(T* __restrict out, const T* __restrict in, size_t outputs)
{
    for (size_t x = 0; x < outputs; ++x)
        for (int c = 0; c < channels; ++c)
            out[x * channels + c] =
                static_cast<T>((uint32_t(in[2 * x * channels + c]) + in[(2 * x + 1) * channels + c] + 1) >> 1);
}

}  // namespace

QM_ROW_KERNEL void AverageRows(uint8_t* out, const uint8_t* a, const uint8_t* b,
                                                                     size_t n)
{
    Average(out, a, b, n);
}

QM_ROW_KERNEL void AverageRows(uint16_t* out, const uint16_t* a,
                                                                     const uint16_t* b, size_t n)
{
    Average(out, a, b, n);
}

QM_ROW_KERNEL void AveragePairs(uint8_t* out, const uint8_t* in, size_t outputs,
                                                                      int channels)
{
    // Any count other than 1 is taken as 3.
    if (channels == 1)
        Pairs<uint8_t, 1>(out, in, outputs);
    else
        Pairs<uint8_t, 3>(out, in, outputs);
}

QM_ROW_KERNEL void AveragePairs(uint16_t* out, const uint16_t* in, size_t outputs,
                                                                      int channels)
{
    if (channels == 1)
        Pairs<uint16_t, 1>(out, in, outputs);
    else
        Pairs<uint16_t, 3>(out, in, outputs);
}

// Gives the same values as AveragePairs on both rows followed by AverageRows. Both steps round up,
// so the four samples 0, 1, 0, 0 give 1 and not the 0 of a single rounded mean; the order of the
// two steps must stay. `work` is used for three channels and needs 6 * outputs - 3 bytes.
QM_ROW_KERNEL void HalveRows(uint8_t* __restrict out, const uint8_t* __restrict upper,
                             const uint8_t* __restrict lower, size_t outputs, int channels,
                             uint8_t* __restrict work)
{
    // Needed for the lengths below: 6 * outputs - 3 and outputs - 1 would wrap round to huge
    // values.
    if (outputs == 0)
        return;
    const auto average = [](uint32_t a, uint32_t b) { return (a + b + 1) >> 1; };
    if (channels == 1) {
        for (size_t x = 0; x < outputs; ++x)
            out[x] = static_cast<uint8_t>(average(average(upper[2 * x], upper[2 * x + 1]),
                                                  average(lower[2 * x], lower[2 * x + 1])));
        return;
    }
    // Pixels 2x and 2x + 1 are three bytes apart: every byte is averaged
    // with the one three on, in contiguous runs, and the first three bytes
    // of each six are kept.
    const size_t n = 6 * outputs - 3;
    // The last read is at n - 1 + 3 = 6 * outputs - 1, the final byte of the input rows. For two
    // outputs n is 9, and bytes 0 to 2 and 6 to 8 of `work` are the ones kept.
    for (size_t i = 0; i < n; ++i)
        work[i] = static_cast<uint8_t>(average(average(upper[i], upper[i + 3]), average(lower[i], lower[i + 3])));
    // Four bytes are copied at once, and the next pixel overwrites the surplus one. The last pixel
    // has no successor, so it gets three and nothing is written past the row.
    for (size_t x = 0; x + 1 < outputs; ++x)
        std::memcpy(out + 3 * x, work + 6 * x, 4);
    std::memcpy(out + 3 * (outputs - 1), work + 6 * (outputs - 1), 3);
}

}  // namespace oip_detail

namespace oip_detail {

QM_ROW_KERNEL void StoreResponses(uint8_t* __restrict out, const uint8_t* __restrict base,
                                  const double* __restrict sums, size_t n, double scale)
{
    // Without a base row the scaled response is stored by itself; with one it is added to the base
    // sample. The clamp comes before the cast, and the fraction is dropped: 100 + 0.5 * -300 = -50
    // is stored as 0, and 254.9 as 254.
    if (base == nullptr) {
        for (size_t t = 0; t < n; ++t)
            out[t] = static_cast<uint8_t>(std::clamp(scale * sums[t], 0.0, 255.0));
        return;
    }
    for (size_t t = 0; t < n; ++t)
        out[t] = static_cast<uint8_t>(std::clamp(base[t] + scale * sums[t], 0.0, 255.0));
}

QM_ROW_KERNEL void StoreResponses(uint16_t* __restrict out, const double* __restrict sums, size_t n, double scale,
                                  double maximum)
{
    // Unlike the 8-bit version this rounds to nearest. The 0.5 is added after the clamp, so a
    // maximum of 65535 gives 65535.5 and is still stored as 65535.
    for (size_t t = 0; t < n; ++t)
        out[t] = static_cast<uint16_t>(static_cast<uint32_t>(std::clamp(sums[t] * scale, 0.0, maximum) + 0.5));
}

}  // namespace oip_detail

namespace oip_detail {

namespace {

// Keeps far-off positions within range of the int32_t casts without moving any of them into the
// picture: at a size of 100, 1e12 becomes 104 and -1e12 becomes -4, both still outside, even for
// the neighbour one further on.
inline double Held(double v, double size)
{
    return std::min(std::max(v, -4.0), size + 4.0);
}

}  // namespace

QM_ROW_KERNEL void RotateNearest(const RotationRow& row, uint32_t first, size_t n, int32_t* __restrict x,
                                 int32_t* __restrict y)
{
    // With a local copy of the terms the loop need not load them again after its stores.
    const RotationRow r = row;
    for (size_t k = 0; k < n; ++k) {
        const double dx = double(first + uint32_t(k)) - r.halfWr;
        // The same expression, with its additions in the same order, as in RotatePixel.
        // Rearranging it could shift a position by a rounding error and pick another source pixel.
        const double xs = dx * r.cosE + r.ySin + r.halfW;
        const double ys = -dx * r.sinE + r.yCos + r.halfH;
        x[k] = int32_t(Held(xs + 0.5, r.width));
        y[k] = int32_t(Held(ys + 0.5, r.height));
    }
}

QM_ROW_KERNEL void RotateCorners(const RotationRow& row, uint32_t first, size_t n, int32_t* __restrict x,
                                 int32_t* __restrict y, double* __restrict fx, double* __restrict fy)
{
    const RotationRow r = row;
    for (size_t k = 0; k < n; ++k) {
        const double dx = double(first + uint32_t(k)) - r.halfWr;
        // The position is held before it is split, so the point and the fraction come from the
        // same value: 7.25 gives 7 and 0.25.
        const double xs = Held(dx * r.cosE + r.ySin + r.halfW, r.width);
        const double ys = Held(-dx * r.sinE + r.yCos + r.halfH, r.height);
        x[k] = int32_t(xs);
        y[k] = int32_t(ys);
        fx[k] = xs - std::floor(xs);
        fy[k] = ys - std::floor(ys);
    }
}

// Like RotateCorners, but with the fractions as whole numbers of 1 / 2^kFractionBits for Blend.
QM_ROW_KERNEL void RotateFixedCorners(const RotationRow& row, uint32_t first, size_t n, int32_t* __restrict x,
                                      int32_t* __restrict y, uint32_t* __restrict ax, uint32_t* __restrict ay)
{
    const RotationRow r = row;
    constexpr double one = double(1u << kFractionBits);
    for (size_t k = 0; k < n; ++k) {
        const double dx = double(first + uint32_t(k)) - r.halfWr;
        const double xs = Held(dx * r.cosE + r.ySin + r.halfW, r.width);
        const double ys = Held(-dx * r.sinE + r.yCos + r.halfH, r.height);
        x[k] = int32_t(xs);
        y[k] = int32_t(ys);
        // Rounding can carry a fraction just below 1 up to `one` itself, which Blend accepts. The
        // cast goes through int32_t because AVX2 has an instruction for the signed conversion and
        // none for the unsigned one.
        ax[k] = static_cast<uint32_t>(static_cast<int32_t>((xs - std::floor(xs)) * one + 0.5));
        ay[k] = static_cast<uint32_t>(static_cast<int32_t>((ys - std::floor(ys)) * one + 0.5));
    }
}

namespace {

constexpr uint32_t kOne = 1u << kFractionBits;
// Half of the unit that Blend shifts away, so that its result is rounded and not cut off.
constexpr uint32_t kHalf = 1u << (2 * kFractionBits - 1);

// Mixes across first, then down, and scales back once at the end. With ul = ll = 10, ur = lr = 20
// and ax = kOne / 2, both rows give 15 * kOne and the result is 15. A weight equal to kOne leaves
// 0 for the other side; a larger one would wrap round. The sum reaches 255.5 * 2^(2 *
// kFractionBits), so it fits 32 bits only up to kFractionBits = 12.
inline uint32_t Blend(uint32_t ul, uint32_t ur, uint32_t ll, uint32_t lr, uint32_t ax, uint32_t ay)
{
    const uint32_t upper = ul * (kOne - ax) + ur * ax;
    const uint32_t lower = ll * (kOne - ax) + lr * ax;
    return (upper * (kOne - ay) + lower * ay + kHalf) >> (2 * kFractionBits);
}

}  // namespace

QM_ROW_KERNEL void BilinearGrey(uint8_t* __restrict out, const uint16_t* __restrict upper,
                                const uint16_t* __restrict lower, const uint32_t* __restrict ax,
                                const uint32_t* __restrict ay, size_t n)
{
    // The low byte of each pair is the left pixel and the high byte the right one, as RotateRow
    // packs them.
    for (size_t t = 0; t < n; ++t)
        out[t] = static_cast<uint8_t>(Blend(upper[t] & 0xFFu, uint32_t(upper[t]) >> 8, lower[t] & 0xFFu,
                                            uint32_t(lower[t]) >> 8, ax[t], ay[t]));
}

QM_ROW_KERNEL void BilinearColour(uint32_t* __restrict out, const uint32_t* __restrict upperLeft,
                                  const uint32_t* __restrict upperRight, const uint32_t* __restrict lowerLeft,
                                  const uint32_t* __restrict lowerRight, const uint32_t* __restrict ax,
                                  const uint32_t* __restrict ay, size_t n)
{
    // The left pixel is the first three bytes of its word; the right one the
    // last three of its word.
    for (size_t t = 0; t < n; ++t) {
        const uint32_t ul = upperLeft[t], ur = upperRight[t], ll = lowerLeft[t], lr = lowerRight[t];
        const uint32_t blue = Blend(ul & 0xFFu, (ur >> 8) & 0xFFu, ll & 0xFFu, (lr >> 8) & 0xFFu, ax[t], ay[t]);
        const uint32_t green =
            Blend((ul >> 8) & 0xFFu, (ur >> 16) & 0xFFu, (ll >> 8) & 0xFFu, (lr >> 16) & 0xFFu, ax[t], ay[t]);
        const uint32_t red = Blend((ul >> 16) & 0xFFu, ur >> 24, (ll >> 16) & 0xFFu, lr >> 24, ax[t], ay[t]);
        // Blue lies in the low byte, so in little-endian memory the word starts with the pixel in
        // its stored order. The top byte is 0 and belongs to no channel.
        out[t] = blue | (green << 8) | (red << 16);
    }
}

}  // namespace oip_detail

namespace oip_detail {

// Not vectorised: without a byte gather the vectoriser's emulation is
// slower than the plain loads. Only GCC takes the switch per function.
#if defined(__GNUC__) && !defined(__clang__)
#define QM_NOT_VECTORISED __attribute__((optimize("no-tree-vectorize")))
#else
#define QM_NOT_VECTORISED
#endif

QM_NOT_VECTORISED void LookUpRow(uint8_t* __restrict out, const uint8_t* __restrict in,
                                 const uint8_t* __restrict table, size_t n)
{
    // Eight values gathered into one word and stored at once: the loads of
    // the table, not the stores, set the pace.
    size_t t = 0;
    // Value k goes to bits 8k and up, which puts it at out[t + k] on a little-endian processor.
    // For n = 19 two words are stored and the loop below handles the last three bytes.
    for (; t + 8 <= n; t += 8) {
        uint64_t word = 0;
        for (int k = 0; k < 8; ++k)
            word |= uint64_t(table[in[t + size_t(k)]]) << (8 * k);
        std::memcpy(out + t, &word, 8);
    }
    for (; t < n; ++t)
        out[t] = table[in[t]];
}

// Each channel has a table of its own, indexed by the full byte, so each needs 256 entries.
// `pixels` counts pixels, not bytes.
QM_NOT_VECTORISED void LookUpPixels(uint8_t* __restrict out, const uint8_t* __restrict in,
                                    const uint8_t* __restrict blue, const uint8_t* __restrict green,
                                    const uint8_t* __restrict red, size_t pixels)
{
    for (size_t x = 0; x < pixels; ++x) {
        out[3 * x] = blue[in[3 * x]];
        out[3 * x + 1] = green[in[3 * x + 1]];
        out[3 * x + 2] = red[in[3 * x + 2]];
    }
}

}  // namespace oip_detail

namespace oip_detail {

namespace {

// lines[i] points at the left edge of the window and not at its centre: with K = 3 and step = 3,
// output 0 reads samples 0, 3 and 6 of each line. A line therefore needs n + (K - 1) * step
// samples. The weights are taken row by row from the top left, without mirroring.
template <class T, int K>
inline void SquareSums(double* __restrict sums, const T* const* lines, const double* weights, size_t n, size_t step)
{
    // `sums` and `weights` are both doubles, so the local copies show that storing a sum cannot
    // change a weight. The fixed K lets the two inner loops be unrolled.
    const T* __restrict line[K];
    double w[K * K];
    for (int i = 0; i < K; ++i)
        line[i] = lines[i];
    for (int k = 0; k < K * K; ++k)
        w[k] = weights[k];
    for (size_t t = 0; t < n; ++t) {
        double sum = 0.0;
        for (int i = 0; i < K; ++i)
            for (int j = 0; j < K; ++j)
                sum += w[i * K + j] * double(line[i][t + size_t(j) * step]);
        sums[t] = sum;
    }
}

template <class T>
inline void SquareSumsOf(double* sums, const T* const* lines, const double* weights, int size, size_t n, size_t step)
{
    // Any size other than 3 runs as 5 and reads five line pointers and 25 weights.
    if (size == 3)
        SquareSums<T, 3>(sums, lines, weights, n, step);
    else
        SquareSums<T, 5>(sums, lines, weights, n, step);
}

}  // namespace

QM_ROW_KERNEL void SquareKernelSums(double* sums, const uint8_t* const* lines, const double* weights, int size,
                                    size_t n, size_t step)
{
    SquareSumsOf(sums, lines, weights, size, n, step);
}

QM_ROW_KERNEL void SquareKernelSums(double* sums, const uint16_t* const* lines, const double* weights, int size,
                                    size_t n, size_t step)
{
    SquareSumsOf(sums, lines, weights, size, n, step);
}

}  // namespace oip_detail
