// The pyramid: level sizes and padding, the neutral collapse, odd sizes,
// REDUCE, EXPAND and resampling against plain sums, the noise estimate's bins,
// the gain curve and the fast contrast against the plain box mean.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <tbb/global_control.h>

#include "koeffects/laplacian_pyramid.h"

namespace laplacian_pyramid_test {

namespace im = ko::imaging;
namespace py = ko::imaging::pyramids;

im::float_plane Noise(uint32_t rows, uint32_t columns, unsigned seed = 7)
{
    im::float_plane p = im::make_plane(rows, columns);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c)
            p.view.at(r, c) = 0.5f + 0.3f * std::sin(r * 0.05f) * std::cos(c * 0.07f) + 0.1f * u(gen);
    return p;
}

struct SizeCase {
    uint32_t rows, columns, levels;
    uint32_t paddedRows, paddedColumns;
    std::vector<std::pair<uint32_t, uint32_t>> levelSizes;
};

TEST(LaplacianPyramid, LevelSizesAndPadding)
{
    const std::vector<SizeCase> cases = {
        {100, 100, 6, 100, 100, {{100, 100}, {50, 50}, {50, 50}, {50, 50}, {50, 50}, {50, 50}}},
        {1000, 700, 6, 1024, 704, {{1024, 704}, {512, 352}, {256, 176}, {128, 88}, {64, 44}, {64, 44}}},
        {101, 67, 1, 101, 67, {{101, 67}}},
    };
    for (const SizeCase& t : cases) {
        im::float_plane input = Noise(t.rows, t.columns);
        py::local_contrast_fast pyramid;
        pyramid.level_count = t.levels;
        pyramid.build(input.view);
        EXPECT_EQ(pyramid.work.view.rows, t.paddedRows) << t.rows << "x" << t.columns;
        EXPECT_EQ(pyramid.work.view.columns, t.paddedColumns) << t.rows << "x" << t.columns;
        ASSERT_EQ(pyramid.levels.size(), t.levelSizes.size());
        for (std::size_t i = 0; i < t.levelSizes.size(); ++i) {
            EXPECT_EQ(pyramid.levels[i].index, i);
            EXPECT_EQ(pyramid.levels[i].detail.view.rows, t.levelSizes[i].first) << "level " << i;
            EXPECT_EQ(pyramid.levels[i].detail.view.columns, t.levelSizes[i].second) << "level " << i;
        }
    }
}

template <class P>
void ExpectNeutralCollapse(uint32_t rows, uint32_t columns, uint32_t levels)
{
    im::float_plane input = Noise(rows, columns);
    im::float_plane output;
    im::assign(output, input.view);
    P pyramid;
    pyramid.level_count = levels;
    py::enhance(pyramid, output.view);
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c)
            ASSERT_NEAR(output.view.at(r, c), input.view.at(r, c), 2e-5f) << r << "," << c;
}

TEST(LaplacianPyramid, DefaultLevelsReproduceTheInput)
{
    // Sizes on the padded grid: the detail sums back exactly.
    ExpectNeutralCollapse<py::local_contrast_fast>(128, 192, 6);
    ExpectNeutralCollapse<py::local_contrast_variance>(100, 100, 6);
    ExpectNeutralCollapse<py::local_contrast_stddev>(64, 128, 3);
    // Odd sizes with one level are not padded, decimated (101 x 67) and not.
    ExpectNeutralCollapse<py::local_contrast_fast>(101, 67, 1);
    ExpectNeutralCollapse<py::local_contrast_fast>(31, 45, 1);
}

TEST(LaplacianPyramid, PaddedSizesComeBackAtTheirOwnSize)
{
    // Off the padded grid the image is stretched there and back, so only
    // the shape and the general level are kept.
    for (auto [rows, columns] : {std::pair{31u, 45u}, std::pair{7u, 3u}, std::pair{1u, 1u}}) {
        im::float_plane image = Noise(rows, columns);
        py::local_contrast_fast pyramid;
        py::enhance(pyramid, image.view);
        for (uint32_t r = 0; r < rows; ++r)
            for (uint32_t c = 0; c < columns; ++c)
                ASSERT_TRUE(image.view.at(r, c) > -0.5f && image.view.at(r, c) < 1.5f) << rows << "x" << columns;
    }
}

