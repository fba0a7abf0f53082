/*
 * Runs a gray enhancement chain over a bitmap and holds the kernels it needs. Process reads the
 * parameters, refuses bad values, then applies gamma and normalising, equalises by region on an
 * 8-bit copy, returns to float, and goes on with a cross median, gamma, line sharpening, blur and
 * an optional square sharpening. The result is Gray32Float even when the input was Rgb96Float.
 * Stages that need unchanged neighbours work through a second plane.
 */
#include "koeffects/general_io_enhancement.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <typeinfo>
#include <vector>

#include "kobitmap/convert.h"
#include "koeffects/kernels.h"
#include "koeffects/operations.h"

namespace ko::imaging {

namespace {

struct RegionBounds {
    uint32_t r0, r1, c0, c1;
};

// Both ends are inclusive and neighbours share a border line: with height 100 and ys 25, region 0
// has rows 0 to 25 and region 1 rows 25 to 50, while the last one stops at row 99. Needs width and
// height above 0, since height - 1 would wrap.
RegionBounds Region(uint32_t x, uint32_t y, uint32_t xs, uint32_t ys, uint32_t width, uint32_t height) noexcept
{
    return {std::min(y * ys, height - 1), std::min((y + 1) * ys, height - 1), std::min(x * xs, width - 1),
            std::min((x + 1) * xs, width - 1)};
}

// Turns a region's histogram into its lookup table in the same 256 entries: counts above limit are
// cut and spread over the other bins, then the running sum is scaled to 0..255. count must not be
// 0.
void ClipAndMap(uint32_t* h, uint32_t limit, uint32_t count)
{
    int64_t excess = 0;
    for (int g = 0; g < 256; ++g)
        excess += std::max<int64_t>(0, static_cast<int64_t>(h[g]) - limit);
    const int64_t increment = excess / 256;
    // Bins above this level reach limit once the increment is added. It can be negative when limit
    // is small, hence the signed 64-bit arithmetic.
    const int64_t upper = static_cast<int64_t>(limit) - increment;
    for (int g = 0; g < 256; ++g) {
        if (h[g] > limit)
            h[g] = limit;
        else if (static_cast<int64_t>(h[g]) > upper) {
            excess -= static_cast<int64_t>(h[g]) - upper;
            h[g] = limit;
        } else {
            excess -= increment;
            h[g] = static_cast<uint32_t>(h[g] + increment);
        }
    }
    bool changed = true;
    // What is left is handed out one count at a time, spaced over the range: 100 left gives a step
    // of 2, so bins 0, 2, 4 and on gain one if they are below limit. A sweep that raises no bin
    // means all are at limit, and changed ends the loop there.
    while (excess > 0 && changed) {
        changed = false;
        for (int start = 0; start < 256 && excess > 0; ++start) {
            const int64_t step = std::max<int64_t>(1, 256 / excess);
            for (int64_t g = start; g < 256 && excess > 0; g += step)
                if (h[g] < limit) {
                    ++h[g];
                    --excess;
                    changed = true;
                }
        }
    }
    const float scale = 255.0f / static_cast<float>(count);
    uint32_t sum = 0;
    for (int g = 0; g < 256; ++g) {
        sum += h[g];
        // With count 2600, a running sum of 1300 gives 127. The min holds the entry within a byte.
        h[g] = std::min<uint32_t>(static_cast<uint32_t>(static_cast<float>(sum) * scale), 255);
    }
}

}  // namespace

void regional_equalize(uint8_t* pixels, uint32_t width, uint32_t height, std::size_t stride, uint32_t nx,
                       uint32_t ny, float factor)
{
    // Unsigned wrap makes this one test for 2 to 32: 1 - 2 becomes 4294967295 and is refused just
    // as 33 is.
    if (nx - 2 > 30)
        throw std::invalid_argument("uXRegions");
    if (ny - 2 > 30)
        throw std::invalid_argument("uYRegions");
    if (width == 0 || height == 0)
        return;
    const uint32_t xs = width / nx, ys = height / ny;
    const uint32_t n = xs * ys;
    uint32_t limit = 0x8000;
    // factor is a multiple of the mean bin count n / 256: 2500 pixels at 1.25 give 12.2, so a
    // limit of 12. The limit is at least 1, and the top is capped because converting a larger
    // double would be undefined. A factor of 0 or less keeps 0x8000.
    if (factor > 0.0f) {
        const float product = static_cast<float>(n) * factor * 0.00390625f;
        const double rounded = static_cast<double>(product) + 0.5;
        limit = rounded >= 4294967295.0 ? 0xFFFFFFFFu : std::max<uint32_t>(1, static_cast<uint32_t>(rounded));
    }
    // Each region's table on its own, the regions on the pool.
    std::vector<uint32_t> tables(std::size_t{nx} * ny * 256, 0);
    parallel_for_each(nx * ny, [&](uint32_t region) {
        {
            const uint32_t y = region / nx, x = region % nx;
            uint32_t* h = &tables[(std::size_t{y} * nx + x) * 256];
            const RegionBounds b = Region(x, y, xs, ys, width, height);
            uint32_t count = 0;
            for (uint32_t r = b.r0; r <= b.r1; ++r) {
                const uint8_t* row = pixels + r * stride;
                for (uint32_t c = b.c0; c <= b.c1; ++c)
                    ++h[row[c]];
                count += b.c1 - b.c0 + 1;
            }
            ClipAndMap(h, limit, count);
        }
    });
    // Every block writes its own pixels only: all blocks at once on the pool.
    parallel_for_each(nx * ny, [&](uint32_t block) {
        const uint32_t j = block / nx, a = block % nx;
        const uint32_t sy = (j == 0 || j == ny - 1) ? ys / 2 : ys;
        // Picks the two table rows to blend. An outer block uses one row for both, so the dy terms
        // cancel and leave sy times a single value; the columns work the same way.
        const uint32_t yu = j == 0 ? 0 : (j == ny - 1 ? ny - 2 : j - 1);
        const uint32_t yb = j == 0 ? 0 : (j == ny - 1 ? ny - 2 : j);
        {
            const uint32_t sx = (a == 0 || a == nx - 1) ? xs / 2 : xs;
            const uint32_t xl = a == 0 ? 0 : (a == nx - 1 ? nx - 2 : a - 1);
            const uint32_t xr = a == 0 ? 0 : (a == nx - 1 ? nx - 2 : a);
            const uint32_t* lu = &tables[(std::size_t{yu} * nx + xl) * 256];
            const uint32_t* ru = &tables[(std::size_t{yu} * nx + xr) * 256];
            const uint32_t* lb = &tables[(std::size_t{yb} * nx + xl) * 256];
            const uint32_t* rb = &tables[(std::size_t{yb} * nx + xr) * 256];
            const RegionBounds b = Region(a, j, xs, ys, width, height);
            const uint32_t z = std::min(sx * sy, (b.c1 - b.c0) * (b.r1 - b.r0));
            // A z of 0 also counts as a power: shift stays 0 and no division by 0 takes place. A z
            // of 1024 gives a shift of 10.
            const bool power = (z & (z - 1)) == 0;
            uint32_t shift = 0;
            while (power && z > 1 && (1u << shift) < z)
                ++shift;
            // value / z as a multiply: with m = floor(2^52 / z) + 1, the top
            // bits of value x m are value / z for every value below 2^52 / z,
            // which holds every 32-bit value while z is below 2^20.
            const bool byMultiply = !power && z < (1u << 20);
            const uint64_t magic = byMultiply ? (uint64_t{1} << 52) / z + 1 : 0;
            for (uint32_t dy = 0; dy < ys && b.r0 + dy <= b.r1; ++dy) {
                uint8_t* row = pixels + (b.r0 + dy) * stride;
                for (uint32_t dx = 0; dx < xs && b.c0 + dx <= b.c1; ++dx) {
                    const uint8_t g = row[b.c0 + dx];
                    // Weights may go negative at the outer blocks; unsigned
                    // wrap-around sums to the same result.
                    const uint32_t value = (sy - dy) * ((sx - dx) * lu[g] + dx * ru[g]) +
                                           dy * ((sx - dx) * lb[g] + dx * rb[g]);
                    const uint32_t quotient =
                        power ? value >> shift
                              : (byMultiply ? static_cast<uint32_t>((static_cast<unsigned __int128>(value) * magic) >> 52)
                                            : value / z);
                    row[b.c0 + dx] = static_cast<uint8_t>(quotient);
                }
            }
        }
    });
}

// Replaces each inner pixel by the median of itself and its four direct neighbours. Results go to
// copy, so neighbours are read unfiltered; copy starts as the full image, so the outermost rows
// and columns keep their values.
void cross_median(const plane_view& view)
{
    if (view.rows < 3 || view.columns < 3)
        return;
    float_plane copy;
    assign(copy, view);
    parallel_for_each(view.rows - 2, [&](uint32_t i) {
        const uint32_t r = i + 1;
        const float* up = view.row(r - 1);
        const float* mid = view.row(r);
        const float* down = view.row(r + 1);
        float* out = copy.view.row(r);
        // The median of five without branches, so that the row runs in
        // vectors: the larger of the two pairs' smaller values and the
        // smaller of their larger values bound it with the fifth value.
        for (uint32_t c = 1; c + 1 < view.columns; ++c) {
            const float a = up[c], b = mid[c - 1], d = mid[c], e = mid[c + 1], f = down[c];
            const float low = std::max(std::min(a, b), std::min(d, e));
            const float high = std::min(std::max(a, b), std::max(d, e));
            // low can exceed high, so the two are ordered first: pairs 1, 2 and 8, 9 with f = 5
            // give low 8, high 2 and the median 5.
            out[c] = std::max(std::min(low, high), std::min(std::max(low, high), f));
        }
    });
    ko::imaging::copy(view, copy.view);
}

// Builds a line of n taps, n at least 1, from the distance to n / 2, with a centre that brings the
// sum to about 0.1 / n, so flat areas yield almost no detail. For n = 15 and factor 20, c is 20 /
// 29, about 0.69, and the taps sum to about 0.0067.
float_array definition_kernel(uint32_t n, float factor)
{
    const float c = factor != 0.0f ? factor / static_cast<float>(2u * n - 1u) : 1.0f;
    float_array k(n);
    for (uint32_t i = 0; i < n; ++i)
        k[i] = static_cast<float>(i) / 5000.0f - c / std::fabs(static_cast<float>(i) - static_cast<float>(n) * 0.5f);
    const uint32_t m = n / 2;
    // For even n the tap at m was divided by 0 and is infinite; clearing it keeps the sum finite.
    k[m] = 0.0f;
    float s = 0.0f;
    for (uint32_t i = 0; i < n; ++i)
        s += k[i];
    k[m] = -s;
    for (uint32_t i = 0; i < n; ++i)
        k[i] -= 0.1f / static_cast<float>(n);
    // The loop above also lowered the centre, so it is set again from s.
    k[m] = -s + 0.1f;
    return k;
}

void definition_enhance(const plane_view& view, uint32_t n, float factor)
{
    if (n == 0 || view.empty())
        return;
    const float_array k = definition_kernel(n, factor);
    // The columns' sums first, into a plane of their own; then each row's
    // own sums (which read that row only), the sum and the clamp in one
    // pass over the row, rows on the pool.
    float_plane q = make_plane(view.rows, view.columns);
    // The column sums need the original rows, which the next pass overwrites.
    convolve_columns(q.view, view, k);
    parallel_rows(view.rows, view.columns, [&](uint32_t first, uint32_t last) {
        std::vector<float> along(view.columns);
        for (uint32_t r = first; r < last; ++r) {
            float* v = view.row(r);
            convolve_line(along.data(), 1, v, view.columns, k);
            const float* a = along.data();
            const float* b = q.view.row(r);
            for (uint32_t c = 0; c < view.columns; ++c) {
                const float sum = v[c] + (a[c] + b[c]);
                v[c] = sum > 1.0f ? 1.0f : (sum < 0.0f ? 0.0f : sum);
            }
        }
    });
}

// Builds an s x s kernel of negative taps that shrink with distance around a positive centre,
// divided by their total. At factor 50 the centre is 1.41 times the size of the others' sum, so
// the total is 0.41 of it and the divided taps add up to 1.
float_array post_sharpening_kernel(uint32_t s, double factor)
{
    const double v = factor / 100.0;
    float_array k(s * s);
    for (uint32_t i = 0; i < s; ++i)
        for (uint32_t j = 0; j < s; ++j) {
            const double di = i - s * 0.5, dj = j - s * 0.5;
            k[i * s + j] = static_cast<float>((-1.0 - v) / std::sqrt(di * di + dj * dj));
        }
    const uint32_t centre = (s / 2) * s + s / 2;
    // For even s this tap was divided by a distance of 0, so it is cleared before the sum.
    k[centre] = 0.0f;
    float others = 0.0f;
    for (uint32_t i = 0; i < s * s; ++i)
        others += k[i];
    k[centre] = static_cast<float>(-others * 2.0 / std::pow(2.0, v));
    float total = 0.0f;
    for (uint32_t i = 0; i < s * s; ++i)
        total += k[i];
    // At factor 100 the centre cancels the others and the total is near 0; the small constant
    // avoids a division by 0.
    const float divisor = std::fabs(total) <= 0.00001f ? 0.00001f : total;
    for (uint32_t i = 0; i < s * s; ++i)
        k[i] /= divisor;
    return k;
}

}  // namespace ko::imaging

