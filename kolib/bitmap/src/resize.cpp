/*
 * Scales images by averaging square blocks of pixels or by bilinear interpolation. For a strong
 * reduction, resize_pixels first halves the image as often as it can without falling below the
 * target size, which reduce_pixels does in one averaging pass, and then lets Bilinear cover the
 * rest; otherwise it interpolates directly. Both ways go through Dispatch, which picks sample type
 * and channel count from the format, and Run, which picks the kernel. The source is not changed,
 * and the result keeps its format and resolution.
 */
#include "kobitmap/resize.h"

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "kobitmap/vector_clones.h"

namespace ko::codec {

namespace {

// Floating-point samples pass without rounding or limits. Integer samples are rounded half up and
// held within their range: 2.5 gives 3, and 300 gives 255 in a byte.
template <class T>
inline T Store(double v) noexcept
{
    if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(v);
    } else {
        constexpr double max = std::is_same_v<T, uint8_t> ? 255.0 : 65535.0;
        v += 0.5;
        // Written as a negation so that NaN also ends as 0 instead of reaching the integer cast,
        // which is undefined for it.
        if (!(v > 0.0))
            return 0;
        if (v >= max)
            return static_cast<T>(max);
        return static_cast<T>(v);
    }
}

// Integer samples add up exactly in whole numbers (32 bits hold 256 x 256
// 16-bit samples), and so give the same sums as double precision would.
template <class T, int C, class Sum>
KO_VECTOR_CLONES void BoxKernel(const pixel_buffer& source, pixel_buffer& target,
                                                                 uint32_t shift)
{
    const uint32_t block = 1u << shift;
    const double scale = 1.0 / (static_cast<double>(block) * block);
    const std::size_t sourceRow = std::size_t{source.width} * C;
    // One row of sums gathers all the source rows of a block row, so the source is read in memory
    // order.
    std::vector<Sum> sums(std::size_t{target.width} * C);
    for (uint32_t y = 0; y < target.height; ++y) {
        std::fill(sums.begin(), sums.end(), Sum{0});
        for (uint32_t r = 0; r < block; ++r) {
            // The step is the full source row, so columns to the right of the last whole block are
            // passed over.
            const T* row = reinterpret_cast<const T*>(source.pixels) + (std::size_t{y} * block + r) * sourceRow;
            Sum* s = sums.data();
            for (uint32_t x = 0; x < target.width; ++x, s += C) {
                const T* p = row + std::size_t{x} * block * C;
                for (uint32_t k = 0; k < block; ++k, p += C)
                    for (int c = 0; c < C; ++c)
                        s[c] += p[c];
            }
        }
        T* out = reinterpret_cast<T*>(target.Row(y));
        for (std::size_t i = 0; i < sums.size(); ++i)
            out[i] = Store<T>(static_cast<double>(sums[i]) * scale);
    }
}

template <class T, int C>
KO_VECTOR_CLONES void BilinearKernel(const pixel_buffer& source, pixel_buffer& target)
{
    const uint32_t W = source.width, H = source.height, w = target.width, h = target.height;
    // With an empty source, W - 1 or H - 1 would wrap round and the neighbour lookup would point
    // outside the pixels.
    if (W == 0 || H == 0) {
        // Nothing to interpolate from: an empty source gives zero samples.
        if (target.GetByteLength())
            std::memset(target.pixels, 0, target.GetByteLength());
        return;
    }
    const T* base = reinterpret_cast<const T*>(source.pixels);
    const std::size_t stride = std::size_t{W} * C;
    // The right and lower neighbours of the last column and row repeat the edge.
    auto at = [&](uint32_t x, uint32_t y) {
        if (x >= W)
            x = W - 1;
        if (y >= H)
            y = H - 1;
        return base + y * stride + std::size_t{x} * C;
    };
    T* out = reinterpret_cast<T*>(target.pixels);
    double v = 0.0;
    // These are the neighbours for position 0, 0, matching heldX and heldY, so the first pixel
    // needs no lookup.
    const T *tl = at(0, 0), *tr = at(1, 0), *bl = at(0, 1), *br = at(1, 1);
    int64_t heldX = 0, heldY = 0;
    for (uint32_t y = 0; y < h; ++y, v += 1.0 / h) {
        const double fy = (H - 1) * v;
        const int64_t y0 = static_cast<int64_t>(std::floor(fy));
        const double dy = fy - static_cast<double>(y0);
        double u = 0.0;
        for (uint32_t x = 0; x < w; ++x, u += 1.0 / w, out += C) {
            // Positions start on the first source column and advance by (W - 1) / w: for W = 5 and
            // w = 4 they are 0, 1, 2 and 3.
            const double fx = (W - 1) * u;
            const int64_t x0 = static_cast<int64_t>(std::floor(fx));
            const double dx = fx - static_cast<double>(x0);
            // When enlarging, several output pixels fall between the same four source pixels, so
            // the pointers are looked up again only when the whole-number position changes.
            if (x0 != heldX || y0 != heldY) {
                const auto cx = static_cast<uint32_t>(x0), cy = static_cast<uint32_t>(y0);
                tl = at(cx, cy);
                tr = at(cx + 1, cy);
                bl = at(cx, cy + 1);
                br = at(cx + 1, cy + 1);
                heldX = x0;
                heldY = y0;
            }
            for (int c = 0; c < C; ++c) {
                // The upper and lower pairs are blended by dx first, then the two results by dy:
                // with dx = 0.25, 100 on the left and 200 on the right give 125.
                const double value = (tr[c] * dx + tl[c] * (1 - dx)) * (1 - dy) + (br[c] * dx + bl[c] * (1 - dx)) * dy;
                out[c] = Store<T>(value);
            }
        }
    }
}

enum class Kernel { Box, Bilinear };

template <class T, int C>
void Run(Kernel kernel, const pixel_buffer& source, pixel_buffer& target, uint32_t shift)
{
    if (kernel == Kernel::Box) {
        // At shift 8 a block has 65536 samples, and 65536 x 65535 = 4294901760 still fits 32 bits.
        // Larger shifts need the 64-bit sum, and floating-point samples are added up in double.
        if constexpr (std::is_floating_point_v<T>)
            BoxKernel<T, C, double>(source, target, shift);
        else if (shift <= 8)
            BoxKernel<T, C, uint32_t>(source, target, shift);
        else
            BoxKernel<T, C, uint64_t>(source, target, shift);
    }
    else
        BilinearKernel<T, C>(source, target);
}

void Dispatch(Kernel kernel, const pixel_buffer& source, pixel_buffer& target, uint32_t shift)
{
    // Channel order does not matter to the kernels, so the red-first and blue-first variants share
    // one instance.
    switch (source.format) {
    case Ko::Gray8: return Run<uint8_t, 1>(kernel, source, target, shift);
    case Ko::Gray16: return Run<uint16_t, 1>(kernel, source, target, shift);
    case Ko::Gray32Float: return Run<float, 1>(kernel, source, target, shift);
    case Ko::Gray64Float: return Run<double, 1>(kernel, source, target, shift);
    case Ko::Bgr24:
    case Ko::Rgb24: return Run<uint8_t, 3>(kernel, source, target, shift);
    case Ko::Bgr48:
    case Ko::Rgb48: return Run<uint16_t, 3>(kernel, source, target, shift);
    case Ko::Rgb96Float: return Run<float, 3>(kernel, source, target, shift);
    case Ko::Rgb192Float: return Run<double, 3>(kernel, source, target, shift);
    case Ko::Bgra32:
    case Ko::Rgba32: return Run<uint8_t, 4>(kernel, source, target, shift);
    case Ko::Bgra64:
    case Ko::Rgba64: return Run<uint16_t, 4>(kernel, source, target, shift);
    case Ko::Rgba128Float: return Run<float, 4>(kernel, source, target, shift);
    default: throw std::runtime_error("Not implemented");
    }
}

// This list must name the same formats as Dispatch. It is asked before the target is allocated, so
// an unsupported format fails without that work.
bool HasKernel(uint32_t format) noexcept
{
    switch (format) {
    case Ko::Gray8:
    case Ko::Gray16:
    case Ko::Gray32Float:
    case Ko::Gray64Float:
    case Ko::Bgr24:
    case Ko::Rgb24:
    case Ko::Bgr48:
    case Ko::Rgb48:
    case Ko::Rgb96Float:
    case Ko::Rgb192Float:
    case Ko::Bgra32:
    case Ko::Rgba32:
    case Ko::Bgra64:
    case Ko::Rgba64:
    case Ko::Rgba128Float: return true;
    default: return false;
    }
}

pixel_buffer Bilinear(const pixel_buffer& source, uint32_t width, uint32_t height)
{
    if (!HasKernel(source.format))
        throw std::runtime_error("Not implemented");
    pixel_buffer target;
    target.AllocateWithDpi(width, height, source.format, source.dpiX, source.dpiY);
    Dispatch(Kernel::Bilinear, source, target, 0);
    return target;
}

}  // namespace