TEST(LaplacianPyramid, NoLevelsAndEmptyInputLeaveTheImage)
{
    ExpectNeutralCollapse<py::local_contrast_fast>(50, 70, 0);
    py::local_contrast_fast pyramid;
    py::enhance(pyramid, im::plane_view{nullptr, 0, 10, 10});
    EXPECT_TRUE(pyramid.levels.empty());
}

TEST(LaplacianPyramid, OddNonDecimatedLevelKeepsTheLastRow)
{
    im::float_plane input = Noise(33, 40);
    py::local_contrast_fast pyramid;
    pyramid.level_count = 1;
    pyramid.build(input.view);
    const im::plane_view& d = pyramid.levels[0].detail.view;
    // 33 rows decimate only with one level: the last detail row repeats the
    // expanded edge, so the detail there is not left undefined.
    EXPECT_TRUE(std::isfinite(d.at(32, 5)));
    // Non-decimated odd level (one level, not padded): 31 x 45 reduces to
    // 15 x 22, so the last row and column of the detail are 0.
    im::float_plane small = Noise(31, 45);
    py::local_contrast_fast two;
    two.level_count = 1;
    two.build(small.view);
    const im::plane_view& d0 = two.levels[0].detail.view;
    for (uint32_t c = 0; c < 45; ++c)
        EXPECT_EQ(d0.at(30, c), 0.0f);
    for (uint32_t r = 0; r < 31; ++r)
        EXPECT_EQ(d0.at(r, 44), 0.0f);
}

TEST(LaplacianPyramid, ResampleThreeOntoFour)
{
    float source[3] = {0.0f, 4.0f, 8.0f};
    float destination[4] = {};
    py::laplacian_base::resample({destination, 1, 4, 4}, {source, 1, 3, 3});
    EXPECT_FLOAT_EQ(destination[0], 0.0f);
    EXPECT_FLOAT_EQ(destination[1], 3.0f);  // position 0.75
    EXPECT_FLOAT_EQ(destination[2], 6.0f);  // position 1.5
    EXPECT_FLOAT_EQ(destination[3], 8.0f);  // the last sample
}

TEST(LocalContrast, NoiseBins)
{
    EXPECT_EQ(py::noise_bins(256u * 256u), 256u);
    EXPECT_EQ(py::noise_bins(4096u * 4096u), 294u);
}

TEST(LocalContrast, NoiseLevelInTheLastBinIsTheMaximum)
{
    std::vector<float> samples(100, 1.0f);
    samples[0] = 0.0f;
    EXPECT_FLOAT_EQ(py::noise_level_of({samples.data(), 10, 10, 10}, 0.0f, 1.0f), 1.0f);
    samples.assign(100, 0.0f);
    samples[0] = 1.0f;
    EXPECT_NEAR(py::noise_level_of({samples.data(), 10, 10, 10}, 0.0f, 1.0f), 0.5 / 255, 1e-6);
}

TEST(LocalContrast, GainCurve)
{
    const py::gain_table t(2.0f, 10.0f, 1.0f, 5.0f, 0.5f, 1.0f);
    EXPECT_NEAR(t.gain(2.0f), 5.0, 1e-5);   // at lo: the full amplitude
    EXPECT_NEAR(t.gain(0.0f), 0.0, 1e-5);   // at 0: none
    EXPECT_NEAR(t.gain(1.0f), 3.75, 1e-5);  // the parabola
    EXPECT_NEAR(t.gain(6.0f), 5.0 * std::exp(-0.5 * 4.0), 1e-3);
    EXPECT_LT(t.gain(1e6f), 5.0 * std::exp(-0.5 * 8.0) + 1e-3);
    const py::gain_table keep(2.0f, 10.0f, 1.0f, 5.0f, 0.0f, 1.0f);
    EXPECT_NEAR(keep.gain(9.0f), 5.0, 1e-5);  // edge enhance 0 keeps the amplitude
    const py::gain_table flat(0.0f, 0.0f, 0.0f, 5.0f, 0.5f, 1.0f);
    EXPECT_EQ(flat.gain(0.0f), 0.0);
}

