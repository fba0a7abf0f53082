#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include <tbb/parallel_for.h>
#include <tbb/parallel_reduce.h>

#include "orvane_io_filter/aligned_buffer.h"
#include "orvane_io_filter/element_loop.h"
#include "orvane_io_filter/fast_imaging.h"

namespace FastImaging {

namespace {

constexpr uint32_t kBins = 256;

// t / divisor for every 32-bit t by a multiplication: ceil(2^64 / divisor)
// times t, the high 64 bits. Exact for every divisor from 1 to 2^32 - 1 (the
// error, below t / 2^64 < 2^-32, never reaches the next whole number, at
// least 1 / divisor away); a hardware division for each pixel cost more than
// the rest of the interpolation.
class ExactDivision {
public:
    explicit ExactDivision(uint32_t divisor) : m_multiplier(divisor < 2 ? 0 : ~uint64_t(0) / divisor + 1) {}
    uint32_t operator()(uint32_t t) const
    {
        if (m_multiplier == 0)
            return t;
        return static_cast<uint32_t>((static_cast<unsigned __int128>(t) * m_multiplier) >> 64);
    }

private:
    uint64_t m_multiplier;
};

struct Band {
    uint32_t first;
    uint32_t second;
    uint32_t weight;
};

Band ChooseBand(uint32_t index, uint32_t sections, uint32_t size)
{
    if (index == 0)
        return {0, 0, size / 2};
    if (index == sections - 1)
        return {sections - 2, sections - 2, size / 2};
    return {index - 1, index, size};
}

}  // namespace

uint32_t SectionClipLimit(float factor, uint32_t sectionWidth, uint32_t sectionHeight)
{
    if (!(factor > 0.0f))
        return 32768;
    const long double limit = static_cast<long double>(factor) * sectionWidth * sectionHeight / 256.0L + 0.5L;
    const uint32_t value = limit >= 4294967295.0L ? 0xFFFFFFFFu : static_cast<uint32_t>(limit);
    return value == 0 ? 1 : value;
}

void MakeSectionHistogram(const uint8_t* grey, uint32_t width, uint32_t height, uint32_t rx, uint32_t ry, uint32_t xs,
                          uint32_t ys, uint32_t* histogram, uint32_t& count)
{
    std::fill(histogram, histogram + kBins, 0u);
    count = 0;
    const uint32_t x0 = std::min(rx * xs, width - 1);
    const uint32_t x1 = std::min((rx + 1) * xs, width - 1);
    const uint32_t y0 = std::min(ry * ys, height - 1);
    const uint32_t y1 = std::min((ry + 1) * ys, height - 1);
    // Four tables in turn, so that a run of one grey (a smooth picture's
    // neighbours) does not wait on one counter; added together at the end.
    uint32_t tables[4][kBins] = {};
    for (uint32_t y = y0; y <= y1; ++y) {
        const uint8_t* row = grey + size_t(y) * width;
        uint32_t x = x0;
        for (; x + 3 <= x1; x += 4) {
            ++tables[0][row[x]];
            ++tables[1][row[x + 1]];
            ++tables[2][row[x + 2]];
            ++tables[3][row[x + 3]];
        }
        for (; x <= x1; ++x)
            ++tables[0][row[x]];
        count += x1 - x0 + 1;
    }
    for (uint32_t g = 0; g < kBins; ++g)
        histogram[g] = tables[0][g] + tables[1][g] + tables[2][g] + tables[3][g];
}

void ClipSectionHistogram(uint32_t* histogram, uint32_t bins, uint32_t limit)
{
    // Masks rather than branches: which way a bin goes follows the picture,
    // and mispredicted branches cost more than the whole loop (the compiler
    // turned plain selects back into branches). The same sums, wrapping
    // alike.
    uint32_t excess = 0;
    for (uint32_t i = 0; i < bins; ++i)
        excess += (0u - uint32_t(histogram[i] > limit)) & (histogram[i] - limit);
    const uint32_t increment = excess / bins;
    const uint32_t upper = limit - increment;
    for (uint32_t i = 0; i < bins; ++i) {
        const uint32_t h = histogram[i];
        const uint32_t over = 0u - uint32_t(h > limit);
        const uint32_t near = ~over & (0u - uint32_t(h > upper));
        const uint32_t rest = ~(over | near);
        excess -= (near & (h - upper)) | (rest & increment);
        histogram[i] = ((over | near) & limit) | (rest & (h + increment));
    }
    while (excess != 0) {
        const uint32_t before = excess;
        for (uint32_t start = 0; start < bins && excess != 0; ++start) {
            uint32_t step = bins / excess;
            if (step < 1)
                step = 1;
            if (step == 1) {
                // A walk of step 1 raises every bin below the limit from its
                // start on, in order, until the excess is spent: counted
                // first, then all of them raised at once when the excess
                // reaches that far (loops without a branch a bin), else the
                // first ones one by one. With none left from this start on
                // there are none from the later starts either.
                uint32_t below = 0;
                for (uint32_t i = start; i < bins; ++i)
                    below += histogram[i] < limit ? 1u : 0u;
                if (below == 0)
                    break;
                if (below <= excess) {
                    for (uint32_t i = start; i < bins; ++i)
                        histogram[i] += histogram[i] < limit ? 1u : 0u;
                    excess -= below;
                    continue;
                }
            }
            for (uint32_t i = start; i < bins && excess != 0; i += step) {
                if (histogram[i] < limit) {
                    ++histogram[i];
                    --excess;
                }
            }
        }
        if (excess == before)
            break;  // every bin is at the limit
    }
}

void MapSectionHistogram(uint32_t* histogram, uint32_t count)
{
    const float s = 255.0f / static_cast<float>(count);
    // The running sums first, then their scaling in a loop of its own,
    // which is vectorised.
    uint32_t sum = 0;
    for (uint32_t k = 0; k < kBins; ++k) {
        sum += histogram[k];
        histogram[k] = sum;
    }
    for (uint32_t k = 0; k < kBins; ++k) {
        const float value = static_cast<float>(histogram[k]) * s;
        histogram[k] = value > 255.0f ? 255u : static_cast<uint32_t>(value);
    }
}

namespace {

// A pixel's four coefficients of its band's polynomial (see below).
struct alignas(16) BandTerms {
    uint32_t base, alongX, alongY, across;
};

typedef uint32_t Words4 __attribute__((vector_size(16)));
typedef uint32_t Words8 __attribute__((vector_size(32)));
typedef int32_t Ints8 __attribute__((vector_size(32)));
typedef float Floats8 __attribute__((vector_size(32)));
typedef uint8_t Bytes8 __attribute__((vector_size(8)));
typedef uint8_t Bytes32 __attribute__((vector_size(32)));

// The rows of a band, `columns` pixels of each `rows` rows `stride` bytes
// apart: each grey g of row j, column i becomes
// (base + i·alongX + j·alongY + i·j·across of terms[g]) / norm. Eight pixels
// at a time: each pixel's four coefficients times (1, i, j, i·j) in one
// vector (the same 32-bit products and sums, in any order alike), the lanes
// summed in pairs; the sums, all below 2^24, are whole floats, and the
// rounded float quotient of two of them lies closer to the exact one than
// 1 / norm, so its whole part is the integer division's. A row's last few
// pixels go through the same steps, the missing ones standing in as the
// last one, and only theirs are written.
QM_IO_KERNEL void InterpolateBandRows(uint8_t* __restrict band, size_t stride, uint32_t rows, uint32_t columns,
                                      const BandTerms* __restrict terms, float norm)
{
    for (uint32_t j = 0; j < rows; ++j) {
        uint8_t* __restrict row = band + j * stride;
        // Pixel k's factors beside pixel k + 4's, for k = 0 to 3.
        Words8 factors0 = {1, 0, j, 0, 1, 4, j, 4 * j};
        Words8 factors1 = {1, 1, j, j, 1, 5, j, 5 * j};
        Words8 factors2 = {1, 2, j, 2 * j, 1, 6, j, 6 * j};
        Words8 factors3 = {1, 3, j, 3 * j, 1, 7, j, 7 * j};
        const Words8 advance = {0, 8, 0, 8 * j, 0, 8, 0, 8 * j};
        for (uint32_t i = 0; i < columns; i += 8) {
            const uint32_t count = std::min(8u, columns - i);
            const uint8_t* greys = row + i;
            uint8_t last[8];
            if (count < 8) {
                for (uint32_t k = 0; k < 8; ++k)
                    last[k] = row[i + std::min(k, count - 1)];
                greys = last;
            }
            // Pixel k's four coefficients beside pixel k + 4's.
            Words4 low[4], high[4];
            for (uint32_t k = 0; k < 4; ++k) {
                std::memcpy(&low[k], &terms[greys[k]], sizeof low[k]);
                std::memcpy(&high[k], &terms[greys[k + 4]], sizeof high[k]);
            }
            Words8 products[4];
            products[0] = __builtin_shufflevector(low[0], high[0], 0, 1, 2, 3, 4, 5, 6, 7) * factors0;
            products[1] = __builtin_shufflevector(low[1], high[1], 0, 1, 2, 3, 4, 5, 6, 7) * factors1;
            products[2] = __builtin_shufflevector(low[2], high[2], 0, 1, 2, 3, 4, 5, 6, 7) * factors2;
            products[3] = __builtin_shufflevector(low[3], high[3], 0, 1, 2, 3, 4, 5, 6, 7) * factors3;
            factors0 += advance;
            factors1 += advance;
            factors2 += advance;
            factors3 += advance;
            // Sums of neighbouring lanes in pairs within each half,
            // (a0 + a1, a2 + a3, b0 + b1, b2 + b3 | the same of lanes 4 to 7),
            // twice: each pixel's four products added, the pixels in order.
            // The lanes are picked as floats, one instruction for each half
            // of the pairs, and added as the integers they are.
#define QM_PAIR_SUMS(a, b)                                                                           \
    ((Words8)__builtin_shufflevector((Floats8)(a), (Floats8)(b), 0, 2, 8, 10, 4, 6, 12, 14) + \
     (Words8)__builtin_shufflevector((Floats8)(a), (Floats8)(b), 1, 3, 9, 11, 5, 7, 13, 15))
            const Words8 pairs01 = QM_PAIR_SUMS(products[0], products[1]);
            const Words8 pairs23 = QM_PAIR_SUMS(products[2], products[3]);
            const Words8 sums = QM_PAIR_SUMS(pairs01, pairs23);
#undef QM_PAIR_SUMS
            const Floats8 quotients = __builtin_convertvector((Ints8)sums, Floats8) / norm;
            const Ints8 whole = __builtin_convertvector(quotients, Ints8);
            // Each lane's low byte, the 8 bits the pixel keeps.
            const Bytes32 lanes = (Bytes32)whole;
            const Bytes8 bytes = __builtin_shufflevector(lanes, lanes, 0, 4, 8, 12, 16, 20, 24, 28);
            if (count == 8)
                std::memcpy(row + i, &bytes, sizeof bytes);
            else
                for (uint32_t k = 0; k < count; ++k)
                    row[i + k] = bytes[k];
        }
    }
}

}  // namespace

void InterpolateSectionBand(uint32_t bandRow, uint32_t bandColumn, uint8_t* grey, uint32_t width, uint32_t height,
                            uint32_t xs, uint32_t ys, const uint32_t* lu, const uint32_t* ru, const uint32_t* lb,
                            const uint32_t* rb, uint32_t subX, uint32_t subY)
{
    const uint32_t x0 = std::min(bandColumn * xs, width - 1);
    const uint32_t x1 = std::min((bandColumn + 1) * xs, width - 1);
    const uint32_t y0 = std::min(bandRow * ys, height - 1);
    const uint32_t y1 = std::min((bandRow + 1) * ys, height - 1);
    const uint32_t dx = x1 - x0;
    const uint32_t dy = y1 - y0;
    uint32_t norm = subX * subY;
    if (dx * dy < norm)
        norm = dx * dy;
    const bool shift = std::popcount(norm) <= 1;
    const int bits = norm > 1 ? std::countr_zero(norm) : 0;
    const uint32_t rows = std::min(ys, y1 - y0 + 1);
    const uint32_t columns = std::min(xs, x1 - x0 + 1);
    // Each pixel's weighted sum of the four maps,
    //   (subY − j)(subX − i)·lu + (subY − j)·i·ru + j·(subX − i)·lb + j·i·rb,
    // is, in the same 32-bit arithmetic (wrapping alike), the polynomial
    //   subY·subX·lu + i·subY·(ru − lu) + j·subX·(lb − lu) + i·j·(lu − ru − lb + rb),
    // whose four coefficients are worked out once a band for each grey: three
    // multiplications a pixel instead of six. Then divided. A band of fewer
    // pixels than greys (sections from a settings file) takes the sum as it
    // stands.
    BandTerms terms[kBins];
    const auto band = [&](const auto& divide) {
        if (uint64_t(rows) * columns < kBins) {
            for (uint32_t j = 0; j < rows; ++j) {
                uint8_t* __restrict row = grey + size_t(y0 + j) * width + x0;
                for (uint32_t i = 0; i < columns; ++i) {
                    const uint8_t g = row[i];
                    const uint32_t t = (subY - j) * ((subX - i) * lu[g] + i * ru[g]) +
                                       j * ((subX - i) * lb[g] + i * rb[g]);
                    row[i] = static_cast<uint8_t>(divide(t) & 0xFFu);
                }
            }
            return;
        }
        uint32_t largest = 0;
        for (uint32_t g = 0; g < kBins; ++g) {
            const uint32_t a = lu[g], b = ru[g], c = lb[g], d = rb[g];
            terms[g] = {subY * subX * a, subY * (b - a), subX * (c - a), a - b - c + d};
            largest = std::max({largest, a, b, c, d});
        }
        // The sections' maps hold greys: with weights that are not negative
        // (a pixel's place within the weights, or a band along the edge,
        // whose two maps in that direction are one) every sum lies between 0
        // and subX·subY times the largest value, and when that stays below
        // 2^24 the rows go through the vector kernel.
        const bool weightsY = rows <= uint64_t(subY) + 1 || (lu == lb && ru == rb);
        const bool weightsX = columns <= uint64_t(subX) + 1 || (lu == ru && lb == rb);
        if (norm != 0 && weightsX && weightsY && uint64_t(subX) * subY * largest < (uint64_t(1) << 24)) {
            InterpolateBandRows(grey + size_t(y0) * width + x0, width, rows, columns, terms, static_cast<float>(norm));
            return;
        }
        for (uint32_t j = 0; j < rows; ++j) {
            uint8_t* __restrict row = grey + size_t(y0 + j) * width + x0;
            uint32_t ij = 0;
            for (uint32_t i = 0; i < columns; ++i, ij += j) {
                const BandTerms& k = terms[row[i]];
                const uint32_t t = k.base + i * k.alongX + j * k.alongY + ij * k.across;
                row[i] = static_cast<uint8_t>(divide(t) & 0xFFu);
            }
        }
    };
    if (shift)
        band([bits](uint32_t t) { return t >> bits; });
    else
        band(ExactDivision(norm));
}

// plane[i] = grey[i] / 255 stretched to [0, 1], as StretchToRange does it
// after that conversion: the greys' extremes are the plane's, so the 256
// possible results are worked out once, by the same float expressions.
void StretchedGreyTable(const uint8_t* grey, uint64_t count, float* table)
{
    struct Extremes {
        uint32_t low = 255;
        uint32_t high = 0;
    };
    const Extremes found = ReduceElements(
        count, Extremes{},
        [grey](const tbb::blocked_range<size_t>& range, Extremes e) {
            // Bytes in locals of their own, so that the scan is vectorised.
            uint8_t low = static_cast<uint8_t>(e.low), high = static_cast<uint8_t>(e.high);
            for (size_t i = range.begin(); i < range.end(); ++i) {
                low = std::min(low, grey[i]);
                high = std::max(high, grey[i]);
            }
            return Extremes{low, high};
        },
        [](Extremes left, const Extremes& right) {
            left.low = std::min(left.low, right.low);
            left.high = std::max(left.high, right.high);
            return left;
        });
    for (uint32_t g = 0; g < kBins; ++g)
        table[g] = static_cast<float>(g) / 255.0f;
    // MinMax starts from the largest float and the smallest normal one.
    const float min = count == 0 ? 3.4028235e38f : std::min(3.4028235e38f, table[found.low]);
    const float max = count == 0 ? 1.1754944e-38f : std::max(1.1754944e-38f, table[found.high]);
    if (max != min) {
        const float range = max - min;
        const float out = 1.0f - 0.0f;
        for (uint32_t g = 0; g < kBins; ++g)
            table[g] = (table[g] - min) * out / range + 0.0f;
    }
}

void PlaneOfGreys(const uint8_t* grey, uint64_t count, const float* table, float* plane)
{
    float local[kBins];
    std::copy(table, table + kBins, local);
    ForEachElement(count, [=, &local](size_t i) { plane[i] = local[grey[i]]; });
}

bool EqualizeSections(float* plane, uint32_t width, uint32_t height, uint32_t nx, uint32_t ny, float factor)
{
    if (nx == 0 || ny == 0 || width == 0 || height == 0)
        return true;
    const uint64_t count = uint64_t(width) * height;
    AlignedBuffer<uint8_t> grey(count, kMaxWorkingBytes);
    if (!grey)
        return false;
    uint8_t* greyBase = grey.data();
    ForEachElement(count, [=](size_t i) { greyBase[i] = GreyOf(plane[i]); });
    if (!EqualizeSectionGreys(greyBase, width, height, nx, ny, factor))
        return false;
    float table[kBins];
    StretchedGreyTable(greyBase, count, table);
    PlaneOfGreys(greyBase, count, table, plane);
    return true;
}

bool EqualizeSectionGreys(uint8_t* greyBase, uint32_t width, uint32_t height, uint32_t nx, uint32_t ny, float factor)
{
    const uint64_t count = uint64_t(width) * height;
    const uint32_t xs = width / nx;
    const uint32_t ys = height / ny;
    // More sections than pixels in a direction leave sections of no width
    // or height, whose bands map no pixel: the grey image stays as it is,
    // and the maps (a kilobyte per section) are not worth making.
    if (xs == 0 || ys == 0)
        return true;
    AlignedBuffer<uint32_t> maps(uint64_t(nx) * ny * kBins, kMaxWorkingBytes);
    if (!maps)
        return false;
    const uint32_t limit = SectionClipLimit(factor, xs, ys);
    // Each section's map from its own pixels: the sections apart on the workers.
    // Sections of few pixels (a stamp's) go several to a task.
    const uint32_t sectionGrain = uint32_t(RowGrain(size_t(xs) * ys));
    const auto eachSection = [&](const auto& body) {
        ForEachPart(tbb::blocked_range<uint32_t>(0, nx * ny, sectionGrain), count,
                    [&](const tbb::blocked_range<uint32_t>& part) {
                        for (uint32_t section = part.begin(); section < part.end(); ++section)
                            body(section / nx, section % nx);
                    });
    };
    // Each section's map from its own pixels: the sections apart on the workers.
    eachSection([&](uint32_t ry, uint32_t rx) {
        uint32_t* map = maps.data() + (size_t(ry) * nx + rx) * kBins;
        uint32_t pixels = 0;
        MakeSectionHistogram(greyBase, width, height, rx, ry, xs, ys, map, pixels);
        ClipSectionHistogram(map, kBins, limit);
        MapSectionHistogram(map, pixels);
    });
    const uint32_t* mapBase = maps.data();
    // A band writes only its own xs x ys pixels (the rows and columns from
    // its first up to, not including, the next band's first), reading each
    // before writing it: every band at once.
    eachSection([&](uint32_t yb, uint32_t xb) {
        const Band vertical = ChooseBand(yb, ny, ys);
        const Band horizontal = ChooseBand(xb, nx, xs);
        auto map = [&](uint32_t rx, uint32_t ry) { return mapBase + (size_t(ry) * nx + rx) * kBins; };
        InterpolateSectionBand(yb, xb, greyBase, width, height, xs, ys, map(horizontal.first, vertical.first),
                               map(horizontal.second, vertical.first), map(horizontal.first, vertical.second),
                               map(horizontal.second, vertical.second), horizontal.weight, vertical.weight);
    });
    return true;
}

}  // namespace FastImaging
