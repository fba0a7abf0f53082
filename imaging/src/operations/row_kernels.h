// The inner loops of the neighbourhood operations over whole rows of
// samples, one function per sample type, so that the compiler vectorises
// them (the file is built at -O3, with AVX-512 and AVX2 versions picked at
// run time).
// A 24-bit row is one run of interleaved samples: a pixel's neighbour in a
// channel is `step` (3) samples away, so every channel is done at once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace oip_detail {

// acc[t] += weight × samples[t] for t < n. Products are added one kernel
// position at a time, in the order the per-sample sum takes them, and with
// no fused multiply-add, so that the row sums equal the per-sample ones.
void AccumulateTap(double* acc, const uint8_t* samples, size_t n, double weight);
void AccumulateTap(double* acc, const uint16_t* samples, size_t n, double weight);

// out[t] = the median of the nine samples above[t + d], row[t + d],
// below[t + d] for d in {−step, 0, step}, t < n.
void Median9Row(uint8_t* out, const uint8_t* above, const uint8_t* row, const uint8_t* below, size_t n, size_t step);
void Median9Row(uint16_t* out, const uint16_t* above, const uint16_t* row, const uint16_t* below, size_t n,
                size_t step);
// out[t] = the median of the five samples above[t], row[t − step], row[t],
// row[t + step], below[t], t < n: the cross of the fast noise removal.
void CrossMedianRow(uint8_t* out, const uint8_t* above, const uint8_t* row, const uint8_t* below, size_t n,
                    size_t step);
void CrossMedianRow(uint16_t* out, const uint16_t* above, const uint16_t* row, const uint16_t* below, size_t n,
                    size_t step);
// out[t] = the 3 x 3 despeckle of row[t] (neighbours as for Median9Row):
// row[t] where it lies within the central half of the nine, else the
// median of its cross.
void DespeckleRow(uint8_t* out, const uint8_t* above, const uint8_t* row, const uint8_t* below, size_t n,
                  size_t step);
void DespeckleRow(uint16_t* out, const uint16_t* above, const uint16_t* row, const uint16_t* below, size_t n,
                  size_t step);

}  // namespace oip_detail

namespace oip_detail {

// acc[t] += weight × samples[t] for t < n, in single precision (the area
// resize's rows, whose weights are themselves rounded).
void AccumulateWeighted(float* acc, const uint8_t* samples, size_t n, float weight);
void AccumulateWeighted(float* acc, const uint16_t* samples, size_t n, float weight);
// out[t] = trunc(acc[t]) for t < n (sums that cannot leave the range).
void StoreTruncated(uint8_t* out, const float* acc, size_t n);
void StoreTruncated(uint16_t* out, const float* acc, size_t n);

}  // namespace oip_detail

namespace oip_detail {

// out[t] = (a[t] + b[t] + 1) / 2 for t < n: the area resize's halving of two
// rows, exactly what its weights of one half each give.
void AverageRows(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t n);
void AverageRows(uint16_t* out, const uint16_t* a, const uint16_t* b, size_t n);
// The same along a row: output pixel x from input pixels 2x and 2x + 1,
// `channels` (1 or 3) values each, for x < outputs.
void AveragePairs(uint8_t* out, const uint8_t* in, size_t outputs, int channels);
void AveragePairs(uint16_t* out, const uint16_t* in, size_t outputs, int channels);
// Both at once, as the two passes give them: out pixel x = AverageRows of
// AveragePairs of pixels 2x and 2x + 1 in `upper` and in `lower`, for
// x < outputs. `work` holds 2 × outputs × channels values.
void HalveRows(uint8_t* out, const uint8_t* upper, const uint8_t* lower, size_t outputs, int channels,
               uint8_t* work);

}  // namespace oip_detail