TEST(LocalContrast, StatisticsThatDefineNoCurveLeaveTheDetailUnchanged)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        float mean, maximum, deviation;
    };
    const Case cases[] = {
        {"infinite samples: an infinite mean under a finite maximum", inf, 9.5e29f, inf},
        {"an infinite deviation", 2.0f, 10.0f, inf},
        {"a deviation that is not a number", 2.0f, 10.0f, nan},
        {"a step too small to move from the mean", 1e8f, 1e8f + 64.0f, 1.0f},
    };
    for (const Case& c : cases) {
        const py::gain_table t(c.mean, c.maximum, c.deviation, 5.0f, 0.5f, 1.0f);
        EXPECT_TRUE(t.flat) << c.what;
        EXPECT_EQ(t.gain(3.0f), 0.0) << c.what;
    }
    // A mean above the maximum (rounding) reserves nothing and keeps the parabola below lo.
    const py::gain_table above(10.0f, 2.0f, 1.0f, 5.0f, 0.5f, 1.0f);
    EXPECT_TRUE(above.breakpoints.empty());
    EXPECT_NEAR(above.gain(5.0f), 3.75, 1e-5);
    EXPECT_EQ(above.gain(12.0f), 0.0);
    // Steps from the mean to the maximum beyond any vector: the length error the effect reports.
    EXPECT_THROW(py::gain_table(1e-30f, 1e30f, 1e-35f, 5.0f, 0.5f, 1.0f), std::length_error);
}

TEST(LocalContrast, SmoothnessZeroRemovesTheDetailAndBoostChangesTheImage)
{
    im::float_plane input = Noise(128, 128);
    im::float_plane smooth;
    im::assign(smooth, input.view);
    py::local_contrast_fast pyramid;
    pyramid.level_count = 3;
    pyramid.resize_levels(3);
    for (auto& l : pyramid.levels)
        l.smoothness = 0.0f;
    py::enhance(pyramid, smooth.view);
    double change = 0;
    for (uint32_t r = 0; r < 128; ++r)
        for (uint32_t c = 0; c < 128; ++c)
            change += std::fabs(smooth.view.at(r, c) - input.view.at(r, c));
    EXPECT_GT(change / (128 * 128), 0.01);
    EXPECT_GT(pyramid.noise_level, 0.0f);

    ko::pixel_buffer image;
    EXPECT_TRUE(pyramid.level_image(2, "Contrast", image));
    EXPECT_EQ(image.width, 32u);
    EXPECT_EQ(image.format, Ko::Gray32Float);
    EXPECT_FALSE(pyramid.level_image(2, "detail", image));
}

}  // namespace laplacian_pyramid_test

namespace laplacian_pyramid_test {

// REDUCE against the plain sums: every second output of the five taps with
// edge samples repeated, along the rows and then down the columns of the
// result, for sizes with no interior at all up to long interiors.
TEST(LaplacianPyramid, ReduceIsTheClampedFiveTapSumAtEverySecondSample)
{
    for (const auto& [rows, columns] : std::vector<std::pair<uint32_t, uint32_t>>{
             {1, 1}, {2, 3}, {3, 4}, {5, 7}, {9, 10}, {1, 9}, {9, 1}, {4, 4}, {65, 70}}) {
        SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(columns));
        const im::float_plane source = Noise(rows, columns, rows * 100 + columns);
        py::laplacian_base base;
        base.prepare(source.view);
        im::float_plane out = im::make_plane(rows, columns);
        base.reduce(source.view, out.view);
        const float* k = base.reduce_kernel.data;
        auto clamp = [](int64_t i, uint32_t n) { return static_cast<uint32_t>(std::clamp<int64_t>(i, 0, n - 1)); };
        std::vector<double> across(std::size_t{rows} * (columns / 2));
        for (uint32_t r = 0; r < rows; ++r)
            for (uint32_t j = 0; j < columns / 2; ++j)
                for (int t = 0; t < 5; ++t)
                    across[r * (columns / 2) + j] += k[t] * double{source.view.at(r, clamp(2 * int64_t{j} - 2 + t, columns))};
        for (uint32_t i = 0; i < rows / 2; ++i)
            for (uint32_t j = 0; j < columns / 2; ++j) {
                double expected = 0.0;
                for (int t = 0; t < 5; ++t)
                    expected += k[t] * across[clamp(2 * int64_t{i} - 2 + t, rows) * (columns / 2) + j];
                ASSERT_NEAR(out.view.at(i, j), expected, 1e-6) << i << "," << j;
            }
    }
}

}  // namespace laplacian_pyramid_test

