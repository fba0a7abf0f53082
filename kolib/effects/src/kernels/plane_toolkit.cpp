/*
 * Fills, copies, scales, measures and histograms two-dimensional views of float samples, which may
 * have gaps between them. Element-wise work goes through each and each2, which share rows out over
 * threads, so a callback may write only to the sample it is given; the histograms count with
 * each_in_order, because their callbacks add to shared bins. min_max supplies the extremes for
 * normalize_to, and Bin chooses the bin for both histogram functions. The view templates are
 * defined here, so the instantiations at the end provide the forms other files link against.
 */
#include "koeffects/plane_toolkit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace ko::imaging {

namespace {

// Calls f(sample&) for every sample, in order, as one run when the view is dense.
template <class V, class F>
void each_in_order(const V& view, F f) noexcept
{
    if (view.empty())
        return;
    if (view.dense()) {
        // This run ignores V::step and the row starts, so it relies on dense() holding only when
        // the samples lie back to back.
        float* p = view.data;
        // Widening before the multiplication keeps the count from wrapping at 32 bits: 70000 by
        // 70000 is 4.9 billion samples.
        const std::size_t n = std::size_t{view.rows} * view.columns;
        for (std::size_t i = 0; i < n; ++i)
            f(p[i]);
        return;
    }
    for (uint32_t r = 0; r < view.rows; ++r) {
        float* p = view.row(r);
        for (uint32_t c = 0; c < view.columns; ++c)
            f(p[std::size_t{V::step} * c]);
    }
}

// Calls f(sample&) for every sample, each on its own: the rows are shared
// out to the pool.
template <class V, class F>
void each(const V& view, F f) noexcept
{
    if (view.empty())
        return;
    // Several threads may call f at once and in no fixed row order. A throw from f would end the
    // program, because parallel_rows rethrows it into this noexcept function.
    parallel_rows(view.rows, view.columns, [&](uint32_t first, uint32_t last) {
        for (uint32_t r = first; r < last; ++r) {
            float* p = view.row(r);
            for (uint32_t c = 0; c < view.columns; ++c)
                f(p[std::size_t{V::step} * c]);
        }
    });
}

// Pairs samples by row and column. The shape comes from d alone, so s must have at least as many
// rows and columns. Each side uses its own step, which lets a plane and a channel be combined.
template <class D, class S, class F>
void each2(const D& d, const S& s, F f) noexcept
{
    if (d.empty())
        return;
    parallel_rows(d.rows, d.columns, [&](uint32_t first, uint32_t last) {
        for (uint32_t r = first; r < last; ++r) {
            float* dp = d.row(r);
            const float* sp = s.row(r);
            for (uint32_t c = 0; c < d.columns; ++c)
                f(dp[std::size_t{D::step} * c], sp[std::size_t{S::step} * c]);
        }
    });
}

uint32_t Bin(float sample, float lo, double scale, uint32_t n) noexcept
{
    const double position = (sample - lo) * scale + 0.5;
    // Below lo (or NaN) counts in the first bin.
    if (!(position > 0.0))
        return 0;
    // This test has to precede the cast, since converting a double too large for uint32_t is
    // undefined.
    if (position >= n)
        return n - 1;
    const auto bin = static_cast<uint32_t>(position);
    return bin < n ? bin : n - 1;
}

}  // namespace

template <class V>
void fill(const V& view, float value) noexcept
{
    each(view, [value](float& v) { v = value; });
}

template <class D, class S>
void copy(const D& d, const S& s) noexcept
{
    each2(d, s, [](float& a, float b) { a = b; });
}

// Makes plane a copy of view. Storage of the right shape is reused and written in place, so
// anything else that looks at those pixels sees the new values; an empty view resets the plane.
template <class V>
void assign(float_plane& plane, const V& view)
{
    if (view.empty()) {
        plane = float_plane{};
        return;
    }
    if (!plane.storage.pixels || plane.view.rows != view.rows || plane.view.columns != view.columns)
        plane = make_plane(view.rows, view.columns);
    copy(plane.view, view);
}

// Extracts one row or one column, as along selects, and sizes the array to fit: from 3 rows of 5
// columns, a row yields 5 samples and a column 3. The line index is not checked here.
template <class V>
void copy_line(float_array& array, const V& view, uint32_t line, direction along)
{
    const uint32_t n = along == direction::row ? view.columns : view.rows;
    array.resize(n);
    for (uint32_t i = 0; i < n; ++i)
        array[i] = along == direction::row ? view.at(line, i) : view.at(i, line);
}

template <class D, class S>
void subtract(const D& d, const S& s) noexcept
{
    each2(d, s, [](float& a, float b) { a -= b; });
}

template <class V>
void multiply(const V& view, float factor) noexcept
{
    each(view, [factor](float& v) { v *= factor; });
}

template <class V>
void divide(const V& view, float divisor) noexcept
{
    each(view, [divisor](float& v) { v /= divisor; });
}