namespace oip_detail {

// The convolution's results from a row of sums: out[t] = trunc(clamp(
// (base[t] +) scale × sums[t], 0, 255)) for 8 bits (base may be null), and
// trunc(clamp(sums[t] × scale, 0, maximum) + 0.5) for 16 bits.
void StoreResponses(uint8_t* out, const uint8_t* base, const double* sums, size_t n, double scale);
void StoreResponses(uint16_t* out, const double* sums, size_t n, double scale, double maximum);

}  // namespace oip_detail

namespace oip_detail {

// Where the rotation's result columns first … first + n − 1 of one row
// fall in the source, by the per-pixel expressions: x = (c − halfWr) cosE +
// ySin + halfW, y = −(c − halfWr) sinE + yCos + halfH. `near` gets the
// nearest pixel, trunc(x + 0.5) and trunc(y + 0.5); `corner` the upper-left
// of the four around, trunc(x) and trunc(y), with the fractions x − floor(x)
// and y − floor(y). Coordinates far outside the source ([−4, size + 4]) are
// held at that band's edge, so that they stay outside.
struct RotationRow {
    double cosE, sinE, ySin, yCos, halfW, halfH, halfWr;
    double width, height;
};
void RotateNearest(const RotationRow& row, uint32_t first, size_t n, int32_t* x, int32_t* y);
void RotateCorners(const RotationRow& row, uint32_t first, size_t n, int32_t* x, int32_t* y, double* fx, double* fy);

// The bilinear weights in fixed point: fractions in [0, 1] as integers of
// kFractionBits bits, trunc(f × 2^kFractionBits + 0.5). With 11 bits a
// weighted sum of 8-bit values is off the exact one by less than 255 / 2^11
// (an eighth of a level), so its rounding is within one level of the exact
// sum's, and the products of two weights and a value stay in 32 bits.
constexpr int kFractionBits = 11;
// RotateCorners' corners with their fractions in fixed point instead.
void RotateFixedCorners(const RotationRow& row, uint32_t first, size_t n, int32_t* x, int32_t* y, uint32_t* ax,
                        uint32_t* ay);
// Bilinear results from the four points of each pixel, gathered beforehand:
// grey, `upper[t]` holding the upper-left value in its low byte and the
// upper-right one above it, `lower[t]` the same one row down; 24-bit, the
// four bytes at the upper-left pixel in `upperLeft`, the four ending with
// the upper-right pixel in `upperRight` (the same for the lower row), and
// the result packed as blue | green << 8 | red << 16.
void BilinearGrey(uint8_t* out, const uint16_t* upper, const uint16_t* lower, const uint32_t* ax,
                  const uint32_t* ay, size_t n);
void BilinearColour(uint32_t* out, const uint32_t* upperLeft, const uint32_t* upperRight, const uint32_t* lowerLeft,
                    const uint32_t* lowerRight, const uint32_t* ax, const uint32_t* ay, size_t n);

}  // namespace oip_detail

namespace oip_detail {

// out[t] = table[in[t]] for t < n: a point operation's pass over a row.
void LookUpRow(uint8_t* out, const uint8_t* in, const uint8_t* table, size_t n);
// The same for `pixels` 24-bit pixels, a table per channel (blue, green, red).
void LookUpPixels(uint8_t* out, const uint8_t* in, const uint8_t* blue, const uint8_t* green, const uint8_t* red,
                  size_t pixels);

}  // namespace oip_detail

namespace oip_detail {

// A square kernel's unscaled sums in one pass: sums[t] = Σ_i Σ_j
// weights[i × size + j] × lines[i][t + j × step], each started from 0 and
// added in that row-major order (the per-sample sum's), t < n; `size` 3 or 5.
// The whole window of a sum is read at once, so every sample is converted
// and every sum stored once.
void SquareKernelSums(double* sums, const uint8_t* const* lines, const double* weights, int size, size_t n,
                      size_t step);
void SquareKernelSums(double* sums, const uint16_t* const* lines, const double* weights, int size, size_t n,
                      size_t step);

}  // namespace oip_detail