namespace laplacian_pyramid_test {

// EXPAND against the plain sums: the zero-interleaved samples convolved
// with the expand kernel, mirrored about the end positions, along the rows
// and then down the columns; into another plane, and from a copy in the
// rows below the target the way the collapse arranges it.
TEST(LaplacianPyramid, ExpandIsTheMirroredConvolutionOfTheInterleavedSamples)
{
    auto mirror = [](int64_t j, int64_t n) {
        while (j < 0 || j >= n)
            j = j < 0 ? -j : 2 * (n - 1) - j;
        return j;
    };
    for (const auto& [rows, columns] : std::vector<std::pair<uint32_t, uint32_t>>{
             {1, 1}, {2, 3}, {3, 3}, {5, 4}, {8, 9}, {33, 20}})
        for (bool below : {false, true}) {
            SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(columns) + (below ? " from below" : ""));
            const im::float_plane source = Noise(rows, columns, rows * 31 + columns);
            py::laplacian_base base;
            base.prepare(im::make_plane(2 * rows, 2 * columns).view);
            const float* k = base.expand_kernel.data;
            const int64_t R = 2 * int64_t{rows}, C = 2 * int64_t{columns};
            auto interleaved = [&](int64_t r, int64_t c) {
                return (r % 2 || c % 2) ? 0.0 : double{source.view.at(static_cast<uint32_t>(r / 2), static_cast<uint32_t>(c / 2))};
            };
            std::vector<double> across(static_cast<std::size_t>(R * C)), expected(across.size());
            for (int64_t r = 0; r < R; r += 2)
                for (int64_t c = 0; c < C; ++c)
                    for (int t = 0; t < 5; ++t)
                        across[r * C + c] += interleaved(r, mirror(c - 2 + t, C)) * k[4 - t];
            for (int64_t r = 0; r < R; ++r)
                for (int64_t c = 0; c < C; ++c)
                    for (int t = 0; t < 5; ++t)
                        expected[r * C + c] += across[mirror(r - 2 + t, R) * C + c] * k[4 - t];
            im::float_plane out = im::make_plane(2 * rows + (below ? rows : 0), 2 * columns);
            im::plane_view from = source.view;
            if (below) {
                from = out.view.part(rows, 0, rows, columns);
                im::copy(from, source.view);
            }
            base.expand(from, out.view.part(0, 0, 2 * rows, 2 * columns));
            for (int64_t r = 0; r < R; ++r)
                for (int64_t c = 0; c < C; ++c)
                    ASSERT_NEAR(out.view.at(static_cast<uint32_t>(r), static_cast<uint32_t>(c)), expected[r * C + c], 1e-6)
                        << r << "," << c;
        }
}

}  // namespace laplacian_pyramid_test

namespace laplacian_pyramid_test {

// The fast contrast against the plain 5 x 5 mean with edges repeated: the
// square of each sample's distance from the mean around it, for planes
// narrower and wider than the running sums' window.
TEST(LocalContrast, FastContrastIsTheSquaredDistanceFromTheBoxMean)
{
    for (const auto& [rows, columns] : std::vector<std::pair<uint32_t, uint32_t>>{{1, 1}, {3, 2}, {7, 40}, {40, 6}}) {
        SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(columns));
        const im::float_plane detail = Noise(rows, columns, rows + 17 * columns);
        im::float_plane contrast = im::make_plane(rows, columns);
        im::float_array line;
        py::contrast_fast(detail.view, contrast.view, line);
        auto at = [&](int64_t r, int64_t c) {
            return double{detail.view.at(static_cast<uint32_t>(std::clamp<int64_t>(r, 0, rows - 1)),
                                         static_cast<uint32_t>(std::clamp<int64_t>(c, 0, columns - 1)))};
        };
        for (int64_t r = 0; r < rows; ++r)
            for (int64_t c = 0; c < columns; ++c) {
                double mean = 0.0;
                for (int64_t dy = -2; dy <= 2; ++dy)
                    for (int64_t dx = -2; dx <= 2; ++dx)
                        mean += at(r + dy, c + dx) / 25.0;
                const double d = mean - at(r, c);
                ASSERT_NEAR(contrast.view.at(static_cast<uint32_t>(r), static_cast<uint32_t>(c)), d * d, 1e-5)
                    << r << "," << c;
            }
    }
}

}  // namespace laplacian_pyramid_test

