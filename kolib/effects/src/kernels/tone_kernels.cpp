#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

// glibc's vector maths on x86-64, as g++ builds it (clang, the fuzz build,
// takes the scalar power).
#if defined(__x86_64__) && defined(__GLIBC__) && defined(__GNUC__) && !defined(__clang__)
#define KO_VECTOR_POWER 1
#include <immintrin.h>
#else
#define KO_VECTOR_POWER 0
#endif

#include "koeffects/kernels.h"

namespace ko::imaging {

namespace {

template <class V, class F>
void each(const V& view, F f) noexcept
{
    for (uint32_t r = 0; r < view.rows; ++r) {
        float* p = view.row(r);
        for (uint32_t c = 0; c < view.columns; ++c)
            f(p[std::size_t{V::step} * c]);
    }
}

}  // namespace

template <class V>
void clamp(const V& view, float lo, float hi) noexcept
{
    each(view, [=](float& v) { v = v > hi ? hi : (v < lo ? lo : v); });
}

template <class V>
void scale_offset(const V& view, float a, float b) noexcept
{
    if (a == 1.0f) {
        if (b != 0.0f)
            each(view, [=](float& v) { v += b; });
    } else if (b == 0.0f) {
        multiply(view, a);
    } else {
        each(view, [=](float& v) { v = a * v + b; });
    }
}

template <class V>
void normalize_range(const V& view, float lo, float hi) noexcept
{
    normalize_to(view, lo, hi);
}

void standardize(const plane_view& view, float targetMean, float targetDeviation) noexcept
{
    const auto [deviation, mean] = mean_stddev(view);
    const float d = static_cast<float>(deviation), m = static_cast<float>(mean);
    // A constant plane has no spread to scale: it becomes the target mean.
    // Its computed deviation is rounding left over from the mean, not
    // always 0; a spread below the float spacing at the mean is that.
    const float magnitude = std::fabs(m);
    const double resolution = static_cast<double>(std::nextafter(magnitude, INFINITY) - magnitude);
    if (deviation < resolution) {
        fill(view, targetMean);
        return;
    }
    const float factor = targetDeviation / d;
    each(view, [=](float& v) { v = factor * (v - m) + targetMean; });
}

template <class V>
void window(const V& view, float c, float w, float lo, float hi) noexcept
{
    const float diff = hi - lo;
    if (w <= 1.0f) {
        // The step the linear function becomes for a width of 1.
        const float edge = c - 0.5f;
        each(view, [=](float& v) { v = v <= edge ? lo : hi; });
        return;
    }
    each(view, [=](float& v) {
        const float y = diff * 0.5f + lo + (v - (c - 0.5f)) / (w - 1.0f) * diff;
        v = y > hi ? hi : (y < lo ? lo : y);
    });
}

template <class V>
void brightness_contrast(const V& view, float b, float k) noexcept
{
    each(view, [=](float& v) {
        const float y = (v - 0.5f) * k + b;
        v = y > 1.0f ? 1.0f : (y < 0.0f ? 0.0f : y);
    });
}

namespace {

// Raises samples [0, n) of the run (step apart), each divided by max, to
// the power e in double and rounds back to float. An exponent of 1 or 2 is
// exact in double, so those need no power at all; any other goes four at a
// time through glibc's vector power where the processor has AVX2. Its
// double result is within a few units of the last place of the scalar
// one, far below float resolution, so the float is the same but for a
// sample whose exact power lies within that distance of a rounding
// boundary, and then it is one float step away.
void RaiseRun(float* p, std::size_t step, uint32_t n, float max, double e) noexcept;

}  // namespace

template <class V>
void gamma(const V& view, float g)
{
    if (g < 0.0f)
        throw std::invalid_argument("Invalid value");
    // Each row's maximum on the pool, merged in row order.
    std::vector<float> rowMaxima(view.rows, -INFINITY);
    parallel_rows(view.rows, view.columns, [&](uint32_t first, uint32_t last) {
        for (uint32_t r = first; r < last; ++r) {
            float rowMax = -INFINITY;
            for (uint32_t c = 0; c < view.columns; ++c)
                rowMax = view.at(r, c) > rowMax ? view.at(r, c) : rowMax;
            rowMaxima[r] = rowMax;
        }
    });
    float max = -INFINITY;
    for (const float rowMax : rowMaxima)
        if (rowMax > max)
            max = rowMax;
    // Nothing positive to normalise by: the plane stays as it is.
    if (!(max > 0.0f))
        return;
    const float e = 1.0f / g;
    // The power in double is far the dearest step of any tone kernel, so
    // its rows run on the pool; each sample is raised on its own, so the
    // values do not depend on how the rows are shared out.
    constexpr uint32_t kRowsPerTask = 16;
    parallel_for_each((view.rows + kRowsPerTask - 1) / kRowsPerTask, [&](uint32_t task) {
        const uint32_t r0 = task * kRowsPerTask, r1 = std::min(view.rows, r0 + kRowsPerTask);
        for (uint32_t r = r0; r < r1; ++r)
            RaiseRun(view.row(r), V::step, view.columns, max, static_cast<double>(e));
    });
}

namespace {

void RaiseScalar(float* p, std::size_t step, uint32_t n, float max, double e) noexcept
{
    for (uint32_t c = 0; c < n; ++c) {
        float& v = p[step * c];
        v = static_cast<float>(std::pow(static_cast<double>(v / max), e));
    }
}

#if KO_VECTOR_POWER
#pragma GCC push_options
#pragma GCC target("avx2")
// The attribute as well as the pragma: clang keeps no pragma target and
// refuses a call that passes AVX vectors to a function declared without it.
extern "C" __attribute__((target("avx2"))) __m256d _ZGVdN4vv_pow(__m256d x, __m256d y);  // libmvec

__attribute__((target("avx2"))) void RaiseVector(float* p, std::size_t step, uint32_t n, float max,
                                                  double e) noexcept
{
    const __m256d exponent = _mm256_set1_pd(e);
    uint32_t c = 0;
    for (; c + 4 <= n; c += 4) {
        float* q = p + step * c;
        // The quotient in float first, as the scalar form takes it.
        const __m128 samples = step == 1 ? _mm_loadu_ps(q) : _mm_setr_ps(q[0], q[step], q[2 * step], q[3 * step]);
        const __m128 quotient = _mm_div_ps(samples, _mm_set1_ps(max));
        if (step == 1) {
            _mm_storeu_ps(q, _mm256_cvtpd_ps(_ZGVdN4vv_pow(_mm256_cvtps_pd(quotient), exponent)));
            continue;
        }
        alignas(16) float out[4];
        _mm_store_ps(out, _mm256_cvtpd_ps(_ZGVdN4vv_pow(_mm256_cvtps_pd(quotient), exponent)));
        for (std::size_t k = 0; k < 4; ++k)
            q[k * step] = out[k];
    }
    RaiseScalar(p + step * c, step, n - c, max, e);
}
#pragma GCC pop_options

const bool g_vectorPower = __builtin_cpu_supports("avx2");
#endif

void RaiseRun(float* p, std::size_t step, uint32_t n, float max, double e) noexcept
{
    if (e == 1.0) {
        for (uint32_t c = 0; c < n; ++c)
            p[step * c] = p[step * c] / max;
    } else if (e == 2.0) {
        for (uint32_t c = 0; c < n; ++c) {
            const double q = static_cast<double>(p[step * c] / max);
            p[step * c] = static_cast<float>(q * q);
        }
    } else {
#if KO_VECTOR_POWER
        if (g_vectorPower) {
            RaiseVector(p, step, n, max, e);
            return;
        }
#endif
        RaiseScalar(p, step, n, max, e);
    }
}

}  // namespace

template <class V>
void adaptive_normalize(const V& view, float low, float high)
{
    normalize_to(view, 0.0f, 1.0f);
    const auto n = static_cast<uint32_t>(std::sqrt(static_cast<double>(view.rows) * view.columns));
    if (n == 0)
        return;
    std::vector<uint32_t> bins(n, 0);
    count_histogram_of(view, bins.data(), n, 0.0f, 1.0f);
    float s = 0.0f;
    for (uint32_t k = 1; k + 1 < n; ++k)
        s += static_cast<float>(bins[k]);
    float lowEnd = 0.0f, running = 0.0f;
    for (uint32_t k = 1; k < n; ++k) {
        running += static_cast<float>(bins[k]);
        if (!(s * low > running))
            break;
        lowEnd += 1.0f / static_cast<float>(n);
    }
    float highEnd = 1.0f;
    running = 0.0f;
    for (uint32_t k = n - 1; k >= 1; --k) {
        running += static_cast<float>(bins[k]);
        if (!(s * high > running))
            break;
        highEnd -= 1.0f / static_cast<float>(n);
    }
    if (lowEnd < highEnd) {
        const float span = highEnd - lowEnd;
        each(view, [=](float& v) { v = v < lowEnd ? 0.0f : (v > highEnd ? 1.0f : (v - lowEnd) / span); });
    }
}

template <class V>
void wavelet_shrink(const V& view, float t)
{
    const uint32_t hr = view.rows / 2, hc = view.columns / 2;
    const V quadrants[3] = {view.part(0, hc, hr, hc), view.part(hr, 0, hr, hc), view.part(hr, hc, hr, hc)};
    run_on_channels([&](int q) {
        each(quadrants[q], [=](float& v) {
            if (t > std::fabs(v))
                v = 0.0f;
            else
                v = v > 0.0f ? v - t : v + t;
        });
    });
}

#define KO_TONE_FORMS(V)                                                         \
    template void clamp<V>(const V&, float, float) noexcept;                     \
    template void scale_offset<V>(const V&, float, float) noexcept;              \
    template void normalize_range<V>(const V&, float, float) noexcept;           \
    template void window<V>(const V&, float, float, float, float) noexcept;      \
    template void brightness_contrast<V>(const V&, float, float) noexcept;       \
    template void gamma<V>(const V&, float);                                     \
    template void adaptive_normalize<V>(const V&, float, float);                 \
    template void wavelet_shrink<V>(const V&, float);
KO_TONE_FORMS(plane_view)
KO_TONE_FORMS(channel_view)
#undef KO_TONE_FORMS

}  // namespace ko::imaging
