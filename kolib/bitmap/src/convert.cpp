/*
 * Converts pixel buffers between grey and colour layouts with samples of different kinds.
 * convert_pixels checks the pair of formats, allocates the target, and either copies the bytes or
 * picks a loop through SelectLoop, TargetLoop and LoopFor, which turn the two run-time codes into
 * template arguments. A loop handles a plain run of pixels and keeps no state, so a large image
 * can be cut into blocks that run in parallel. Convert holds the scaling rules between sample
 * kinds, and Luminance those for colour to grey.
 */
#include "kobitmap/convert.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "kobitmap/pixel_format.h"
#include "kobitmap/vector_clones.h"

namespace ko::codec {

namespace {

// The kinds of sample. U8 and U16 span their full range, and F32 and F64 take 0 to 1 as black to
// white. S8 and S16 are shifted up to unsigned unless the target is S32, and S32 holds plain
// numbers that are limited to the target's range but not scaled to it.
enum class Kind { U8, U16, F32, F64, S8, S16, S32 };

template <Kind K>
struct Sample;
template <>
struct Sample<Kind::U8> {
    using type = uint8_t;
};
template <>
struct Sample<Kind::U16> {
    using type = uint16_t;
};
template <>
struct Sample<Kind::F32> {
    using type = float;
};
template <>
struct Sample<Kind::F64> {
    using type = double;
};
template <>
struct Sample<Kind::S8> {
    using type = int8_t;
};
template <>
struct Sample<Kind::S16> {
    using type = int16_t;
};
template <>
struct Sample<Kind::S32> {
    using type = int32_t;
};

template <Kind K>
using SampleT = typename Sample<K>::type;

// x + 0.5 limited to 0 .. max, fraction dropped; NaN gives 0.
template <class Out>
inline Out Nearest(double x, double max) noexcept
{
    x += 0.5;
    // Written as a negated test because comparisons with NaN are false: NaN ends here and does not
    // reach the cast, where it would be undefined.
    if (!(x > 0.0))
        return 0;
    // Tested after the half was added: with max 255, 254.6 becomes 255.1 and gives 255. Infinity
    // and values too large for the target are also caught here, before the cast.
    if (x >= max)
        return static_cast<Out>(max);
    return static_cast<Out>(x);
}

template <class Out>
inline Out Limit(int64_t v, int64_t max) noexcept
{
    return static_cast<Out>(v < 0 ? 0 : (v > max ? max : v));
}

// One sample from the source kind to the target kind.
template <Kind S, Kind T>
inline SampleT<T> Convert(SampleT<S> v) noexcept
{
    using Out = SampleT<T>;
    // Equal kinds pass through untouched, so float samples outside 0 .. 1 are kept.
    if constexpr (S == T) {
        return v;
    } else if constexpr (S == Kind::U8) {
        // 257 is 65535 / 255, so 0 stays 0 and 255 becomes exactly 65535. An S32 target takes the
        // number itself, without scaling.
        if constexpr (T == Kind::U16)
            return static_cast<Out>(v * 257);
        else if constexpr (T == Kind::S32)
            return v;
        else
            return static_cast<Out>(v) / static_cast<Out>(255);
    } else if constexpr (S == Kind::U16) {
        // The division drops the fraction: 65535 gives 255, but 256 gives 0. A U8 sample widened
        // by 257 comes back unchanged.
        if constexpr (T == Kind::U8)
            return static_cast<Out>(v / 257);
        else if constexpr (T == Kind::S32)
            return v;
        else
            return static_cast<Out>(v) / static_cast<Out>(65535);
    } else if constexpr (S == Kind::F32 || S == Kind::F64) {
        // A single-precision source is scaled in single precision, rounded in double.
        if constexpr (T == Kind::U8)
            return Nearest<Out>(static_cast<double>(v * static_cast<SampleT<S>>(255)), 255.0);
        else if constexpr (T == Kind::U16)
            return Nearest<Out>(static_cast<double>(v * static_cast<SampleT<S>>(65535)), 65535.0);
        else if constexpr (T == Kind::S32)
            return Nearest<Out>(static_cast<double>(v * static_cast<SampleT<S>>(65535)), 2147483647.0);
        else
            return static_cast<Out>(v);
    } else if constexpr (S == Kind::S8) {
        // Adding 128 moves -128 .. 127 to 0 .. 255, so the most negative sample becomes black.
        // Only the S32 target keeps the sign.
        if constexpr (T == Kind::U8)
            return static_cast<Out>(v + 128);
        else if constexpr (T == Kind::U16)
            return static_cast<Out>((v + 128) * 257);
        else if constexpr (T == Kind::S32)
            return v;
        else
            return static_cast<Out>(v + 128) / static_cast<Out>(255);
    } else if constexpr (S == Kind::S16) {
        // The same shift with 32768: for a U8 target -32768 gives 0, and 32767 gives 65535 / 257 =
        // 255.
        if constexpr (T == Kind::U8)
            return static_cast<Out>((v + 32768) / 257);
        else if constexpr (T == Kind::U16)
            return static_cast<Out>(v + 32768);
        else if constexpr (T == Kind::S32)
            return v;
        else
            return static_cast<Out>(v + 32768) / static_cast<Out>(65535);
    } else {  // S32
        // Limited, not scaled: 300 gives 255 as U8 and 300 as U16, and negative numbers give 0.
        // Float targets take the number itself and can therefore lie far outside 0 .. 1.
        if constexpr (T == Kind::U8)
            return Limit<Out>(v, 255);
        else if constexpr (T == Kind::U16)
            return Limit<Out>(v, 65535);
        else
            return static_cast<Out>(v);
    }
}

// The opaque alpha written when a target has an alpha channel and its source has none; for float
// kinds that is 1.
template <Kind T>
constexpr SampleT<T> Maximum() noexcept
{
    if constexpr (T == Kind::U8)
        return 255;
    else if constexpr (T == Kind::U16)
        return 65535;
    else if constexpr (T == Kind::S32)
        return 2147483647;
    else
        return 1;
}

// Luminance of one colour pixel for a grey target.
template <Kind S, Kind T>
inline SampleT<T> Luminance(SampleT<S> r, SampleT<S> g, SampleT<S> b) noexcept
{
    using Out = SampleT<T>;
    // The weights add up to 10000, which is divided out again. The largest sum, 65535 * 10000 =
    // 655350000, fits in 32 bits.
    if constexpr (S == Kind::U8 || S == Kind::U16) {
        // Unsigned: the samples are never negative, and unsigned division by
        // a constant vectorises.
        const uint32_t sum = 2126u * r + 7152u * g + 722u * b;
        // Most divisors join the 10000 with the scale between the kinds, such as 255 * 10000 for
        // U8 to float and 257 * 10000 for U16 to U8. U8 to U16 divides first, so that it equals
        // the U8 grey widened by 257: pure red 255 sums to 542130, which gives 54 as U8 and 54 *
        // 257 = 13878 as U16.
        if constexpr (S == Kind::U8) {
            if constexpr (T == Kind::U8 || T == Kind::S32)
                return static_cast<Out>(sum / 10000u);
            else if constexpr (T == Kind::U16)
                return static_cast<Out>(sum / 10000u * 257u);
            else
                return static_cast<Out>(sum) / static_cast<Out>(2550000);
        } else {
            if constexpr (T == Kind::U8)
                return static_cast<Out>(sum / 2570000u);
            else if constexpr (T == Kind::U16 || T == Kind::S32)
                return static_cast<Out>(sum / 10000u);
            else
                return static_cast<Out>(sum) / static_cast<Out>(655350000);
        }
    } else if constexpr (S == Kind::S32) {
        // Taken in 64 bits: a 32-bit sum would wrap for large samples.
        const int64_t y = (2126 * int64_t{r} + 7152 * int64_t{g} + 722 * int64_t{b}) / 10000;
        // The limits apply to the weighted sum, not to the single channels, so a negative channel
        // can offset a positive one. Float targets divide the sum anew in floating point, which
        // keeps the fraction that y has lost.
        if constexpr (T == Kind::U8)
            return Limit<Out>(y, 255);
        else if constexpr (T == Kind::U16)
            return Limit<Out>(y, 65535);
        else if constexpr (T == Kind::S32)
            return static_cast<Out>(y);
        else
            return static_cast<Out>(2126 * int64_t{r} + 7152 * int64_t{g} + 722 * int64_t{b}) /
                   static_cast<Out>(10000);
    } else {
        using P = std::conditional_t<S == Kind::F64 || T == Kind::F64, double, float>;
        // Worked out in double as soon as either side is F64, otherwise in float. S8 and S16 do
        // not get here, because SelectLoop uses them with one channel only.
        const P y = static_cast<P>(0.2126) * static_cast<P>(r) + static_cast<P>(0.7152) * static_cast<P>(g) +
                    static_cast<P>(0.0722) * static_cast<P>(b);
        if constexpr (T == Kind::U8)
            return Nearest<Out>(static_cast<double>(y * static_cast<P>(255)), 255.0);
        else if constexpr (T == Kind::U16)
            return Nearest<Out>(static_cast<double>(y * static_cast<P>(65535)), 65535.0);
        else if constexpr (T == Kind::S32)
            return Nearest<Out>(static_cast<double>(y * static_cast<P>(65535)), 2147483647.0);
        else
            return static_cast<Out>(y);
    }
}

// A colour sample scaled by alpha, rounded to nearest for integer samples.
template <Kind T>
inline SampleT<T> Premultiplied(SampleT<T> colour, SampleT<T> alpha) noexcept
{
    // Adding half the divisor rounds to nearest: colour 200 at alpha 128 gives (25600 + 127) / 255
    // = 100. The uint32_t operand is needed for U16: 65535 * 65535 + 32767 = 4294868992 just fits,
    // whereas two uint16_t factors would be multiplied as int and overflow.
    if constexpr (T == Kind::U8)
        return static_cast<SampleT<T>>((uint32_t{colour} * alpha + 127u) / 255u);
    else if constexpr (T == Kind::U16)
        return static_cast<SampleT<T>>((uint32_t{colour} * alpha + 32767u) / 65535u);
    else
        return colour * alpha;
}

// Channels 1 (grey), 3 or 4; Rf: red is the first sample in memory. PM: the
// colour samples of the target are multiplied by its alpha (a straight
// four-sample source into a premultiplied target).
template <Kind SK, int SC, bool SR, Kind TK, int TC, bool TR, bool PM = false>
KO_VECTOR_CLONES void ConvertLoop(const uint8_t* sourceBytes, uint8_t* targetBytes, std::size_t count) noexcept
{
    const auto* s = reinterpret_cast<const SampleT<SK>*>(sourceBytes);
    auto* t = reinterpret_cast<SampleT<TK>*>(targetBytes);
    // Positions of red and blue within a pixel. Green is at 1 and alpha at 3 in each layout, so
    // only these two depend on the order.
    constexpr int sr = SR ? 0 : 2, sb = SR ? 2 : 0;
    constexpr int tr = TR ? 0 : 2, tb = TR ? 2 : 0;
    for (std::size_t i = 0; i < count; ++i, s += SC, t += TC) {
        if constexpr (SC == 1) {
            const SampleT<TK> v = Convert<SK, TK>(s[0]);
            t[0] = v;
            if constexpr (TC >= 3) {
                t[1] = v;
                t[2] = v;
            }
            if constexpr (TC == 4)
                t[3] = Maximum<TK>();
        } else if constexpr (TC == 1) {
            t[0] = Luminance<SK, TK>(s[sr], s[1], s[sb]);
        } else {
            t[tr] = Convert<SK, TK>(s[sr]);
            t[1] = Convert<SK, TK>(s[1]);
            t[tb] = Convert<SK, TK>(s[sb]);
            if constexpr (TC == 4) {
                if constexpr (SC == 4)
                    t[3] = Convert<SK, TK>(s[3]);
                else
                    t[3] = Maximum<TK>();
                // Alpha must already be in t[3], converted to the target's kind, as it is the
                // factor for all three colours. Multiplying after the conversion means that the
                // rounding happens in the target's precision.
                if constexpr (PM && SC == 4) {
                    t[0] = Premultiplied<TK>(t[0], t[3]);
                    t[1] = Premultiplied<TK>(t[1], t[3]);
                    t[2] = Premultiplied<TK>(t[2], t[3]);
                }
            }
        }
    }
}

// Sample by sample: grey to grey, and colour to colour in the same order
// without premultiplying, convert every sample alone, whatever the channels.
template <Kind SK, Kind TK>
KO_VECTOR_CLONES void SampleLoop(const uint8_t* sourceBytes, uint8_t* targetBytes, std::size_t count) noexcept
{
    const auto* s = reinterpret_cast<const SampleT<SK>*>(sourceBytes);
    auto* t = reinterpret_cast<SampleT<TK>*>(targetBytes);
    for (std::size_t i = 0; i < count; ++i)
        t[i] = Convert<SK, TK>(s[i]);
}

// Gives SampleLoop the meaning of count that a Loop has: callers count pixels and SampleLoop
// counts samples, so 100 pixels of 3 channels become 300.
template <Kind SK, Kind TK, int C>
void PixelSamplesLoop(const uint8_t* sourceBytes, uint8_t* targetBytes, std::size_t count) noexcept
{
    SampleLoop<SK, TK>(sourceBytes, targetBytes, count * C);
}

using Loop = void (*)(const uint8_t*, uint8_t*, std::size_t) noexcept;

// The loop for one pair of layouts. Pairs that do the same work share one
// loop, so that 232 loops are built (each twice, see vector_clones.h) rather
// than 329: red and blue order matter only as a swap between source and
// target (a grey source fills the three colour samples alike, a grey target
// weighs the source's own order, RGB to RGB is the same copy as BGR to BGR),
// and where no sample moves, the channels do not matter either.
template <Kind SK, int SC, bool SR, Kind TK, int TC, bool TR, bool PM = false>
constexpr Loop LoopFor() noexcept
{
    // Only the order of one side relative to the other matters: RGB to BGR and BGR to RGB both run
    // as a source with SR false and a target with TR true.
    constexpr bool swap = SC > 1 && TC > 1 && SR != TR;
    // Premultiplying rules out the sample loop, because a colour sample then depends on its
    // pixel's alpha. The one-channel target further down keeps SR, since the luminance weights
    // have to meet the right samples.
    if constexpr (SC == TC && !swap && !PM)
        return PixelSamplesLoop<SK, TK, SC>;
    else if constexpr (SC == 1)
        return ConvertLoop<SK, 1, false, TK, TC, false, PM>;
    else if constexpr (TC == 1)
        return ConvertLoop<SK, SC, SR, TK, 1, false, PM>;
    else
        return ConvertLoop<SK, SC, false, TK, TC, swap, PM>;
}

// SP: the source is premultiplied already, so a premultiplied target takes
// its colour samples as they are.
template <Kind SK, int SC, bool SR, bool SP = false>
Loop TargetLoop(uint32_t target) noexcept
{
    // Multiplying is due only for a source alpha that has not been applied yet. Sources with one
    // or three channels get full alpha, by which multiplying would change nothing.
    constexpr bool PM = !SP && SC == 4;
    switch (target) {
    case Ko::Gray8: return LoopFor<SK, SC, SR, Kind::U8, 1, false>();
    case Ko::Gray16: return LoopFor<SK, SC, SR, Kind::U16, 1, false>();
    case Ko::Gray32Float: return LoopFor<SK, SC, SR, Kind::F32, 1, false>();
    case Ko::Gray64Float: return LoopFor<SK, SC, SR, Kind::F64, 1, false>();
    case Ko::GrayInt32: return LoopFor<SK, SC, SR, Kind::S32, 1, false>();
    case Ko::Bgr24: return LoopFor<SK, SC, SR, Kind::U8, 3, false>();
    case Ko::Bgr48: return LoopFor<SK, SC, SR, Kind::U16, 3, false>();
    case Ko::Rgb24: return LoopFor<SK, SC, SR, Kind::U8, 3, true>();
    case Ko::Rgb48: return LoopFor<SK, SC, SR, Kind::U16, 3, true>();
    case Ko::Rgb96Float: return LoopFor<SK, SC, SR, Kind::F32, 3, true>();
    case Ko::Rgb192Float: return LoopFor<SK, SC, SR, Kind::F64, 3, true>();
    case Ko::Bgra32: return LoopFor<SK, SC, SR, Kind::U8, 4, false>();
    case Ko::Bgra64: return LoopFor<SK, SC, SR, Kind::U16, 4, false>();
    case Ko::Rgba32: return LoopFor<SK, SC, SR, Kind::U8, 4, true>();
    case Ko::Rgba64: return LoopFor<SK, SC, SR, Kind::U16, 4, true>();
    case Ko::Rgba128Float: return LoopFor<SK, SC, SR, Kind::F32, 4, true>();
    case Ko::Pbgra32: return LoopFor<SK, SC, SR, Kind::U8, 4, false, PM>();
    case Ko::Pbgra64: return LoopFor<SK, SC, SR, Kind::U16, 4, false, PM>();
    case Ko::Prgba32: return LoopFor<SK, SC, SR, Kind::U8, 4, true, PM>();
    case Ko::Prgba64: return LoopFor<SK, SC, SR, Kind::U16, 4, true, PM>();
    case Ko::Prgba128Float: return LoopFor<SK, SC, SR, Kind::F32, 4, true, PM>();
    default: return nullptr;
    }
}

// Fixes the template arguments of the source, and TargetLoop then fixes those of the target; null
// means that there is no such pair. The two lists differ: GrayInt8, GrayInt16 and RgbInt96 appear
// as sources only, Pbgra64, Prgba64 and Prgba128Float as targets only.
Loop SelectLoop(uint32_t source, uint32_t target) noexcept
{
    switch (source) {
    case Ko::Gray8: return TargetLoop<Kind::U8, 1, false>(target);
    case Ko::Gray16: return TargetLoop<Kind::U16, 1, false>(target);
    case Ko::Gray32Float: return TargetLoop<Kind::F32, 1, false>(target);
    case Ko::Gray64Float: return TargetLoop<Kind::F64, 1, false>(target);
    case Ko::GrayInt8: return TargetLoop<Kind::S8, 1, false>(target);
    case Ko::GrayInt16: return TargetLoop<Kind::S16, 1, false>(target);
    case Ko::GrayInt32: return TargetLoop<Kind::S32, 1, false>(target);
    case Ko::Bgr24: return TargetLoop<Kind::U8, 3, false>(target);
    case Ko::Bgr48: return TargetLoop<Kind::U16, 3, false>(target);
    case Ko::Bgra32: return TargetLoop<Kind::U8, 4, false>(target);
    case Ko::Pbgra32: return TargetLoop<Kind::U8, 4, false, true>(target);
    case Ko::Bgra64: return TargetLoop<Kind::U16, 4, false>(target);
    case Ko::Rgb24: return TargetLoop<Kind::U8, 3, true>(target);
    case Ko::Rgb48: return TargetLoop<Kind::U16, 3, true>(target);
    case Ko::Rgb96Float: return TargetLoop<Kind::F32, 3, true>(target);
    case Ko::Rgb192Float: return TargetLoop<Kind::F64, 3, true>(target);
    case Ko::RgbInt96: return TargetLoop<Kind::S32, 3, true>(target);
    case Ko::Rgba32: return TargetLoop<Kind::U8, 4, true>(target);
    case Ko::Prgba32: return TargetLoop<Kind::U8, 4, true, true>(target);
    case Ko::Rgba64: return TargetLoop<Kind::U16, 4, true>(target);
    case Ko::Rgba128Float: return TargetLoop<Kind::F32, 4, true>(target);
    default: return nullptr;
    }
}

}  // namespace

// A premultiplied target keeps its own code: its samples are premultiplied
// (a drawing surface that takes them as such would otherwise brighten every
// translucent pixel).
uint32_t converted_format(uint32_t target) noexcept
{
    // Gray8 serves as a probe: as a source it has a loop for each code TargetLoop lists, so null
    // means that the code is no target at all. A format added to TargetLoop is thereby accepted
    // here too.
    return SelectLoop(Ko::Gray8, target) ? target : 0;
}

bool can_convert(uint32_t source, uint32_t target) noexcept
{
    const uint32_t result = converted_format(target);
    if (!result)
        return false;
    // Comes before the lookup of a loop, because a format such as Pbgra64 has no case as a source
    // and can still be copied to itself.
    if (source == result)
        return true;
    // Narrow grey has at most one target, chosen by the low byte of its code: below 8 it is Gray8,
    // above 8 it is Gray16. A code with low byte 12 can therefore go to Gray16 and is refused for
    // Gray8 or a colour format.
    if (pixel_format::IsNarrowGrey(source))
        return (result == Ko::Gray8 && (source & 0xFF) < 8) || (result == Ko::Gray16 && (source & 0xFF) > 8);
    return SelectLoop(source, result) != nullptr;
}

pixel_buffer convert_pixels(uint32_t targetFormat, const pixel_buffer& source)
{
    const uint32_t result = converted_format(targetFormat);
    if (!result || !can_convert(source.format, targetFormat))
        throw std::runtime_error("Invalid format");
    pixel_buffer target;
    target.AllocateWithDpi(source.width, source.height, result, source.dpiX, source.dpiY);
    const std::size_t count = std::size_t{source.width} * source.height;
    const uint32_t sourceBpp = source.BytesPerPixel();
    // The loops step through width * height pixels without row padding, so the source's length has
    // to match: 10 x 10 pixels of 3 bytes are 300 bytes, and 300 / 3 = 100. The test of sourceBpp
    // avoids a division by zero. A source without pixels is refused even when its size is zero.
    if (!source.pixels || (sourceBpp && source.GetByteLength() / sourceBpp != count))
        throw std::runtime_error("Size mismatch");
    // Narrow grey keeps its stored values: the samples are copied as they are.
    if (source.format == result || pixel_format::IsNarrowGrey(source.format)) {
        // The length is the target's, so this relies on a narrow source taking as many bytes per
        // pixel as its target.
        if (count)
            std::memcpy(target.pixels, source.pixels, target.GetByteLength());
        return target;
    }
    // Not null here: can_convert has accepted the pair, and the two cases it accepts without a
    // loop have returned above.
    const Loop loop = SelectLoop(source.format, result);
    // Every pixel converts alone: large images go in blocks on the thread pool.
    constexpr std::size_t kBlock = 1 << 16;
    // Below 262144 pixels the work stays on the calling thread: 500 x 500 is 250000 and runs here,
    // while 512 x 512 is exactly 262144 and is split.
    if (count < 4 * kBlock) {
        loop(source.pixels, target.pixels, count);
        return target;
    }
    const uint32_t targetBpp = target.BytesPerPixel();
    // Both offsets come from the same pixel index, each with its own pixel size, so blocks write
    // separate parts of the target and need no lock. parallel_for returns after the last block,
    // which keeps the locals captured by reference alive long enough.
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count, kBlock), [&](const tbb::blocked_range<std::size_t>& r) {
        loop(source.pixels + r.begin() * sourceBpp, target.pixels + r.begin() * targetBpp, r.size());
    });
    return target;
}

}  // namespace ko::codec
