#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "kobitmap/vector_clones.h"
#include "float_lanes.h"
#include "koeffects/kernels.h"

namespace ko::imaging {

namespace {

// Index j of a line of n samples under the two border rules; both keep
// every index inside the line, also for kernels longer than it.
inline int64_t Repeat(int64_t j, int64_t n) noexcept { return j < 0 ? 0 : (j >= n ? n - 1 : j); }
inline int64_t Reflect(int64_t j, int64_t n) noexcept
{
    if (n == 1)
        return 0;
    // Reflection about the edge sample, folded until it lands inside.
    const int64_t period = 2 * (n - 1);
    j %= period;
    if (j < 0)
        j += period;
    return j < n ? j : period - j;
}

// Step 1 (a contiguous destination) is built on its own so that its
// stores run in vectors too; 0 stands for any other step.
template <bool Mirror, std::size_t FixedStep>
KO_VECTOR_CLONES void ConvolveLine(float* d, std::size_t anyStep, const float* s, uint32_t n,
                                   const float_array& kernel) noexcept
{
    const std::size_t step = FixedStep ? FixedStep : anyStep;
    const int64_t K = kernel.count, half = K / 2, len = n;
    const float* k = kernel.data;
    auto border = [&](int64_t i) {
        double acc = 0.0;
        for (int64_t t = 0; t < K; ++t) {
            const int64_t j = i - half + t;
            acc += s[Mirror ? Reflect(j, len) : Repeat(j, len)] * k[K - 1 - t];
        }
        return static_cast<float>(acc);
    };
    const int64_t innerBegin = std::min(half, len);
    const int64_t innerEnd = std::max(innerBegin, len - (K - 1 - half));
    for (int64_t i = 0; i < innerBegin; ++i)
        d[i * step] = border(i);
    for (int64_t i = innerEnd; i < len; ++i)
        d[i * step] = border(i);
    // The inner outputs a block at a time, tap by tap along the block, so
    // that the products run in vectors; each output adds its taps in the
    // same order as one at a time would.
    constexpr int64_t kBlock = 256;
    float acc[kBlock];
    for (int64_t start = innerBegin; start < innerEnd; start += kBlock) {
        const int64_t count = std::min(kBlock, innerEnd - start);
        for (int64_t i = 0; i < count; ++i)
            acc[i] = 0.0f;
        for (int64_t t = 0; t < K; ++t) {
            const float weight = k[K - 1 - t];
            const float* w = s + start - half + t;
            for (int64_t i = 0; i < count; ++i)
                acc[i] += w[i] * weight;
        }
        float* out = d + start * step;
        for (int64_t i = 0; i < count; ++i)
            out[i * step] = acc[i];
    }
}

}  // namespace

void convolve_line(float* d, std::size_t step, const float* s, uint32_t n, const float_array& kernel) noexcept
{
    if (step == 1)
        ConvolveLine<false, 1>(d, step, s, n, kernel);
    else
        ConvolveLine<false, 0>(d, step, s, n, kernel);
}

void convolve_line_mirror(float* d, std::size_t step, const float* s, uint32_t n, const float_array& kernel) noexcept
{
    if (step == 1)
        ConvolveLine<true, 1>(d, step, s, n, kernel);
    else
        ConvolveLine<true, 0>(d, step, s, n, kernel);
}

// Sizes reach the kernels unchecked; far beyond any image (the effects offer
// at most 99 taps and 25 x 25 windows) they are refused instead of
// allocating and running for ever.
constexpr uint32_t kMostLineTaps = 65535;
constexpr uint32_t kMostSquareSize = 255;

float_array gaussian_kernel(uint32_t k)
{
    if (k > kMostLineTaps)
        throw std::invalid_argument("Invalid value");
    float_array taps(k);
    const double sigma = k / (2.0 * M_PI);
    for (uint32_t t = 0; t < k; ++t) {
        const double c = static_cast<double>(t) - static_cast<double>(k / 2);
        taps[t] = static_cast<float>(std::exp(-c * c / (2.0 * sigma * sigma)) / (std::sqrt(2.0 * M_PI) * sigma));
    }
    return taps;
}

// Rows are handed out in blocks, so that each task allocates its line
// buffer once. Columns are handed out as strips a few cache lines wide that
// each task walks down with a ring of the last K rows, so that every read
// and every sum runs along contiguous samples; each output still adds the
// same products in the same order as one column at a time would.
constexpr uint32_t kRowsPerTask = 16;
constexpr uint32_t kStripColumns = 128;
constexpr int64_t kRowsAhead = 6;

template <class V>
KO_VECTOR_CLONES void ConvolveStrip(const V& view, const V& source, uint32_t c0, uint32_t c1,
                                    const float_array& kernel, std::vector<float>& ring) noexcept
{
    const uint32_t width = c1 - c0;
    const int64_t K = kernel.count, half = K / 2, n = view.rows;
    const int64_t innerEnd = n - (K - 1 - half);
    const float* k = kernel.data;
    // Row j of the source strip sits in slot j mod K from the first output
    // that needs it until the last one has used it; it is read before
    // output j is written, so the destination may be the source itself.
    auto slot = [&](int64_t j) { return ring.data() + static_cast<std::size_t>(j % K) * kStripColumns; };
    int64_t loaded = 0;
    auto load = [&](int64_t upTo) {
        for (; loaded <= std::min(upTo, n - 1); ++loaded) {
            // Each row of the strip lies in a page of its own, where the
            // hardware does not look ahead; a row a few steps on is asked
            // for now.
            if (loaded + kRowsAhead < n) {
                const auto* ahead =
                    reinterpret_cast<const char*>(&source.at(static_cast<uint32_t>(loaded + kRowsAhead), c0));
                for (std::size_t b = 0; b < std::size_t{width} * V::step * sizeof(float); b += 64)
                    __builtin_prefetch(ahead + b);
            }
            float* into = slot(loaded);
            const float* from = &source.at(static_cast<uint32_t>(loaded), c0);
            for (uint32_t c = 0; c < width; ++c)
                into[c] = from[std::size_t{c} * V::step];
        }
    };
    float acc[kStripColumns];
    for (int64_t i = 0; i < n; ++i) {
        load(i - half + K - 1);
        if (i < half || i >= innerEnd) {
            double sum[kStripColumns] = {};
            for (int64_t t = 0; t < K; ++t) {
                const float weight = k[K - 1 - t];
                const float* source = slot(Repeat(i - half + t, n));
                for (uint32_t c = 0; c < width; ++c)
                    sum[c] += source[c] * weight;
            }
            for (uint32_t c = 0; c < width; ++c)
                acc[c] = static_cast<float>(sum[c]);
        } else {
            for (uint32_t c = 0; c < kStripColumns; ++c)
                acc[c] = 0.0f;
            for (int64_t t = 0; t < K; ++t) {
                const float weight = k[K - 1 - t];
                const float* source = slot(i - half + t);
                for (uint32_t c = 0; c < kStripColumns; ++c)
                    acc[c] += source[c] * weight;
            }
        }
        float* out = &view.at(static_cast<uint32_t>(i), c0);
        for (uint32_t c = 0; c < width; ++c)
            out[std::size_t{c} * V::step] = acc[c];
    }
}

template <class V>
void convolve_columns(const V& destination, const V& source, const float_array& kernel)
{
    if (source.empty() || kernel.count == 0)
        return;
    const uint32_t strips = (source.columns + kStripColumns - 1) / kStripColumns;
    parallel_for_each(strips, [&](uint32_t task) {
        // Lanes past a narrow last strip are summed too (their values are
        // never stored), so the ring starts out defined.
        std::vector<float> ring(std::size_t{kStripColumns} * std::min(kernel.count, source.rows), 0.0f);
        ConvolveStrip(destination, source, task * kStripColumns,
                      std::min(source.columns, (task + 1) * kStripColumns), kernel, ring);
    });
}

template <class V>
void gaussian_blur(const V& view, uint32_t k)
{
    if (view.empty() || k == 0)
        return;
    float_array kernel = gaussian_kernel(k);
    normalize_kernel(kernel, 1.0f);
    const uint32_t rowTasks = (view.rows + kRowsPerTask - 1) / kRowsPerTask;
    parallel_for_each(rowTasks, [&](uint32_t task) {
        float_array line;
        const uint32_t end = std::min(view.rows, (task + 1) * kRowsPerTask);
        for (uint32_t r = task * kRowsPerTask; r < end; ++r) {
            copy_line(line, view, r, direction::row);
            convolve_line(view.row(r), V::step, line.data, view.columns, kernel);
        }
    });
    convolve_columns(view, view, kernel);
}

template <class V>
void unsharp_mask(const V& view, uint32_t k, float amount)
{
    if (view.empty())
        return;
    float_plane blurred;
    assign(blurred, view);
    gaussian_blur(blurred.view, k);
    subtract(blurred.view, view);
    multiply(blurred.view, amount);
    subtract(view, blurred.view);
}

float_array sharpen_kernel(uint32_t k, float s)
{
    if (k > kMostSquareSize)
        throw std::invalid_argument("Invalid value");
    float_array kernel(k * k);
    for (uint32_t i = 0; i < k * k; ++i)
        kernel[i] = -1.0f - s / 100.0f;
    const uint32_t centre = (k / 2) * k + k / 2;
    kernel[centre] = 0.0f;
    float s1 = 0.0f;
    for (uint32_t i = 0; i < k * k; ++i)
        s1 += kernel[i];
    kernel[centre] = -s1 * static_cast<float>(2.0 / std::pow(2.0, static_cast<double>(s) / 100.0));
    float s2 = 0.0f;
    for (uint32_t i = 0; i < k * k; ++i)
        s2 += kernel[i];
    const float divisor = std::fabs(s2) <= 0.00001f ? 0.00001f : s2;
    for (uint32_t i = 0; i < k * k; ++i)
        kernel[i] /= divisor;
    return kernel;
}

// Rows r0 .. r1 - 1 of the square convolution. Each output is the sum of
// the kernel rows' line products in kernel row order, each line product
// summed in tap order; eight neighbouring outputs are summed at once in
// vector lanes, both sums held in registers across all taps.
template <class V>
KO_VECTOR_CLONES void Convolve2dRows(const V& d, const plane_view& s, const float_array& kernel, uint32_t k,
                                     uint32_t r0, uint32_t r1, float* acc, const float** sourceRows) noexcept
{
    const int64_t half = k / 2, rows = s.rows, columns = s.columns;
    const int64_t innerBegin = std::min<int64_t>(half, columns);
    const int64_t innerEnd = std::max<int64_t>(innerBegin, columns - (int64_t{k} - 1 - half));
    const float* taps = kernel.data;
    // Kernel row tr of the sum uses kernel entries of row k - 1 - tr, last first.
    auto one = [&](int64_t c, bool edge) {
        float sum = 0.0f;
        for (int64_t tr = 0; tr < k; ++tr) {
            const float* kernelRow = taps + (k - 1 - tr) * k;
            float line = 0.0f;
            for (int64_t tc = 0; tc < k; ++tc) {
                const int64_t j = c - half + tc;
                line += sourceRows[tr][edge ? Repeat(j, columns) : j] * kernelRow[k - 1 - tc];
            }
            sum += line;
        }
        return sum;
    };
    for (int64_t r = r0; r < r1; ++r) {
        for (int64_t tr = 0; tr < k; ++tr)
            sourceRows[tr] = s.row(static_cast<uint32_t>(Reflect(r - half + tr, rows)));
        for (int64_t c = 0; c < innerBegin; ++c)
            acc[c] = one(c, true);
        int64_t c = innerBegin;
        for (; c + 2 * kFloatLanes <= innerEnd; c += 2 * kFloatLanes) {
            float_lanes sum0 = {}, sum1 = {};
            for (int64_t tr = 0; tr < k; ++tr) {
                const float* kernelRow = taps + (k - 1 - tr) * k;
                const float* shifted = sourceRows[tr] + c - half;
                float_lanes line0 = {}, line1 = {};
                for (int64_t tc = 0; tc < k; ++tc) {
                    const float weight = kernelRow[k - 1 - tc];
                    float_lanes x0, x1;
                    LoadLanes(x0, shifted + tc);
                    LoadLanes(x1, shifted + tc + kFloatLanes);
                    line0 += x0 * weight;
                    line1 += x1 * weight;
                }
                sum0 += line0;
                sum1 += line1;
            }
            StoreLanes(acc + c, sum0);
            StoreLanes(acc + c + kFloatLanes, sum1);
        }
        for (; c < innerEnd; ++c)
            acc[c] = one(c, false);
        for (c = innerEnd; c < columns; ++c)
            acc[c] = one(c, true);
        if constexpr (V::step == 1) {
            std::copy(acc, acc + columns, d.row(static_cast<uint32_t>(r)));
        } else {
            for (c = 0; c < columns; ++c)
                d.at(static_cast<uint32_t>(r), static_cast<uint32_t>(c)) = acc[c];
        }
    }
}

// Each task writes only its own rows and reads only the source, so the
// rows run on the pool.
template <class V>
void convolve2d(const V& d, const plane_view& s, const float_array& kernel, uint32_t k) noexcept
{
    const uint32_t tasks = (s.rows + kRowsPerTask - 1) / kRowsPerTask;
    parallel_for_each(tasks, [&](uint32_t task) {
        std::vector<float> acc(s.columns);
        std::vector<const float*> sourceRows(k);
        Convolve2dRows(d, s, kernel, k, task * kRowsPerTask, std::min(s.rows, (task + 1) * kRowsPerTask), acc.data(),
                       sourceRows.data());
    });
}

// A dense copy of the view, its rows copied on the pool.
template <class V>
float_plane ParallelCopy(const V& view)
{
    float_plane copied = make_plane(view.rows, view.columns);
    const uint32_t tasks = (view.rows + kRowsPerTask - 1) / kRowsPerTask;
    parallel_for_each(tasks, [&](uint32_t task) {
        const uint32_t r0 = task * kRowsPerTask, n = std::min(view.rows, r0 + kRowsPerTask) - r0;
        copy(copied.view.part(r0, 0, n, view.columns), view.part(r0, 0, n, view.columns));
    });
    return copied;
}

template <class V>
void sharpen(const V& view, uint32_t k, float strength)
{
    if (view.empty() || k == 0)
        return;
    const float_array kernel = sharpen_kernel(k, strength);
    const float_plane source = ParallelCopy(view);
    convolve2d(view, source.view, kernel, k);
}

#define KO_NEIGHBOURHOOD_FORMS(V)                                                               \
    template void convolve_columns<V>(const V&, const V&, const float_array&);                  \
    template void gaussian_blur<V>(const V&, uint32_t);                                         \
    template void unsharp_mask<V>(const V&, uint32_t, float);                                   \
    template void sharpen<V>(const V&, uint32_t, float);                                        \
    template void convolve2d<V>(const V&, const plane_view&, const float_array&, uint32_t) noexcept;
KO_NEIGHBOURHOOD_FORMS(plane_view)
KO_NEIGHBOURHOOD_FORMS(channel_view)
#undef KO_NEIGHBOURHOOD_FORMS

}  // namespace ko::imaging
