// The stages against the numpy float32 reference of their formulas
// (tests/data/fast_imaging_reference.py), one table of cases.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvane_io_filter/aligned_buffer.h"
#include "orvane_io_filter/fast_imaging.h"
#include "python_peer.h"
#include "testsupport/isolated_folders.h"

namespace qm::test {
namespace {

using Plane = std::vector<float>;

// Uniform noise from 0 up to but not including 1. The fixed seed makes runs repeatable, and the
// reference reads the same plane from a file, so it does not matter how a library turns the
// generator's numbers into floats.
Plane RandomPlane(uint32_t w, uint32_t h, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    Plane plane(size_t(w) * h);
    for (float& v : plane)
        v = value(random);
    return plane;
}

// A smooth picture with structure: a gradient, a bright disc and a dark line.
Plane PicturePlane(uint32_t w, uint32_t h, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-0.03f, 0.03f);
    Plane plane(size_t(w) * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            // The gradient rises to the right and downwards and stays below 0.75. The noise of
            // 0.03 at most keeps neighbouring pixels from being equal.
            float v = 0.15f + 0.6f * float(x) / float(w) * float(y + 1) / float(h) + noise(random);
            // The disc is centred a third of the way across and halfway down. 25 is the squared
            // radius, so it reaches just under 5 pixels.
            const float dx = float(x) - w / 3.0f, dy = float(y) - h / 2.0f;
            if (dx * dx + dy * dy < 25.0f)
                v = 0.95f;
            // Drawn after the disc, so the dark line wins where they meet. On 20 x 15 the line is
            // row 3, which cuts through the disc around row 7.5.
            if (y == h / 4)
                v = 0.02f;
            plane[size_t(y) * w + x] = std::fmin(std::fmax(v, 0.0f), 1.0f);
        }
    return plane;
}

// One row of the comparison. The same arguments go to the Python script as text and to run as
// numbers, and run returns false when the stage refuses its input.
struct StageCase {
    const char* stage;
    uint32_t width;
    uint32_t height;
    std::vector<double> args;
    // True demands equal floats; false allows a small absolute difference, for stages whose
    // rounding may differ from numpy's.
    bool exact;
    std::function<Plane(uint32_t, uint32_t)> input;
    std::function<bool(float*, uint32_t, uint32_t, const std::vector<double>&)> run;
};

// Wraps stages with different signatures into one form, so that a single loop can test them all.
// The captured seeds are fixed, so each case sees the same plane on every run.
std::vector<StageCase> Cases()
{
    using namespace FastImaging;
    auto random = [](uint32_t w, uint32_t h) { return RandomPlane(w, h, 7); };
    auto picture = [](uint32_t w, uint32_t h) { return PicturePlane(w, h, 11); };
    // A flat plane with one bright and one dark pixel, the isolated outliers a median has to
    // remove. It needs at least 2 rows and columns, and at 9 x 9 the spikes sit at (4, 4) and (1,
    // 1), well apart.
    auto spiky = [](uint32_t w, uint32_t h) {
        Plane p(size_t(w) * h, 0.4f);
        p[size_t(h / 2) * w + w / 2] = 1.0f;
        p[size_t(1) * w + 1] = 0.0f;
        return p;
    };
    // Stages that cannot fail return nothing, so their wrappers answer true.
    auto power = [](float* p, uint32_t w, uint32_t h, const std::vector<double>& a) {
        PowerInPlace(p, size_t(w) * h, float(a[0]));
        return true;
    };
    auto gamma = [](float* p, uint32_t w, uint32_t h, const std::vector<double>& a) {
        ApplyGamma(p, size_t(w) * h, float(a[0]));
        return true;
    };
    auto compress = [](float* p, uint32_t w, uint32_t h, const std::vector<double>& a) {
        CompressBlackWhite(p, size_t(w) * h, 0.0f, 1.0f, float(a[0]), float(a[1]));
        return true;
    };
    // StretchToRange takes the count before the plane, unlike the other stages.
    auto stretch = [](float* p, uint32_t w, uint32_t h, const std::vector<double>& a) {
        StretchToRange(size_t(w) * h, p, float(a[0]), float(a[1]));
        return true;
    };
    auto median = [](float* p, uint32_t w, uint32_t h, const std::vector<double>&) { return CrossMedian(p, w, h); };
    auto equalize = [](float* p, uint32_t w, uint32_t h, const std::vector<double>& a) {
        return EqualizeSections(p, w, h, uint32_t(a[0]), uint32_t(a[1]), float(a[2]));
    };
    auto definition = [](float* p, uint32_t w, uint32_t h, const std::vector<double>& a) {
        return EnhanceDefinition(p, w, h, uint32_t(a[0]), a[1]);
    };
    auto noise = [](float* p, uint32_t w, uint32_t h, const std::vector<double>& a) {
        return AdjustNoise(p, w, h, uint32_t(a[0]));
    };
    auto sharpen = [](float* p, uint32_t w, uint32_t h, const std::vector<double>& a) {
        return PostSharpen(p, w, h, uint32_t(a[0]), float(a[1]));
    };
    // Median and equalizing must match exactly, the others within the tolerance. Odd sizes such as
    // 37 x 29 leave remainders for code that works on several values at once. The equalize rows
    // include a single section in one direction, sections that do not divide the plane evenly, and
    // more sections than there are columns (64 on 30) or rows (21 on 20).
    return {
        {"power", 37, 29, {0.7}, false, random, power},
        {"power", 16, 3, {2.5}, false, random, power},
        {"gamma", 37, 29, {2.0}, false, random, gamma},
        {"gamma", 37, 29, {0.7}, false, picture, gamma},
        {"compress", 64, 48, {0.03, 0.0}, false, picture, compress},
        {"compress", 64, 48, {0.1, 0.05}, false, random, compress},
        {"compress", 300, 300, {0.2, 0.2}, false, picture, compress},
        {"compress", 37, 29, {0.0, 0.0}, false, random, compress},
        // Percentages from a settings file made elsewhere.
        {"compress", 37, 29, {-0.5, 3.0}, false, picture, compress},
        {"compress", 37, 29, {2.0e7, -2.0e7}, false, picture, compress},
        {"stretch", 37, 29, {0.0, 1.0}, false, picture, stretch},
        {"median", 37, 29, {}, true, random, median},
        {"median", 2, 9, {}, true, random, median},
        {"median", 9, 9, {}, true, spiky, median},
        {"equalize", 120, 90, {15, 15, 1.25}, true, picture, equalize},
        {"equalize", 100, 77, {6, 5, 2.0}, true, random, equalize},
        {"equalize", 64, 40, {1, 4, 0.0}, true, picture, equalize},
        {"equalize", 64, 40, {3, 1, 0.01}, true, random, equalize},
        {"equalize", 50, 45, {4, 4, 10.0}, true, picture, equalize},
        {"equalize", 200, 150, {2, 2, 2.0}, true, picture, equalize},
        {"equalize", 30, 20, {64, 3, 1.25}, true, picture, equalize},
        {"equalize", 30, 20, {2, 21, 1.25}, true, picture, equalize},
        {"equalize", 160, 120, {3, 2, 1.25}, true, picture, equalize},
        {"definition", 41, 33, {21, 15}, false, picture, definition},
        {"definition", 41, 33, {4, 7}, false, picture, definition},
        {"definition", 30, 20, {5, 0}, false, random, definition},
        {"noise", 41, 33, {5}, false, picture, noise},
        {"noise", 41, 33, {4}, false, random, noise},
        {"noise", 17, 2, {3}, false, random, noise},
        {"sharpen", 41, 33, {3, 1}, false, picture, sharpen},
        {"sharpen", 41, 33, {9, 50}, false, picture, sharpen},
        {"sharpen", 41, 33, {4, 10}, false, random, sharpen},
        {"sharpen", 20, 15, {9, 100}, false, random, sharpen},
        {"sharpen", 20, 15, {21, 99}, false, picture, sharpen},
    };
}

// For each case the input goes to the script through a file, the script's answer comes back the
// same way, and the stage runs on its own copy of the same input.
TEST(IntraoralStages, MatchTheNumpyReference)
{
    QM_REQUIRE_PEER(HavePython("numpy"), "python3-numpy");
    TempFolder work("qm-iofilter-stages");
    const std::string reference = std::string(QM_TEST_DATA_DIR) + "/fast_imaging_reference.py";
    for (const StageCase& c : Cases()) {
        // Names the case in every failure message, since all cases share one loop.
        std::string label = std::string(c.stage) + " " + std::to_string(c.width) + "x" + std::to_string(c.height);
        for (double a : c.args)
            label += " " + std::to_string(a);
        const Plane input = c.input(c.width, c.height);
        {
            // The braces matter: the stream must be closed, and so flushed, before the script
            // opens the file.
            std::ofstream out(work / "input.f32", std::ios::binary);
            out.write(reinterpret_cast<const char*>(input.data()), std::streamsize(input.size() * sizeof(float)));
        }
        std::string command = "cd '" + work.path().string() + "' && " + kPython + " '" + reference + "' " + c.stage +
                              " " + std::to_string(c.width) + " " + std::to_string(c.height);
        // to_string writes six decimals, so 0.7 arrives as 0.700000. An argument with more
        // decimals would be rounded for the script but not for the stage, and the two would then
        // compute different things.
        for (double a : c.args)
            command += " " + std::to_string(a);
        // Stopping here keeps an output file left by the previous case from being taken for this
        // one.
        ASSERT_EQ(std::system(command.c_str()), 0) << label;
        const std::vector<uint8_t> bytes = ReadBytes(work / "output.f32");
        // The sizes must agree before the bytes are copied into the plane of floats below,
        // otherwise the copy would run past its end.
        ASSERT_EQ(bytes.size(), input.size() * sizeof(float)) << label;
        Plane expected(input.size());
        std::memcpy(expected.data(), bytes.data(), bytes.size());

        // The stage runs in place, so it gets a copy. The second argument bounds how many bytes
        // the buffer may take.
        FastImaging::AlignedBuffer<float> plane(input.size(), FastImaging::kMaxWorkingBytes);
        std::copy(input.begin(), input.end(), plane.data());
        ASSERT_TRUE(c.run(plane.data(), c.width, c.height, c.args)) << label;
        size_t mismatches = 0;
        for (size_t i = 0; i < input.size(); ++i) {
            // A NaN on either side fails both comparisons, so it counts as a mismatch.
            const bool same = c.exact ? plane[i] == expected[i] : std::fabs(plane[i] - expected[i]) <= 1e-6f;
            // The counter goes up only for a mismatch, and only the first three are printed in
            // detail. The total is checked after the loop, so a wholly wrong plane does not flood
            // the log.
            if (!same && mismatches++ < 3)
                ADD_FAILURE() << label << " at " << i << ": " << plane[i] << " against " << expected[i];
        }
        EXPECT_EQ(mismatches, 0u) << label;
    }
}

TEST(IntraoralStages, EdgesOfTheFormulas)
{
    using namespace FastImaging;
    // Default sections on 600 × 450: sections of 40 × 30.
    EXPECT_EQ(SectionClipLimit(1.25f, 600 / 15, 450 / 15), 6u);
    // A factor of 0 or less gives the fixed limit 32768, far above the 1200 pixels of such a
    // section, so nothing gets clipped.
    EXPECT_EQ(SectionClipLimit(0.0f, 40, 30), 32768u);
    EXPECT_EQ(SectionClipLimit(-1.0f, 40, 30), 32768u);
    // A small positive factor still gives 1. With a limit of 0 no bin could hold a pixel.
    EXPECT_EQ(SectionClipLimit(0.001f, 4, 4), 1u);

    Plane zeros(64, 0.0f);
    float min = 0, max = 0;
    MinMax(zeros.data(), zeros.size(), min, max);
    EXPECT_EQ(min, 0.0f);
    // The maximum starts from the smallest normal float and not from 0, so an all-zero plane
    // reports a tiny positive maximum. The minimum is a true 0.
    EXPECT_EQ(max, 1.1754944e-38f);
    // Zeros must come out as zeros: neither the gamma nor the compression may turn the empty range
    // into values that are not numbers.
    ApplyGamma(zeros.data(), zeros.size(), 2.0f);
    CompressBlackWhite(zeros.data(), zeros.size(), 0.0f, 1.0f, 0.03f, 0.0f);
    for (float v : zeros)
        EXPECT_EQ(v, 0.0f);

    // The smallest and largest value are the same, so there is no range to stretch over. Both
    // stages must leave the plane exactly as it is.
    Plane flat(64, 0.6f);
    CompressBlackWhite(flat.data(), flat.size(), 0.0f, 1.0f, 0.03f, 0.02f);
    StretchToRange(flat.size(), flat.data(), 0.0f, 1.0f);
    for (float v : flat)
        EXPECT_EQ(v, 0.6f);

    // A gamma so near 0 that its inverse is infinite keeps the largest value
    // and sends the others to 0, without a value that is not a number.
    Plane steep = {0.25f, 1.0f, 0.0f, 0.999f};
    // The inverse would be 1e39, above the largest float of about 3.4e38.
    ApplyGamma(steep.data(), steep.size(), 1e-39f);
    EXPECT_NEAR(steep[1], 1.0f, 1e-3f);
    EXPECT_EQ(steep[0], 0.0f);
    EXPECT_EQ(steep[3], 0.0f);

    // The stage raises to the inverse of gamma, so with 2 it takes square roots: 0.25 gives 0.5,
    // 0.0625 gives 0.25, and the largest value 1 stays.
    Plane quarter = {0.25f, 1.0f, 0.5f, 0.0625f, 1.0f};
    ApplyGamma(quarter.data(), quarter.size(), 2.0f);
    EXPECT_NEAR(quarter[0], 0.5f, 1e-3f);
    EXPECT_NEAR(quarter[3], 0.25f, 1e-3f);
    EXPECT_NEAR(quarter[1], 1.0f, 1e-3f);

    // Definition enhancement on a constant plane adds v × 0.1 / n per direction.
    for (uint32_t n : {5u, 21u, 4u}) {
        Plane constant(40 * 30, 0.5f);
        ASSERT_TRUE(EnhanceDefinition(constant.data(), 40, 30, n, 15));
        // Element 615 is row 15, column 15 of the 40-wide plane. Even the mask of 21 reaches only
        // 10 pixels each way from there, so no border enters. With two directions the gain is 0.2
        // / n: n = 5 gives 0.5 x 1.04 = 0.52.
        EXPECT_NEAR(constant[615], 0.5f * (1.0f + 0.2f / float(n)), 1e-5f) << n;
    }
    // Noise adjustment and post sharpening keep a constant plane.
    Plane constant(40 * 30, 0.5f);
    // The sharpening runs on the output of the noise stage, so the tolerance at the end covers
    // both together.
    ASSERT_TRUE(AdjustNoise(constant.data(), 40, 30, 5));
    ASSERT_TRUE(PostSharpen(constant.data(), 40, 30, 3, 1.0f));
    for (float v : constant)
        EXPECT_NEAR(v, 0.5f, 1e-5f);
}

// The extremes are the serial scan's whatever the plane's length (the
// vector lanes, the tail, the workers' parts of a large plane): the first
// element strictly beyond the running extreme, so of -0 and +0 the first
// met, and never a NaN.
TEST(IntraoralStages, ExtremesAreTheSerialScans)
{
    using namespace FastImaging;
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Lengths from a single value through short and uneven ones to a plane of 700001 values.
    for (size_t count : {size_t(1), size_t(7), size_t(8), size_t(61), size_t(4096), size_t(700001)}) {
        for (int zeros = 0; zeros < 3; ++zeros) {
            SCOPED_TRACE(testing::Message() << count << " values, zeros " << zeros);
            Plane values(count);
            for (float& v : values)
                v = unit(random);
            if (zeros > 0) {  // a -0 before a +0, or the other way round, past the first lanes
                // One position is three quarters in and the other is the last element, so for the
                // long planes the two zeros are far apart.
                values[count * 3 / 4] = zeros == 1 ? -0.0f : 0.0f;
                values[count - 1] = zeros == 1 ? 0.0f : -0.0f;
            }
            // Written last, so the NaN stays even where the positions coincide. With a single
            // value the plane is only a NaN, and both extremes must keep their starting values.
            values[count / 2] = std::nanf("");
            // The reference starts from the largest float for the minimum and the smallest normal
            // float for the maximum, the same start that shows for an all-zero plane.
            float low = 3.4028235e38f, high = 1.1754944e-38f;
            for (float v : values) {
                // A comparison with a NaN is false, so the running value is kept. The strict sign
                // also keeps the first of two equal values, and -0 equals +0.
                low = v < low ? v : low;
                high = v > high ? v : high;
            }
            float min = 0, max = 0;
            MinMax(values.data(), count, min, max);
            EXPECT_EQ(min, low);
            // Float equality cannot tell -0 from +0, so the sign bit is compared separately to
            // show which zero was met first.
            EXPECT_EQ(std::signbit(min), std::signbit(low));
            EXPECT_EQ(max, high);
        }
    }
}

// The section interpolation's division by a multiplication against the
// plain integer division, for weights whose products are no power of two
// and maps whose sums reach far into the 32 bits (and wrap).
TEST(IntraoralStages, SectionInterpolationDividesAsTheIntegerDivision)
{
    using namespace FastImaging;
    std::mt19937 random(9);
    for (const auto& [width, height, xs, ys] :
         {std::array<uint32_t, 4>{160, 120, 53, 40}, {101, 77, 33, 25}, {64, 64, 16, 16}, {300, 7, 37, 3}}) {
        SCOPED_TRACE(testing::Message() << width << " x " << height << ", sections " << xs << " x " << ys);
        std::vector<uint8_t> grey(size_t(width) * height);
        for (uint8_t& g : grey)
            g = uint8_t(random());
        std::vector<uint32_t> maps(4 * 256);
        // About a quarter of the entries use all 32 bits, which makes the weighted sums wrap. The
        // rest are ordinary grey values.
        for (uint32_t& m : maps)
            m = random() % 4 == 0 ? uint32_t(random()) : random() % 256;
        // Four maps of 256 entries lie one after another: left and right above, then left and
        // right below.
        const uint32_t *lu = maps.data(), *ru = lu + 256, *lb = ru + 256, *rb = lb + 256;
        std::vector<uint8_t> expected = grey;
        // The four passes cover rows and columns 0 and 1. The weights shift by the band number to
        // vary their product: sections of 16 x 16 give 256 at first, a power of two, and then 15 x
        // 17 = 255.
        for (uint32_t band = 0; band < 4; ++band) {
            const uint32_t row = band / 2, column = band % 2, subX = xs - band, subY = ys + band;
            InterpolateSectionBand(row, column, grey.data(), width, height, xs, ys, lu, ru, lb, rb, subX, subY);
            // The corners are limited to the last row and column, so bands at the border stay
            // inside the plane.
            const uint32_t x0 = std::min(column * xs, width - 1), x1 = std::min((column + 1) * xs, width - 1);
            const uint32_t y0 = std::min(row * ys, height - 1), y1 = std::min((row + 1) * ys, height - 1);
            // The divisor is the smaller of the weights' product and the band's area. For sections
            // of 53 x 40, band 3 has weights 50 x 43 = 2150 but an area of 2120, so 2120 is used.
            const uint32_t norm = std::min(subX * subY, (x1 - x0) * (y1 - y0));
            for (uint32_t j = 0; j < ys && y0 + j <= y1; ++j)
                for (uint32_t i = 0; i < xs && x0 + i <= x1; ++i) {
                    // The pixel's old value selects the entry in all four maps and is then
                    // overwritten. Each band therefore has to be computed once only, and the
                    // expected plane advances together with the tested one.
                    uint8_t& g = expected[size_t(y0 + j) * width + x0 + i];
                    const uint32_t t =
                        (subY - j) * ((subX - i) * lu[g] + i * ru[g]) + j * ((subX - i) * lb[g] + i * rb[g]);
                    // A divisor of 0 or 1 leaves the sum undivided, which also avoids dividing by
                    // zero. A power of two becomes a shift, and the rest is a plain unsigned
                    // division.
                    const uint32_t q = norm <= 1                     ? t
                                       : (norm & (norm - 1)) == 0 ? t >> std::countr_zero(norm)
                                                                   : t / norm;
                    g = uint8_t(q & 0xFFu);
                }
            // The whole plane is compared, so a write outside the band is caught as well. The test
            // stops at the first difference, because later bands would work on planes that already
            // differ.
            ASSERT_EQ(grey, expected) << "band " << band;
        }
    }
}

// The rows of sections' maps (greys, at most 255) go through a vector
// kernel: each band of a plane cut into sections, the inner ones with four
// maps and those along the edges with a map shared in their direction and
// half the weight (where a pixel lies beyond the weight), against the
// integer formula divided as integers.
TEST(IntraoralStages, SectionInterpolationOfGreyMapsIsTheIntegerFormula)
{
    using namespace FastImaging;
    std::mt19937 random(21);
    for (const auto& [width, height, nx, ny] : {std::array<uint32_t, 4>{160, 120, 3, 3}, {1600, 1200, 15, 15},
                                                {101, 77, 4, 3}, {64, 64, 4, 4}, {37, 300, 2, 9}, {9, 9, 3, 3}}) {
        SCOPED_TRACE(testing::Message() << width << " x " << height << ", sections " << nx << " x " << ny);
        // Whole-number division can leave pixels over: 101 across 4 sections gives 25 each, and
        // column 100 belongs to no band. The comparison of whole planes checks that such pixels
        // are not touched.
        const uint32_t xs = width / nx, ys = height / ny;
        std::vector<uint8_t> grey(size_t(width) * height);
        for (uint8_t& g : grey)
            g = uint8_t(random());
        // Every section with its own map, or all with one: the sums are
        // then whole multiples of the weights' product.
        std::vector<uint32_t> maps(size_t(nx) * ny * 256);
        for (uint32_t& m : maps)
            m = random() % 256;
        // For even widths every map becomes a copy of the first. With one map value m at all
        // corners the sum is exactly subX x subY x m, where an approximate division could land one
        // too low.
        if (width % 2 == 0)
            for (size_t k = 256; k < maps.size(); ++k)
                maps[k] = maps[k % 256];
        std::vector<uint8_t> expected = grey;
        auto map = [&](uint32_t rx, uint32_t ry) { return maps.data() + (size_t(ry) * nx + rx) * 256; };
        // Gives the two sections a band lies between and its weight. With 4 sections the pairs are
        // (0,0), (0,1), (1,2) and (2,2), and the first and last get half the size as weight.
        auto band = [](uint32_t index, uint32_t sections, uint32_t size) {
            return index == 0              ? std::array<uint32_t, 3>{0, 0, size / 2}
                   : index == sections - 1 ? std::array<uint32_t, 3>{sections - 2, sections - 2, size / 2}
                                           : std::array<uint32_t, 3>{index - 1, index, size};
        };
        for (uint32_t row = 0; row < ny; ++row)
            for (uint32_t column = 0; column < nx; ++column) {
                const auto v = band(row, ny, ys), h = band(column, nx, xs);
                const uint32_t *lu = map(h[0], v[0]), *ru = map(h[1], v[0]), *lb = map(h[0], v[1]),
                               *rb = map(h[1], v[1]);
                // At an edge the weight is about half the band's width, so i runs past subX and
                // subX - i wraps around as an unsigned number. The expected values use the same
                // 32-bit arithmetic, so the tested kernel has to reproduce that wrapping.
                const uint32_t subX = h[2], subY = v[2];
                InterpolateSectionBand(row, column, grey.data(), width, height, xs, ys, lu, ru, lb, rb, subX, subY);
                const uint32_t x0 = std::min(column * xs, width - 1), x1 = std::min((column + 1) * xs, width - 1);
                const uint32_t y0 = std::min(row * ys, height - 1), y1 = std::min((row + 1) * ys, height - 1);
                const uint32_t norm = std::min(subX * subY, (x1 - x0) * (y1 - y0));
                for (uint32_t j = 0; j < ys && y0 + j <= y1; ++j)
                    for (uint32_t i = 0; i < xs && x0 + i <= x1; ++i) {
                        uint8_t& g = expected[size_t(y0 + j) * width + x0 + i];
                        const uint32_t t =
                            (subY - j) * ((subX - i) * lu[g] + i * ru[g]) + j * ((subX - i) * lb[g] + i * rb[g]);
                        // The test for 0 guards the division, and only the low 8 bits of the
                        // quotient are kept.
                        g = uint8_t((norm == 0 ? t : t / norm) & 0xFFu);
                    }
                ASSERT_EQ(grey, expected) << "band " << row << ", " << column;
            }
    }
}

// The clipped histogram's excess handed out bin by bin against the plain
// walks over every bin from every start: histograms of few greys (most bins
// end at the limit), of many, and limits from 1 up.
TEST(IntraoralStages, ClippedHistogramsHandTheExcessOutAsThePlainWalks)
{
    using namespace FastImaging;
    // Takes the histogram by value, so the caller's copy stays as the common starting point for
    // both versions.
    auto plain = [](std::vector<uint32_t> h, uint32_t limit) {
        const uint32_t bins = uint32_t(h.size());
        uint32_t excess = 0;
        for (uint32_t v : h)
            if (v > limit)
                excess += v - limit;
        // Every bin gets the same whole share first. The upper mark is the highest count that can
        // take the full share without passing the limit.
        const uint32_t increment = excess / bins, upper = limit - increment;
        for (uint32_t& v : h) {
            if (v > limit) {
                v = limit;
            } else if (v > upper) {
                excess -= v - upper;
                v = limit;
            } else {
                excess -= increment;
                v += increment;
            }
        }
        // Hands out what the equal shares left over, one count at a time, in walks spread across
        // the bins.
        while (excess != 0) {
            const uint32_t before = excess;
            for (uint32_t start = 0; start < bins && excess != 0; ++start) {
                // The step is worked out anew for each start, since the excess has shrunk by then.
                // With 256 bins and 10 left over it is 25, so the counts spread over the range
                // instead of piling up at its beginning.
                const uint32_t step = std::max(1u, bins / excess);
                for (uint32_t i = start; i < bins && excess != 0; i += step)
                    if (h[i] < limit) {
                        ++h[i];
                        --excess;
                    }
            }
            // A full round that placed nothing means that no bin is below the limit. Without this
            // check the loop would never end; the remaining excess is dropped.
            if (excess == before)
                break;
        }
        return h;
    };
    std::mt19937 random(5);
    for (int round = 0; round < 400; ++round) {
        const uint32_t pixels = 1 + random() % 9000;
        const uint32_t greys = 1 + random() % 256;
        // Chosen so that first + greys never exceeds 256. With all 256 greys in use the only
        // possible start is 0.
        const uint32_t first = random() % (257 - greys);
        std::vector<uint32_t> h(256, 0);
        // Every third round spreads the pixels evenly. The others multiply two draws and divide,
        // which favours the low greys and makes some bins tall; the result stays below greys, so
        // the index stays in range.
        for (uint32_t p = 0; p < pixels; ++p)
            ++h[first + (round % 3 == 0 ? random() % greys : (random() % greys) * (random() % greys) / greys)];
        // Every fifth round forces a limit from 1 to 4, where most of the histogram is cut.
        // Otherwise it goes up to about twice the average bin: 2560 pixels average 10 a bin and
        // allow limits from 1 to 28.
        const uint32_t limit = round % 5 == 0 ? 1 + random() % 4 : 1 + random() % (2 * pixels / 256 + 8);
        std::vector<uint32_t> ours = h;
        ClipSectionHistogram(ours.data(), 256, limit);
        ASSERT_EQ(ours, plain(h, limit)) << "round " << round << ", " << pixels << " pixels in " << greys
                                         << " greys, limit " << limit;
    }
}

TEST(IntraoralStages, SizesFromElsewhereNeitherDivideByZeroNorOverflow)
{
    using namespace FastImaging;
    const Plane input = PicturePlane(30, 20, 3);
    // succeeds is the stage's own answer and unchanged says whether the plane must equal the
    // input. The two are independent: a size of 0 succeeds and does nothing, while a huge mask
    // fails and must not leave a half-processed plane behind.
    struct Case {
        const char* what;
        std::function<bool(float*)> run;
        bool succeeds;
        bool unchanged;
    } cases[] = {
        {"sections 0 across", [](float* p) { return EqualizeSections(p, 30, 20, 0, 5, 1.25f); }, true, true},
        {"sections beyond the plane", [](float* p) { return EqualizeSections(p, 30, 20, 64, 64, 1.25f); }, true, false},
        {"sections far beyond the plane",
         [](float* p) { return EqualizeSections(p, 30, 20, 0xFFFFFFFFu, 0xFFFFFFFFu, 1.25f); }, true, false},
        {"definition mask 0", [](float* p) { return EnhanceDefinition(p, 30, 20, 0, 15); }, true, true},
        {"definition mask huge", [](float* p) { return EnhanceDefinition(p, 30, 20, 0xFFFFFFFFu, 15); }, false, true},
        {"noise mask 0", [](float* p) { return AdjustNoise(p, 30, 20, 0); }, true, true},
        {"noise mask huge", [](float* p) { return AdjustNoise(p, 30, 20, 0x80000000u); }, false, true},
        {"sharpening factor 100", [](float* p) { return PostSharpen(p, 30, 20, 9, 100.0f); }, true, true},
        {"sharpening factor 250", [](float* p) { return PostSharpen(p, 30, 20, 9, 250.0f); }, true, true},
        {"sharpening mask huge", [](float* p) { return PostSharpen(p, 30, 20, 0x10000u * 0x100u, 1.0f); }, false, true},
    };
    for (const Case& c : cases) {
        // A new copy for each case, so one stage's output does not become the next one's input.
        Plane plane = input;
        EXPECT_EQ(c.run(plane.data()), c.succeeds) << c.what;
        // False means only that the values are not compared; it does not require a change.
        if (c.unchanged) {
            EXPECT_EQ(plane, input) << c.what;
        }
        // Checked for every case, the failing ones included: no odd size or factor may leave an
        // infinity or a NaN in the plane.
        for (float v : plane)
            ASSERT_TRUE(std::isfinite(v)) << c.what;
    }
}

}  // namespace
}  // namespace qm::test