namespace laplacian_pyramid_test {

// Resampling against the plain bilinear sums in both directions at once,
// stretching and shrinking, the last row and column taking the source's.
TEST(LaplacianPyramid, ResampleIsBilinearInBothDirections)
{
    struct Case {
        uint32_t rows, columns, toRows, toColumns;
    };
    for (const Case& size : {Case{3, 5, 4, 7}, Case{7, 9, 5, 4}, Case{1, 3, 3, 2}, Case{13, 2, 17, 5}, Case{6, 6, 11, 6}}) {
        SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.columns) + " onto " +
                     std::to_string(size.toRows) + "x" + std::to_string(size.toColumns));
        const im::float_plane source = Noise(size.rows, size.columns, size.rows * 7 + size.columns);
        im::float_plane out = im::make_plane(size.toRows, size.toColumns);
        py::laplacian_base::resample(out.view, source.view);
        // Source position and fraction of each destination index.
        auto taps = [](uint32_t from, uint32_t to) {
            std::vector<std::pair<uint32_t, double>> result(to);
            double p = 0.0;
            for (uint32_t t = 0; t + 1 < to; ++t, p += static_cast<double>(from) / to) {
                const auto i = static_cast<uint32_t>(std::floor(p));
                result[t] = {i, i + 1 < from ? p - i : 0.0};
            }
            result[to - 1] = {from - 1, 0.0};
            return result;
        };
        const auto ys = taps(size.rows, size.toRows), xs = taps(size.columns, size.toColumns);
        auto at = [&](uint32_t r, uint32_t c) {
            return double{source.view.at(std::min(r, size.rows - 1), std::min(c, size.columns - 1))};
        };
        for (uint32_t t = 0; t < size.toRows; ++t)
            for (uint32_t u = 0; u < size.toColumns; ++u) {
                const auto [y, fy] = ys[t];
                const auto [x, fx] = xs[u];
                const double top = at(y, x) * (1 - fx) + at(y, x + 1) * fx;
                const double bottom = at(y + 1, x) * (1 - fx) + at(y + 1, x + 1) * fx;
                ASSERT_NEAR(out.view.at(t, u), top * (1 - fy) + bottom * fy, 1e-5) << t << "," << u;
            }
    }
}

}  // namespace laplacian_pyramid_test

namespace laplacian_pyramid_test {

// The kernels share each level's rows and columns out to the pool: every
// variant gives the same samples on one thread as on all, for sizes with
// a single sample, odd sizes, long thin images and several levels, and a
// second use of the same pyramid (its buffers kept) gives the first's.
template <class P>
std::vector<float> Enhanced(uint32_t rows, uint32_t columns, uint32_t levels, P& pyramid)
{
    im::float_plane p = Noise(rows, columns, rows * 31 + columns);
    pyramid.level_count = levels;
    pyramid.resize_levels(levels);
    for (uint32_t i = 0; i < levels; ++i) {
        auto& l = pyramid.levels[i];
        l.contrast_boost = 20.0f / static_cast<float>(1u << i);
        l.edge_enhance = 0.3f;
        l.noise_removal = 3.0f;
        l.smoothness = 0.6f;
    }
    py::enhance(pyramid, p.view);
    std::vector<float> out;
    for (uint32_t r = 0; r < rows; ++r)
        out.insert(out.end(), p.view.row(r), p.view.row(r) + columns);
    return out;
}

template <class P>
void ExpectSameOnOneThreadAndOnThePool()
{
    const uint32_t sizes[][3] = {{1, 1, 6}, {3, 5, 6}, {7, 4001, 6}, {4001, 7, 3}, {301, 203, 6}, {1030, 777, 6}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s[0] << " x " << s[1] << ", " << s[2] << " levels");
        P alone, shared;
        std::vector<float> one;
        {
            tbb::global_control single(tbb::global_control::max_allowed_parallelism, 1);
            one = Enhanced(s[0], s[1], s[2], alone);
        }
        const std::vector<float> first = Enhanced(s[0], s[1], s[2], shared);
        const std::vector<float> again = Enhanced(s[0], s[1], s[2], shared);
        ASSERT_EQ(one.size(), first.size());
        EXPECT_EQ(0, std::memcmp(one.data(), first.data(), one.size() * sizeof(float)));
        EXPECT_EQ(0, std::memcmp(first.data(), again.data(), one.size() * sizeof(float)));
    }
}

TEST(LocalContrast, SameSamplesOnOneThreadAndOnThePool)
{
    ExpectSameOnOneThreadAndOnThePool<py::local_contrast_fast>();
    ExpectSameOnOneThreadAndOnThePool<py::local_contrast_variance>();
    ExpectSameOnOneThreadAndOnThePool<py::local_contrast_stddev>();
}

}  // namespace laplacian_pyramid_test