// Overwrites samples of d where the mask is zero or positive, scaling 0..32767 to 0..1; a negative
// mask entry leaves the sample as it was. maskStride counts int16_t entries per mask row, not
// bytes.
void mask_merge(const plane_view& d, const int16_t* mask, uint32_t maskStride) noexcept
{
    for (uint32_t r = 0; r < d.rows; ++r)
        for (uint32_t c = 0; c < d.columns; ++c) {
            const int16_t m = mask[std::size_t{r} * maskStride + c];
            if (m >= 0)
                d.at(r, c) = static_cast<float>(m) / 32767.0f;
        }
}

float sum(const plane_view& view) noexcept
{
    if (view.empty())
        return 0.0f;
    if (view.dense()) {
        float total = 0.0f;
        const std::size_t n = std::size_t{view.rows} * view.columns;
        for (std::size_t i = 0; i < n; ++i)
            total += view.data[i];
        return total;
    }
    // Rows with gaps are totalled one at a time and the row sums added. Float addition rounds at
    // every step, so regrouping these additions can change the last digits of the result.
    float total = 0.0f;
    for (uint32_t r = 0; r < view.rows; ++r) {
        float rowSum = 0.0f;
        for (uint32_t c = 0; c < view.columns; ++c)
            rowSum += view.at(r, c);
        total += rowSum;
    }
    return total;
}

template <class V>
std::pair<float, float> min_max(const V& view) noexcept
{
    if (view.empty())
        return {0.0f, 0.0f};
    // Each row's extremes on the pool, merged in row order afterwards.
    std::vector<std::pair<float, float>> perRow(view.rows);
    parallel_rows(view.rows, view.columns, [&](uint32_t first, uint32_t last) {
        for (uint32_t r = first; r < last; ++r) {
            float rowLo = view.at(r, 0), rowHi = rowLo;
            for (uint32_t c = 1; c < view.columns; ++c) {
                const float x = view.at(r, c);
                // The else is sound because rowLo never exceeds rowHi: a sample below the one
                // cannot also be above the other.
                if (x < rowLo)
                    rowLo = x;
                else if (x > rowHi)
                    rowHi = x;
            }
            // Each row has its own slot, so the threads need no lock, and the merge below starts
            // only after parallel_rows has returned.
            perRow[r] = {rowLo, rowHi};
        }
    });
    float lo = view.at(0, 0), hi = lo;
    for (const auto& [rowLo, rowHi] : perRow) {
        if (rowLo < lo)
            lo = rowLo;
        if (rowHi > hi)
            hi = rowHi;
    }
    return {lo, hi};
}

// Returns the deviation first and the mean second, an order callers depend on when they unpack the
// pair. The squares are divided by n, not n - 1: samples 1 and 3 give a mean of 2, squares of 2
// and a deviation of 1.
std::pair<double, double> mean_stddev(const plane_view& view) noexcept
{
    const double n = static_cast<double>(view.rows) * view.columns;
    if (n == 0)
        return {0.0, 0.0};
    // Summed in double, row by row: a float running sum drifts from the
    // samples by more than their spread, so a constant plane would show a
    // deviation that callers dividing by it magnify.
    double total = 0.0;
    for (uint32_t r = 0; r < view.rows; ++r) {
        double rowSum = 0.0;
        for (uint32_t c = 0; c < view.columns; ++c)
            rowSum += view.at(r, c);
        total += rowSum;
    }
    const double mean = total / n;
    double squares = 0.0;
    for (uint32_t r = 0; r < view.rows; ++r)
        for (uint32_t c = 0; c < view.columns; ++c) {
            const double d = view.at(r, c) - mean;
            squares += d * d;
        }
    return {std::sqrt(squares / n), mean};
}

// Stretches the samples linearly so that the smallest becomes lo and the largest hi. With extremes
// 2 and 6 and a target of 0..1, factor is 0.25 and a sample of 3 becomes 0.25.
template <class V>
void normalize_to(const V& view, float lo, float hi) noexcept
{
    const std::pair<float, float> extremes = min_max(view);
    const float min = extremes.first, max = extremes.second;
    // A flat view has no range to divide by, so it is set to lo throughout.
    if (min == max) {
        fill(view, lo);
        return;
    }
    const double factor = static_cast<double>(hi - lo) / static_cast<double>(max - min);
    each(view, [=](float& v) { v = static_cast<float>(static_cast<double>(v - min) * factor + lo); });
}

// Adds to whatever bins already holds, so the caller clears it first for a fresh histogram. The
// number of bins is the array's own count.
template <class V>
void histogram(const V& view, float_array& bins, float lo, float hi) noexcept
{
    const uint32_t n = bins.count;
    if (n == 0)
        return;
    const double scale = n / static_cast<double>(hi - lo);
    each_in_order(view, [&](float& v) { bins[Bin(v, lo, scale, n)] += 1.0f; });
}

