#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "kobitmap/vector_clones.h"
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

template <bool Mirror>
KO_VECTOR_CLONES void ConvolveLine(float* d, std::size_t step, const float* s, uint32_t n,
                                   const float_array& kernel) noexcept
{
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
    ConvolveLine<false>(d, step, s, n, kernel);
}

void convolve_line_mirror(float* d, std::size_t step, const float* s, uint32_t n, const float_array& kernel) noexcept
{
    ConvolveLine<true>(d, step, s, n, kernel);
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

// Rows and columns are handed out in blocks, so that each task allocates its
// line buffer once; a block of columns is convolved down all at once, with
// the same sums in the same order as one column at a time.
constexpr uint32_t kRowsPerTask = 16;
constexpr uint32_t kColumnsPerTask = 16;

template <class V>
KO_VECTOR_CLONES void ConvolveColumns(const V& view, uint32_t c0, uint32_t c1, const float_array& kernel, std::vector<float>& block)
{
    const uint32_t width = c1 - c0, rows = view.rows;
    block.resize(std::size_t{width} * rows);
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < width; ++c)
            block[std::size_t{r} * width + c] = view.at(r, c0 + c);
    const int64_t K = kernel.count, half = K / 2, n = rows;
    const int64_t innerEnd = n - (K - 1 - half);
    float acc[kColumnsPerTask];
    for (int64_t i = 0; i < n; ++i) {
        if (i < half || i >= innerEnd) {
            for (uint32_t c = 0; c < width; ++c) {
                double sum = 0.0;
                for (int64_t t = 0; t < K; ++t)
                    sum += block[static_cast<std::size_t>(Repeat(i - half + t, n)) * width + c] * kernel[K - 1 - t];
                view.at(static_cast<uint32_t>(i), c0 + c) = static_cast<float>(sum);
            }
            continue;
        }
        for (uint32_t c = 0; c < width; ++c)
            acc[c] = 0.0f;
        for (int64_t t = 0; t < K; ++t) {
            const float weight = kernel[K - 1 - t];
            const float* source = block.data() + static_cast<std::size_t>(i - half + t) * width;
            for (uint32_t c = 0; c < width; ++c)
                acc[c] += source[c] * weight;
        }
        for (uint32_t c = 0; c < width; ++c)
            view.at(static_cast<uint32_t>(i), c0 + c) = acc[c];
    }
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
    const uint32_t columnTasks = (view.columns + kColumnsPerTask - 1) / kColumnsPerTask;
    parallel_for_each(columnTasks, [&](uint32_t task) {
        std::vector<float> block;
        ConvolveColumns(view, task * kColumnsPerTask, std::min(view.columns, (task + 1) * kColumnsPerTask), kernel,
                        block);
    });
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

template <class V>
void convolve2d(const V& d, const plane_view& s, const float_array& kernel, uint32_t k) noexcept
{
    const int64_t half = k / 2, rows = s.rows, columns = s.columns;
    // Each output is the sum of the kernel rows' line products in kernel
    // row order; a whole output row is built one kernel row at a time so
    // that the products run along the row.
    std::vector<float> acc(static_cast<std::size_t>(columns)), line(static_cast<std::size_t>(columns));
    const int64_t innerBegin = std::min<int64_t>(half, columns);
    const int64_t innerEnd = std::max<int64_t>(innerBegin, columns - (int64_t{k} - 1 - half));
    for (int64_t r = 0; r < rows; ++r) {
        std::fill(acc.begin(), acc.end(), 0.0f);
        for (int64_t tr = 0; tr < k; ++tr) {
            const float* sourceRow = s.row(static_cast<uint32_t>(Reflect(r - half + tr, rows)));
            const float* kernelRow = kernel.data + (k - 1 - tr) * k;
            std::fill(line.begin(), line.end(), 0.0f);
            for (int64_t c = 0; c < innerBegin; ++c)
                for (int64_t tc = 0; tc < k; ++tc)
                    line[c] += sourceRow[Repeat(c - half + tc, columns)] * kernelRow[k - 1 - tc];
            for (int64_t tc = 0; tc < k; ++tc) {
                const float weight = kernelRow[k - 1 - tc];
                const float* shifted = sourceRow - half + tc;
                for (int64_t c = innerBegin; c < innerEnd; ++c)
                    line[c] += shifted[c] * weight;
            }
            for (int64_t c = innerEnd; c < columns; ++c)
                for (int64_t tc = 0; tc < k; ++tc)
                    line[c] += sourceRow[Repeat(c - half + tc, columns)] * kernelRow[k - 1 - tc];
            for (int64_t c = 0; c < columns; ++c)
                acc[c] += line[c];
        }
        for (int64_t c = 0; c < columns; ++c)
            d.at(static_cast<uint32_t>(r), static_cast<uint32_t>(c)) = acc[c];
    }
}

template <class V>
void sharpen(const V& view, uint32_t k, float strength)
{
    if (view.empty() || k == 0)
        return;
    const float_array kernel = sharpen_kernel(k, strength);
    float_plane source;
    assign(source, view);
    convolve2d(view, source.view, kernel, k);
}

#define KO_NEIGHBOURHOOD_FORMS(V)                                                               \
    template void gaussian_blur<V>(const V&, uint32_t);                                         \
    template void unsharp_mask<V>(const V&, uint32_t, float);                                   \
    template void sharpen<V>(const V&, uint32_t, float);                                        \
    template void convolve2d<V>(const V&, const plane_view&, const float_array&, uint32_t) noexcept;
KO_NEIGHBOURHOOD_FORMS(plane_view)
KO_NEIGHBOURHOOD_FORMS(channel_view)
#undef KO_NEIGHBOURHOOD_FORMS

}  // namespace ko::imaging