pixel_buffer reduce_pixels(const pixel_buffer& source, uint32_t shift)
{
    if (!HasKernel(source.format))
        throw std::runtime_error("Not implemented");
    // Shifting a 32-bit value by 32 or more is undefined, both here and in BoxKernel.
    if (shift >= 32)
        throw std::invalid_argument("Invalid argument");
    pixel_buffer target;
    // Sizes are rounded down: 10 columns at shift 2 give 2, and the last two columns do not enter
    // the result. A side shorter than one block gives 0.
    target.AllocateWithDpi(source.width >> shift, source.height >> shift, source.format, source.dpiX, source.dpiY);
    Dispatch(Kernel::Box, source, target, shift);
    return target;
}

pixel_buffer resize_pixels(const pixel_buffer& source, uint32_t w, uint32_t h)
{
    // The halving search below has no end for a size of 0.
    if (w == 0 || h == 0)
        throw std::invalid_argument("Invalid size");
    if (!HasKernel(source.format))
        throw std::runtime_error("Not implemented");
    const uint32_t W = source.width, H = source.height;
    // Averaging needs at least one halving that keeps both sides large enough; all other sizes,
    // enlargements included, are interpolated from the full source.
    if (w > W / 2 || h >= H / 2)
        return Bilinear(source, w, h);
    uint32_t k = 0;
    uint32_t halvedW = W, halvedH = H;
    // For 1000 x 800 down to 200 x 150, the first pass gives 500 x 400 and the second 250 x 200.
    // It stops there because another halving would make the width 125, so k is 2 and Bilinear goes
    // from 250 x 200 to 200 x 150.
    while (true) {
        halvedH /= 2;
        if (halvedH < h)
            break;
        halvedW /= 2;
        ++k;
        if (halvedW / 2 < w)
            break;
    }
    pixel_buffer reduced = reduce_pixels(source, k);
    // An exact hit is returned as it is, since another interpolation pass would only blur it.
    if (reduced.width == w && reduced.height == h)
        return reduced;
    return Bilinear(reduced, w, h);
}

}  // namespace ko::codec