namespace Vu::Effects {

namespace im = ko::imaging;
namespace fx = ko::effects;

namespace {

AlgorithmBase::Limits Meta(const char* display, double def, double min, double max, int digits = -1, int delta = -1)
{
    AlgorithmBase::Limits l;
    l.displayName = display;
    l.hasDefault = true;
    l.defaultValue = def;
    l.hasRange = true;
    l.min = min;
    l.max = max;
    l.floatDigits = digits;
    l.delta = delta;
    return l;
}

// The largest tap counts a stage can make a kernel of.
constexpr uint32_t kMostLineTaps = 65535;
// A square of 255 has 65025 taps, still within the line limit.
constexpr uint32_t kMostSquareSize = 255;

}  // namespace

GeneralIoEnhancement::GeneralIoEnhancement() : BitmapEffect("GeneralIoEnhancement", "Orvane General IO Enhancement")
{
    const auto F = Ko::VariantTypeFloat32;
    const auto I = Ko::VariantTypeInt32;
    PreGamma = AddParameter("PreGamma", F, Meta("Pre-processing Gamma", 0.7, 0, 10, 1));
    BlackCompression = AddParameter("BlackCompression", I, Meta("Black Compression", 2, 0, 50));
    WhiteCompression = AddParameter("WhiteCompression", I, Meta("White Compression", 0, 0, 50));
    OperationSections = AddParameter("OperationSections", I, Meta("Operation Sections", 15, 1, 55));
    HistogramFactor = AddParameter("HistogramFactor", F, Meta("Histogram Factor", 1.25, 0, 10, 1));
    NoiseAdjustment = AddParameter("NoiseAdjustment", I, Meta("Noise Adjustment", 7, 1, 55, -1, 2));
    DefinitionEnhancement = AddParameter("DefinitionEnhancement", I, Meta("Definition Enhancement", 15, 1, 55, -1, 2));
    Factor = AddParameter("Factor", I, Meta("Factor", 20, 1, 55));
    PostGamma = AddParameter("PostGamma", F, Meta("Post-processing Gamma", 0.5, 0, 10, 1));
    // The default 0 leaves this stage off, as Process needs a size above 1 and a factor other than
    // 0.
    PostSharpening = AddParameter("PostSharpening", I, Meta("Post-processing Sharpening", 0, 1, 55, -1, 2));
    PostSharpeningFactor = AddParameter("PostSharpeningFactor", I, Meta("Post-processing Sharpening Factor", 0, 1, 100));
}

void GeneralIoEnhancement::Process(ko::pixel_buffer& pixels)
{
    const float preGamma = ReadFloat(PreGamma);
    const float black = static_cast<float>(ReadInt32(BlackCompression)) / 100.0f;
    const float white = static_cast<float>(ReadInt32(WhiteCompression)) / 100.0f;
    // A negative value wraps to a huge one, which the limit tests below refuse; the same goes for
    // noise and definition.
    const uint32_t sections = static_cast<uint32_t>(ReadInt32(OperationSections));
    const float histogramFactor = ReadFloat(HistogramFactor);
    const uint32_t noise = static_cast<uint32_t>(ReadInt32(NoiseAdjustment));
    const uint32_t definition = static_cast<uint32_t>(ReadInt32(DefinitionEnhancement));
    const float factor = static_cast<float>(ReadInt32(Factor));
    const float postGamma = ReadFloat(PostGamma);
    const int32_t sharpening = ReadInt32(PostSharpening);
    const int32_t sharpeningFactor = ReadInt32(PostSharpeningFactor);

    // Everything that can be refused is refused before the first stage, so
    // a refused value leaves the bitmap as it was.
    if (pixels.format != Ko::Gray32Float && pixels.format != Ko::Rgb96Float)
        throw std::bad_cast();
    if (preGamma < 0.0f || postGamma < 0.0f)
        throw std::invalid_argument("Invalid value");
    if (sections - 2 > 30)
        throw std::invalid_argument("uXRegions");
    if (definition > kMostLineTaps || (noise > 1 && noise > kMostLineTaps))
        throw std::bad_alloc();
    const bool sharpen = sharpening > 1 && sharpeningFactor != 0;
    if (sharpen && static_cast<uint32_t>(sharpening) > kMostSquareSize)
        throw std::bad_alloc();

    if (preGamma != 1.0f)
        fx::Gamma(pixels, preGamma);
    fx::AdaptiveNormalize(pixels, black, white);

    // regional_equalize uses pixel bytes as indexes into 256-entry tables, so the float values
    // have to become 8-bit gray.
    ko::pixel_buffer gray8 = ko::codec::convert_pixels(Ko::Gray8, pixels);
    if (gray8.format != Ko::Gray8)
        throw std::bad_cast();
    im::regional_equalize(gray8.pixels, gray8.width, gray8.height, gray8.RowSize(), sections, sections,
                          histogramFactor);
    pixels = ko::codec::convert_pixels(Ko::Gray32Float, gray8);
    gray8 = {};
    fx::Normalize(pixels, 0.0f, 0.1f);

    // Taken after pixels got its new buffer, as the view points into it. Gamma and Blur take the
    // buffer by const reference and can't replace it, so plane stays usable to the end.
    const im::float_plane plane = im::gray_plane(pixels);
    im::cross_median(plane.view);
    if (postGamma != 1.0f)
        fx::Gamma(pixels, postGamma);
    im::definition_enhance(plane.view, definition, factor);
    if (noise > 1)
        fx::Blur(pixels, noise);
    if (sharpen) {
        const uint32_t s = static_cast<uint32_t>(sharpening);
        const im::float_array kernel = im::post_sharpening_kernel(s, sharpeningFactor);
        im::float_plane source;
        // convolve2d writes to plane, so it reads its input from a copy.
        im::assign(source, plane.view);
        im::convolve2d(plane.view, source.view, kernel, s);
    }
}

}  // namespace Vu::Effects