// Adds the view's counts to counts without clearing them. Integer sums do not depend on order, so
// the result is the same however the blocks are scheduled.
template <class V>
void count_histogram_of(const V& view, uint32_t* counts, uint32_t n, float lo, float hi) noexcept
{
    if (n == 0)
        return;
    const double scale = n / static_cast<double>(hi - lo);
    // Blocks of rows count apart on the pool and their counts are summed.
    const uint32_t grain = std::max<uint32_t>(1, 65536 / std::max<uint32_t>(1, view.columns));
    // Rounds up so that a partial last block is counted: 200 rows of 1000 columns give a grain of
    // 65 and 4 blocks, the last with 5 rows.
    const uint32_t blocks = (view.rows + grain - 1) / grain;
    if (blocks <= 1) {
        each_in_order(view, [&](float& v) { ++counts[Bin(v, lo, scale, n)]; });
        return;
    }
    std::vector<uint32_t> blockCounts(std::size_t{blocks} * n, 0);
    parallel_for_each(blocks, [&](uint32_t b) {
        // Each block increments only its own n counters, which is why no lock or atomic is needed.
        uint32_t* own = &blockCounts[std::size_t{b} * n];
        const uint32_t first = b * grain, count = std::min(view.rows, first + grain) - first;
        each_in_order(view.part(first, 0, count, view.columns), [&](float& v) { ++own[Bin(v, lo, scale, n)]; });
    });
    for (uint32_t b = 0; b < blocks; ++b)
        for (uint32_t i = 0; i < n; ++i)
            counts[i] += blockCounts[std::size_t{b} * n + i];
}

void count_histogram(const plane_view& view, uint32_t* counts, uint32_t n, float lo, float hi) noexcept
{
    count_histogram_of(view, counts, n, lo, hi);
}

// Writes running totals, so 1, 2, 3 becomes 1, 3, 6. d is not resized and must hold at least
// s.count values; d and s may be the same array, as s[i] is read before d[i] is written.
void cumulate(float_array& d, const float_array& s) noexcept
{
    if (s.count == 0)
        return;
    d[0] = s[0];
    for (uint32_t i = 1; i < s.count; ++i)
        d[i] = d[i - 1] + s[i];
}

double cdf_lookup(const cdf_table& t, float value) noexcept
{
    const float p = value * t.scale;
    // The negated comparison also sends NaN to 0, so the cast only sees values it can represent.
    uint32_t k = !(p > 0.0f) ? 0u : (p >= static_cast<float>(t.last) ? t.last : static_cast<uint32_t>(p));
    const float f = p - static_cast<float>(k);
    double left, right;
    if (k == 0) {
        left = 0.0;
        right = t.cumulative[0];
    } else {
        left = t.cumulative[k];
        // Past the last entry the right end is taken as 1.0, which avoids reading beyond the
        // table.
        right = k == t.last ? 1.0 : t.cumulative[k + 1];
    }
    return (1.0 - f) * left + f * right;
}

template <class V>
void map_through_cdf(const V& view, const cdf_table& table) noexcept
{
    each(view, [&](float& v) { v = static_cast<float>(cdf_lookup(table, v)); });
}

// Scales the weights to add up to target: 1, 2, 1 with target 1 becomes 0.25, 0.5, 0.25. If the
// sum is not above zero, each weight becomes infinity instead.
void normalize_kernel(float_array& kernel, float target) noexcept
{
    float s = 0.0f;
    for (uint32_t i = 0; i < kernel.count; ++i)
        s += kernel[i];
    for (uint32_t i = 0; i < kernel.count; ++i)
        kernel[i] = s > 0.0f ? kernel[i] * (target / s) : std::numeric_limits<float>::infinity();
}

// A view template added to this file needs a line here for other files to link to it. copy and
// subtract take two view types, so their pairs are listed separately below.
#define KO_PLANE_FORMS(V)                                                                   \
    template void fill<V>(const V&, float) noexcept;                                        \
    template void assign<V>(float_plane&, const V&);                                        \
    template void copy_line<V>(float_array&, const V&, uint32_t, direction);                \
    template void multiply<V>(const V&, float) noexcept;                                    \
    template void divide<V>(const V&, float) noexcept;                                      \
    template std::pair<float, float> min_max<V>(const V&) noexcept;                         \
    template void normalize_to<V>(const V&, float, float) noexcept;                         \
    template void histogram<V>(const V&, float_array&, float, float) noexcept;              \
    template void count_histogram_of<V>(const V&, uint32_t*, uint32_t, float, float) noexcept; \
    template void map_through_cdf<V>(const V&, const cdf_table&) noexcept;
KO_PLANE_FORMS(plane_view)
KO_PLANE_FORMS(channel_view)
#undef KO_PLANE_FORMS
template void copy<plane_view, plane_view>(const plane_view&, const plane_view&) noexcept;
template void copy<channel_view, plane_view>(const channel_view&, const plane_view&) noexcept;
template void copy<plane_view, channel_view>(const plane_view&, const channel_view&) noexcept;
template void subtract<plane_view, plane_view>(const plane_view&, const plane_view&) noexcept;
template void subtract<plane_view, channel_view>(const plane_view&, const channel_view&) noexcept;
template void subtract<channel_view, plane_view>(const channel_view&, const plane_view&) noexcept;

}  // namespace ko::imaging
