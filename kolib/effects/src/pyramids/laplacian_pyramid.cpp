#include "koeffects/laplacian_pyramid.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "koeffects/kernels.h"

namespace ko::imaging::pyramids {

namespace {

uint32_t RoundUp(uint32_t n, uint32_t h) noexcept { return (n - 1 + h) - ((n - 1 + h) % h); }

inline uint32_t Clamped(int64_t i, uint32_t n) noexcept
{
    return i < 0 ? 0u : (i >= static_cast<int64_t>(n) ? n - 1 : static_cast<uint32_t>(i));
}

// body(first, last) over blocks of rows [0, n), the blocks on the pool.
template <class F>
void RowBlocks(uint32_t n, uint32_t width, const F& body)
{
    parallel_rows(n, width, body);
}

float* Scratch(float_array& scratch, std::size_t samples)
{
    if (scratch.count < samples)
        scratch.resize(static_cast<uint32_t>(samples));
    return scratch.data;
}

// Every second output of the 5-tap kernel over n samples, edges clamped.
void ReduceLine(float* d, const float* s, uint32_t n, const float* k) noexcept
{
    auto clamped = [&](uint32_t j) {
        const int64_t c = 2 * static_cast<int64_t>(j);
        float acc = 0.0f;
        for (int t = 0; t < 5; ++t)
            acc += k[t] * s[Clamped(c - 2 + t, n)];
        d[j] = acc;
    };
    // Outputs 1 .. (n - 3) / 2 have their five samples inside the line.
    const uint32_t innerEnd = n >= 3 ? std::min(n / 2, (n - 3) / 2 + 1) : 0;
    for (uint32_t j = 0; j < std::min(1u, n / 2); ++j)
        clamped(j);
    for (uint32_t j = 1; j < innerEnd; ++j) {
        const float* w = s + 2 * std::size_t{j} - 2;
        float acc = 0.0f;
        for (int t = 0; t < 5; ++t)
            acc += k[t] * w[t];
        d[j] = acc;
    }
    for (uint32_t j = std::max(1u, innerEnd); j < n / 2; ++j)
        clamped(j);
}

// 5-sample running mean along each row of the source into the destination
// (which may be the source), edges clamped: one add and one subtract per
// sample.
void BoxRows(const plane_view& v, const plane_view& source, bool squareInput)
{
    const uint32_t n = v.columns;
    if (n == 0)
        return;
    RowBlocks(v.rows, n, [&](uint32_t first, uint32_t last) {
        // The row with its edge samples repeated two to the left and three
        // to the right, so that the running sum reads it without clamping.
        std::vector<float> padded(std::size_t{n} + 5);
        float* line = padded.data() + 2;
        for (uint32_t r = first; r < last; ++r) {
            float* row = v.row(r);
            const float* in = source.row(r);
            for (uint32_t c = 0; c < n; ++c)
                line[c] = squareInput ? in[c] * in[c] : in[c];
            line[-2] = line[-1] = line[0];
            line[n] = line[n + 1] = line[n + 2] = line[n - 1];
            auto at = [&](int64_t i) { return line[Clamped(i, n)]; };
            float sum = at(-2) + at(-1) + at(0) + at(1) + at(2);
            for (uint32_t c = 0; c < n; ++c) {
                row[c] = sum * 0.2f;
                sum += line[c + 3] - line[static_cast<int64_t>(c) - 2];
            }
        }
    });
}

// What the column pass makes of each mean: the mean itself, its square, or
// the square of its distance from the original sample.
enum class ColumnOutput { mean, squared_mean, squared_detail };

// The same down the columns, a row at a time: the running sums of a strip
// of columns advance together, reading the five source rows kept aside.
// The strips go to the pool; each column's sums are those of the whole.
void BoxColumns(const plane_view& v, ColumnOutput output, const plane_view& original = {})
{
    const uint32_t n = v.rows, m = v.columns;
    if (n == 0 || m == 0)
        return;
    constexpr uint32_t kStrip = 256;
    parallel_for_each((m + kStrip - 1) / kStrip, [&](uint32_t strip) {
        const uint32_t c0 = strip * kStrip, w = std::min(m, c0 + kStrip) - c0;
        const uint32_t ring = n < 6 ? n : 6;
        std::vector<float> kept(std::size_t{ring} * w);  // a ring of source rows
        std::vector<float> sum(w, 0.0f);
        auto source = [&](int64_t i) -> const float* { return &kept[std::size_t{Clamped(i, n) % ring} * w]; };
        // Rows 0 .. 2 enter the ring first; row i + 3 enters before row i is written.
        auto keep = [&](uint32_t i) {
            std::memcpy(&kept[std::size_t{i % ring} * w], v.row(i) + c0, sizeof(float) * w);
        };
        for (uint32_t i = 0; i < std::min(n, 3u); ++i)
            keep(i);
        for (int64_t t = -2; t <= 2; ++t) {
            const float* s = source(t);
            for (uint32_t c = 0; c < w; ++c)
                sum[c] += s[c];
        }
        for (uint32_t r = 0; r < n; ++r) {
            if (r + 3 < n)
                keep(r + 3);
            float* out = v.row(r) + c0;
            const float* add = source(int64_t{r} + 3);
            const float* drop = source(int64_t{r} - 2);
            if (output == ColumnOutput::squared_detail) {
                const float* a = original.row(r) + c0;
                for (uint32_t c = 0; c < w; ++c) {
                    const float d = sum[c] * 0.2f - a[c];
                    out[c] = d * d;
                    sum[c] += add[c] - drop[c];
                }
            } else {
                const bool square = output == ColumnOutput::squared_mean;
                for (uint32_t c = 0; c < w; ++c) {
                    const float mean = sum[c] * 0.2f;
                    out[c] = square ? mean * mean : mean;
                    sum[c] += add[c] - drop[c];
                }
            }
        }
    });
}

// f(sample) for every sample of the view, rows on the pool.
template <class F>
void EachRow(const plane_view& v, F f)
{
    RowBlocks(v.rows, v.columns, [&](uint32_t first, uint32_t last) {
        for (uint32_t r = first; r < last; ++r)
            for (float *p = v.row(r), *e = p + v.columns; p < e; ++p)
                f(*p);
    });
}

}  // namespace

void keep_plane(float_plane& plane, uint32_t rows, uint32_t columns)
{
    if (!plane.storage.pixels || plane.view.rows != rows || plane.view.columns != columns)
        plane = make_plane(rows, columns);
}

void difference(const plane_view& d, const plane_view& s) noexcept
{
    RowBlocks(d.rows, d.columns, [&](uint32_t first, uint32_t last) {
        for (uint32_t y = first; y < last; ++y) {
            float* a = d.row(y);
            const float* b = s.row(y);
            for (uint32_t x = 0; x < d.columns; ++x)
                a[x] = b[x] - a[x];
        }
    });
}

void laplacian_base::prepare(const plane_view& input)
{
    reduce_kernel.resize(5);
    expand_kernel.resize(5);
    const float taps[5] = {0.25f - a / 2, 0.25f, a, 0.25f, 0.25f - a / 2};
    for (uint32_t i = 0; i < 5; ++i) {
        reduce_kernel[i] = taps[i];
        expand_kernel[i] = taps[i] * 2;
    }
    rows = input.rows;
    columns = input.columns;
    uint32_t paddedRows = rows, paddedColumns = columns;
    if (level_count >= 2) {
        uint32_t k = level_count;
        for (uint32_t i = 1; i < level_count && i < 31; ++i) {
            const uint32_t h = 1u << i;
            if (std::min(RoundUp(rows, h) / h, RoundUp(columns, h) / h) < 64) {
                k = i;
                break;
            }
        }
        // Beyond 2^30 no image is left to halve: the loop above stops long before.
        const uint32_t h = 1u << std::min<uint32_t>(k + 1, 30);
        paddedRows = RoundUp(rows, h);
        paddedColumns = RoundUp(columns, h);
    }
    if (work.view.rows != paddedRows || work.view.columns != paddedColumns)
        work = make_plane(paddedRows, paddedColumns);
    line.resize(std::max(paddedRows, paddedColumns));
}

void laplacian_base::reduce(const plane_view& source, const plane_view& destination)
{
    const uint32_t r = source.rows, c = source.columns;
    const float* k = reduce_kernel.data;
    const uint32_t m = c / 2;
    if (r == 0 || m == 0)
        return;
    // Along the rows into the scratch rows, then down the columns into the
    // destination: output row j reads rows 2j - 2 .. 2j + 2 of the scratch.
    float* rowPass = Scratch(scratch, std::size_t{r} * m);
    RowBlocks(r, c, [&](uint32_t first, uint32_t last) {
        for (uint32_t y = first; y < last; ++y)
            ReduceLine(rowPass + std::size_t{y} * m, source.row(y), c, k);
    });
    auto row = [&](int64_t i) -> const float* { return rowPass + std::size_t{Clamped(i, r)} * m; };
    RowBlocks(r / 2, m, [&](uint32_t first, uint32_t last) {
        for (uint32_t j = first; j < last; ++j) {
            const int64_t c2 = 2 * int64_t{j};
            const float *s0 = row(c2 - 2), *s1 = row(c2 - 1), *s2 = row(c2), *s3 = row(c2 + 1), *s4 = row(c2 + 2);
            float* out = destination.row(j);
            for (uint32_t x = 0; x < m; ++x) {
                float acc = 0.0f;
                acc += k[0] * s0[x];
                acc += k[1] * s1[x];
                acc += k[2] * s2[x];
                acc += k[3] * s3[x];
                acc += k[4] * s4[x];
                out[x] = acc;
            }
        }
    });
}

namespace {

// Sample i of the zero-interleaved signal of m samples (2m positions),
// mirrored about its end positions without repeating them.
inline float Interleaved(const float* s, std::size_t step, int64_t i, uint32_t m) noexcept
{
    const int64_t n = 2 * int64_t{m};
    while (i < 0 || i >= n)
        i = i < 0 ? -i : 2 * (n - 1) - i;
    return (i & 1) ? 0.0f : s[std::size_t(i / 2) * step];
}

// One output of the expand kernel over the interleaved signal at position p.
inline float ExpandAt(const float* s, std::size_t step, int64_t p, uint32_t m, const float* k) noexcept
{
    float acc = 0.0f;
    for (int t = 0; t < 5; ++t)
        acc += k[t] * Interleaved(s, step, p - 2 + t, m);
    return acc;
}

// Expands m samples (step apart) into 2m outputs (ostep apart). Only the
// even interleaved positions carry samples, so an even output takes three
// taps and an odd one two.
void ExpandLine(float* d, std::size_t ostep, const float* s, std::size_t step, uint32_t m, const float* k) noexcept
{
    for (uint32_t j = 0; j < m; ++j) {
        if (j >= 1 && j + 1 < m) {
            const float a = s[(j - 1) * step], b = s[j * step], c = s[(j + 1) * step];
            d[(2 * j) * ostep] = k[0] * a + k[2] * b + k[4] * c;
            d[(2 * j + 1) * ostep] = k[1] * b + k[3] * c;
        } else {
            d[(2 * j) * ostep] = ExpandAt(s, step, 2 * int64_t{j}, m, k);
            d[(2 * j + 1) * ostep] = ExpandAt(s, step, 2 * int64_t{j} + 1, m, k);
        }
    }
}

}  // namespace

void laplacian_base::expand(const plane_view& source, const plane_view& destination)
{
    const uint32_t n = source.rows, m = source.columns;
    if (n == 0 || m == 0)
        return;
    const float* k = expand_kernel.data;
    // Along the rows into the scratch rows first, so that the source may lie
    // inside the destination; then down the columns: output rows 2i and
    // 2i + 1 come from scratch rows i - 1 .. i + 1.
    const uint32_t c2 = 2 * m;
    float* rowPass = Scratch(scratch, std::size_t{n} * c2);
    RowBlocks(n, c2, [&](uint32_t first, uint32_t last) {
        for (uint32_t y = first; y < last; ++y)
            ExpandLine(rowPass + std::size_t{y} * c2, 1, source.row(y), 1, m, k);
    });
    RowBlocks(n, 2 * c2, [&](uint32_t first, uint32_t last) {
        for (uint32_t i = first; i < last; ++i) {
            float* even = destination.row(2 * i);
            float* odd = destination.row(2 * i + 1);
            if (i >= 1 && i + 1 < n) {
                const float* above = rowPass + std::size_t{i - 1} * c2;
                const float* here = above + c2;
                const float* below = here + c2;
                for (uint32_t x = 0; x < c2; ++x) {
                    even[x] = k[0] * above[x] + k[2] * here[x] + k[4] * below[x];
                    odd[x] = k[1] * here[x] + k[3] * below[x];
                }
            } else {
                for (uint32_t x = 0; x < c2; ++x) {
                    even[x] = ExpandAt(rowPass + x, c2, 2 * int64_t{i}, n, k);
                    odd[x] = ExpandAt(rowPass + x, c2, 2 * int64_t{i} + 1, n, k);
                }
            }
        }
    });
    // An odd destination (a decimated level of odd size) repeats its edge.
    for (uint32_t x = 2 * m; x < destination.columns; ++x)
        for (uint32_t y = 0; y < 2 * n; ++y)
            destination.at(y, x) = destination.at(y, 2 * m - 1);
    for (uint32_t y = 2 * n; y < destination.rows; ++y)
        std::memcpy(destination.row(y), destination.row(2 * n - 1), sizeof(float) * destination.columns);
}

namespace {

struct Tap {
    uint32_t index;
    float fraction;
};

std::vector<Tap> Mapping(uint32_t s, uint32_t d)
{
    std::vector<Tap> taps(d);
    const double ratio = static_cast<double>(s) / d;
    double p = 0.0;
    for (uint32_t t = 0; t + 1 < d; ++t, p += ratio) {
        const uint32_t i = std::min(static_cast<uint32_t>(p), s - 1);
        taps[t] = {i, i + 1 < s ? static_cast<float>(p - i) : 0.0f};
    }
    taps[d - 1] = {s - 1, 0.0f};
    return taps;
}

}  // namespace

void laplacian_base::resample(const plane_view& destination, const plane_view& source)
{
    if (destination.empty() || source.empty())
        return;
    if (destination.rows == source.rows && destination.columns == source.columns) {
        copy(destination, source);
        return;
    }
    const std::vector<Tap> ys = Mapping(source.rows, destination.rows);
    const std::vector<Tap> xs = Mapping(source.columns, destination.columns);
    // Neighbouring output rows mostly read the same two source rows, so
    // each source row is stretched along the row once, into one of two
    // rows kept for the pair the current output row reads.
    // Each block of output rows on the pool keeps its own pair.
    const uint32_t width = destination.columns;
    RowBlocks(destination.rows, width, [&](uint32_t first, uint32_t last) {
        std::vector<float> kept(2 * std::size_t{width});
        int64_t keptIndex[2] = {-1, -1};
        auto stretched = [&](uint32_t i, uint32_t other) -> const float* {
            for (int b = 0; b < 2; ++b)
                if (keptIndex[b] == i)
                    return kept.data() + b * std::size_t{width};
            const int b = keptIndex[0] == other ? 1 : 0;
            float* into = kept.data() + b * std::size_t{width};
            const float* s = source.row(i);
            for (uint32_t u = 0; u < width; ++u) {
                const Tap tx = xs[u];
                const uint32_t x1 = std::min(tx.index + 1, source.columns - 1);
                into[u] = s[tx.index] * (1 - tx.fraction) + s[x1] * tx.fraction;
            }
            keptIndex[b] = i;
            return into;
        };
        for (uint32_t t = first; t < last; ++t) {
            const Tap ty = ys[t];
            const uint32_t i0 = ty.index, i1 = std::min(ty.index + 1, source.rows - 1);
            const float* top = stretched(i0, i1);
            const float* bottom = stretched(i1, i0);
            float* d = destination.row(t);
            for (uint32_t u = 0; u < width; ++u)
                d[u] = top[u] * (1 - ty.fraction) + bottom[u] * ty.fraction;
        }
    });
}

uint32_t noise_bins(uint64_t samples) noexcept
{
    return std::max<uint32_t>(256, static_cast<uint32_t>(2.0 * std::pow(static_cast<double>(samples), 0.3)));
}

float noise_level_of(const plane_view& contrast, float lo, float hi)
{
    if (!(hi > lo))
        return hi;
    const uint32_t n = noise_bins(uint64_t{contrast.rows} * contrast.columns);
    std::vector<uint32_t> counts(n, 0);
    count_histogram(contrast, counts.data(), n, lo, hi);
    const uint32_t mode = static_cast<uint32_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
    if (mode >= n - 1)
        return hi;
    return static_cast<float>(((mode + 0.5) / (n - 1)) * (hi - lo) + lo);
}

void contrast_fast(const plane_view& a, const plane_view& b, float_array&)
{
    // The box mean along the rows straight from the detail, then down the
    // columns, each mean's distance from the detail squared as it is made.
    BoxRows(b, a, false);
    BoxColumns(b, ColumnOutput::squared_detail, a);
}

void contrast_variance(const plane_view& a, const plane_view& b, float_array&)
{
    BoxRows(b, a, false);
    BoxColumns(b, ColumnOutput::mean);
    difference(b, a);
    // b holds a - mean now; its magnitude is that of mean - a.
    EachRow(b, [](float& v) { v = std::fabs(v); });
    BoxRows(b, b, false);
    BoxColumns(b, ColumnOutput::mean);
}

void contrast_stddev(const plane_view& a, const plane_view& b, float_array&)
{
    float_plane mean = make_plane(a.rows, a.columns);
    BoxRows(mean.view, a, false);
    BoxColumns(mean.view, ColumnOutput::squared_mean);
    BoxRows(b, a, true);
    BoxColumns(b, ColumnOutput::mean);
    RowBlocks(b.rows, b.columns, [&](uint32_t first, uint32_t last) {
        for (uint32_t r = first; r < last; ++r) {
            float* p = b.row(r);
            const float* q = mean.view.row(r);
            for (uint32_t c = 0; c < b.columns; ++c)
                p[c] = std::sqrt(std::fabs(p[c] - q[c]));
        }
    });
}

gain_table::gain_table(float mean, float maximum, float deviation, float boost, float edge, float noiseRemoval)
    : inverse_noise_removal(1.0f / noiseRemoval), lo(mean), amplitude(boost)
{
    // Equal contrast everywhere (a flat level) defines no curve, and nor do
    // statistics that are not numbers (a level with infinite samples has an
    // infinite mean below a finite maximum), nor a step too small to move
    // from the mean in float.
    step = deviation / 10;
    if (!(deviation > 0.0f) || !(lo > 0.0f) || !std::isfinite(lo) || !std::isfinite(deviation) || !std::isfinite(maximum) ||
        !std::isfinite(inverse_noise_removal) || lo + step == lo) {
        flat = true;
        return;
    }
    quadratic = -amplitude / (lo * lo);
    // Rounding may leave the mean above the maximum: no steps to reserve.
    const double count = std::max((std::trunc((maximum - lo) / deviation + 0.5) + 1) * 10, 0.0);
    if (!(count < 0x1p63))
        throw std::length_error("gain table");
    breakpoints.reserve(static_cast<std::size_t>(count));
    std::vector<double> values;
    values.reserve(breakpoints.capacity());
    // Far above the mean a float may no longer grow by a step: the table
    // ends there rather than never.
    for (float x = lo; x < maximum + step; x += step) {
        breakpoints.push_back(x);
        values.push_back(amplitude * std::exp(-edge * (x - lo)));
        if (x + step == x)
            break;
    }
    segments.assign(breakpoints.size(), {0.0, 0.0});
    for (std::size_t j = 0; j + 1 < breakpoints.size(); ++j)
        segments[j] = {values[j], (values[j + 1] - values[j]) / step};
    if (!values.empty())
        segments.back().value = values.back();
}

double gain_table::gain(float c) const noexcept
{
    if (flat)
        return 0.0;
    // Below lo, and a contrast that is not a number, which has no segment.
    if (!(c >= lo)) {
        const float d = c - lo;
        return amplitude + quadratic * d * d;
    }
    const std::size_t n = breakpoints.size();
    if (n < 2)
        return n ? segments.back().value : 0.0;
    // The breakpoints lie one step apart from lo: start at the computed
    // segment and settle on the one whose ends hold c.
    std::size_t j = static_cast<std::size_t>(std::min<double>((c - lo) / step, static_cast<double>(n - 1)));
    while (j > 0 && breakpoints[j] > c)
        --j;
    while (j + 1 < n && breakpoints[j + 1] < c)
        ++j;
    if (j + 1 >= n)
        return segments.back().value;
    return segments[j].value + (c - breakpoints[j]) * segments[j].slope;
}

void add_level(const plane_view& view, const plane_view& detail, const plane_view& contrast, const gain_table& table,
               float smoothness) noexcept
{
    const uint32_t rows = std::min(view.rows, detail.rows), columns = std::min(view.columns, detail.columns);
    RowBlocks(rows, columns, [&](uint32_t first, uint32_t last) {
        for (uint32_t r = first; r < last; ++r) {
            float* v = view.row(r);
            const float* a = detail.row(r);
            const float* b = contrast.row(r);
            for (uint32_t c = 0; c < columns; ++c) {
                const float t = a[c] * smoothness;
                const double g = table.gain(b[c] * table.inverse_noise_removal);
                v[c] += static_cast<float>((1.0 + g) * t);
            }
        }
    });
}

template <class T>
bool laplacian_local_contrast<T>::level_image(uint32_t index, const char* name, ko::pixel_buffer& out) const
{
    const level& record = this->levels.at(index);
    const float_plane* plane = nullptr;
    if (name && std::strcmp(name, "Detail") == 0)
        plane = &record.detail;
    else if (name && std::strcmp(name, "Contrast") == 0)
        plane = &record.contrast;
    if (!plane)
        return false;
    const plane_view& v = plane->view;
    out.Allocate(v.columns, v.rows, Ko::Gray32Float);
    for (uint32_t r = 0; r < v.rows; ++r)
        std::memcpy(out.Row(r), v.row(r), sizeof(float) * v.columns);
    return true;
}

template struct laplacian_local_contrast<laplacian_local_contrast_fast>;
template struct laplacian_local_contrast<laplacian_local_contrast_variance>;
template struct laplacian_local_contrast<laplacian_local_contrast_stddev>;

}  // namespace ko::imaging::pyramids
