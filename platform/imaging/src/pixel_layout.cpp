/*
 * Translates rows of pixels between stored formats and straight RGBA floats. FindLayout turns a
 * format GUID into a table entry, and UnpackRow and PackRow choose their arithmetic from that
 * entry's layout, bit depth and sample kind. One format becomes another by unpacking a row and
 * packing the result, so no code is needed for each pair of formats. Neither function checks
 * buffer sizes: the caller provides RowBytes bytes for the row and width entries of Rgba.
 */
#include "pixel_layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "com_object.h"

namespace qm::platform::imaging {

namespace {

// For formats made of separate samples, the bit count must equal channels times sample size,
// because RowBytes measures rows with the first and the pixel step comes from the second: 48 bits
// is 3 channels of 16. Packed grey, indexed, alpha-only and 555/565 entries are decoded without
// consulting the sample kind. A format without an entry is refused through FindLayout.
const PixelLayout kLayouts[] = {
    {GUID_WICPixelFormat1bppIndexed, 1, Layout::Indexed, SampleKind::U8},
    {GUID_WICPixelFormat2bppIndexed, 2, Layout::Indexed, SampleKind::U8},
    {GUID_WICPixelFormat4bppIndexed, 4, Layout::Indexed, SampleKind::U8},
    {GUID_WICPixelFormat8bppIndexed, 8, Layout::Indexed, SampleKind::U8},
    {GUID_WICPixelFormatBlackWhite, 1, Layout::Gray, SampleKind::U8},
    {GUID_WICPixelFormat2bppGray, 2, Layout::Gray, SampleKind::U8},
    {GUID_WICPixelFormat4bppGray, 4, Layout::Gray, SampleKind::U8},
    {GUID_WICPixelFormat8bppGray, 8, Layout::Gray, SampleKind::U8},
    {GUID_WICPixelFormat16bppGray, 16, Layout::Gray, SampleKind::U16},
    {GUID_WICPixelFormat32bppGrayFloat, 32, Layout::Gray, SampleKind::F32},
    {GUID_WICPixelFormat8bppAlpha, 8, Layout::Alpha, SampleKind::U8},
    {GUID_WICPixelFormat16bppBGR555, 16, Layout::Bgr555, SampleKind::U8},
    {GUID_WICPixelFormat16bppBGR565, 16, Layout::Bgr565, SampleKind::U8},
    {GUID_WICPixelFormat16bppBGRA5551, 16, Layout::Bgra5551, SampleKind::U8},
    {GUID_WICPixelFormat24bppBGR, 24, Layout::Bgr, SampleKind::U8},
    {GUID_WICPixelFormat24bppRGB, 24, Layout::Rgb, SampleKind::U8},
    {GUID_WICPixelFormat32bppBGR, 32, Layout::Bgrx, SampleKind::U8},
    {GUID_WICPixelFormat32bppRGB, 32, Layout::Rgbx, SampleKind::U8},
    {GUID_WICPixelFormat32bppBGRA, 32, Layout::Bgra, SampleKind::U8},
    {GUID_WICPixelFormat32bppRGBA, 32, Layout::Rgba, SampleKind::U8},
    {GUID_WICPixelFormat32bppPBGRA, 32, Layout::Pbgra, SampleKind::U8},
    {GUID_WICPixelFormat32bppPRGBA, 32, Layout::Prgba, SampleKind::U8},
    {GUID_WICPixelFormat32bppCMYK, 32, Layout::Cmyk, SampleKind::U8},
    {GUID_WICPixelFormat48bppRGB, 48, Layout::Rgb, SampleKind::U16},
    {GUID_WICPixelFormat48bppBGR, 48, Layout::Bgr, SampleKind::U16},
    {GUID_WICPixelFormat64bppRGB, 64, Layout::Rgbx, SampleKind::U16},
    {GUID_WICPixelFormat64bppRGBA, 64, Layout::Rgba, SampleKind::U16},
    {GUID_WICPixelFormat64bppBGRA, 64, Layout::Bgra, SampleKind::U16},
    {GUID_WICPixelFormat64bppPRGBA, 64, Layout::Prgba, SampleKind::U16},
    {GUID_WICPixelFormat64bppPBGRA, 64, Layout::Pbgra, SampleKind::U16},
    {GUID_WICPixelFormat64bppCMYK, 64, Layout::Cmyk, SampleKind::U16},
    {GUID_WICPixelFormat96bppRGBFloat, 96, Layout::Rgb, SampleKind::F32},
    {GUID_WICPixelFormat128bppRGBAFloat, 128, Layout::Rgba, SampleKind::F32},
    {GUID_WICPixelFormat128bppPRGBAFloat, 128, Layout::Prgba, SampleKind::F32},
};

// Called for the layouts that have no case of their own in UnpackRow and PackRow. The padding
// sample of Bgrx and Rgbx counts as a channel, otherwise the step to the next pixel would be one
// sample short.
int Channels(Layout layout) noexcept
{
    switch (layout) {
    case Layout::Bgr:
    case Layout::Rgb: return 3;
    default: return 4;
    }
}

// The index counts samples, not bytes. Integer samples are divided by their maximum, so a byte of
// 255 gives 1.0; floats come back as stored, even outside 0 to 1.
float Read(const BYTE* p, SampleKind kind, std::size_t i) noexcept
{
    switch (kind) {
    case SampleKind::U8: return p[i] / 255.0f;
    case SampleKind::U16: {
        uint16_t v;
        // Copied through memcpy because a row of bytes need not be aligned for wider types. The
        // value is taken in the machine's byte order.
        std::memcpy(&v, p + 2 * i, 2);
        return v / 65535.0f;
    }
    default: {
        float v;
        std::memcpy(&v, p + 4 * i, 4);
        return v;
    }
    }
}

void Write(BYTE* p, SampleKind kind, std::size_t i, float v) noexcept
{
    switch (kind) {
    case SampleKind::U8: {
        // Adding one half before the cast rounds to the nearest step: 0.5 gives 127.5 + 0.5,
        // stored as 128.
        const float x = v * 255.0f + 0.5f;
        // Limits are applied before the cast, since converting an out-of-range float to an integer
        // is undefined. Writing the test as !(x > 0) also sends NaN to 0.
        p[i] = static_cast<BYTE>(!(x > 0.0f) ? 0.0f : (x >= 255.0f ? 255.0f : x));
        return;
    }
    case SampleKind::U16: {
        const float x = v * 65535.0f + 0.5f;
        const auto s = static_cast<uint16_t>(!(x > 0.0f) ? 0.0f : (x >= 65535.0f ? 65535.0f : x));
        std::memcpy(p + 2 * i, &s, 2);
        return;
    }
    // Floats are stored without limits, so values above 1 or below 0 survive.
    default: std::memcpy(p + 4 * i, &v, 4); return;
    }
}

unsigned PackedValue(const BYTE* row, UINT x, UINT bits) noexcept
{
    // Packed samples run from the most significant bits of each byte.
    const std::size_t bit = std::size_t{x} * bits;
    // With 2 bits and x = 1 the bit offset is 2, so the shift is 8 - 2 - 2 = 4 and the mask 3:
    // from 0x1B (00 01 10 11) this gives 1. Depths of 1, 2 and 4 divide a byte evenly, so a sample
    // does not straddle two bytes.
    return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

}  // namespace

// The pointer leads into the static table; it stays valid for the life of the program and must not
// be freed.
const PixelLayout* FindLayout(const GUID& format) noexcept
{
    for (const PixelLayout& layout : kLayouts)
        if (SameGuid(layout.guid, format))
            return &layout;
    return nullptr;
}

void UnpackRow(const PixelLayout& layout, const BYTE* row, UINT width, const std::vector<WICColor>& palette,
               Rgba* out) noexcept
{
    const SampleKind kind = layout.kind;
    for (UINT x = 0; x < width; ++x) {
        Rgba& o = out[x];
        switch (layout.layout) {
        case Layout::Indexed: {
            const unsigned index =
                layout.bitsPerPixel == 8 ? row[x] : PackedValue(row, x, layout.bitsPerPixel);
            // A palette may be shorter than the index range or empty. An index beyond its end
            // becomes opaque black instead of reading past the vector.
            const WICColor c = index < palette.size() ? palette[index] : 0xFF000000u;
            o = {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, (c >> 24) / 255.0f};
            break;
        }
        case Layout::Gray: {
            float v;
            // Small samples are divided by their own maximum so the top value is full white: 2-bit
            // values 0 to 3 become 0, 1/3, 2/3 and 1.
            if (layout.bitsPerPixel < 8)
                v = static_cast<float>(PackedValue(row, x, layout.bitsPerPixel)) /
                    static_cast<float>((1u << layout.bitsPerPixel) - 1);
            else
                v = Read(row, kind, x);
            o = {v, v, v, 1.0f};
            break;
        }
        // The format has no colour, so the pixel is black with the stored coverage as its alpha.
        case Layout::Alpha: o = {0, 0, 0, row[x] / 255.0f}; break;
        case Layout::Bgr555:
        case Layout::Bgr565:
        case Layout::Bgra5551: {
            uint16_t v;
            std::memcpy(&v, row + 2 * x, 2);
            // Green has 6 bits in 565 and divides by 63; the 5-bit fields divide by 31. Thus
            // 0xF800 is pure red. In the other two, bit 15 is either alpha, fully on or off, or is
            // ignored and the pixel is opaque.
            if (layout.layout == Layout::Bgr565)
                o = {((v >> 11) & 31) / 31.0f, ((v >> 5) & 63) / 63.0f, (v & 31) / 31.0f, 1.0f};
            else
                o = {((v >> 10) & 31) / 31.0f, ((v >> 5) & 31) / 31.0f, (v & 31) / 31.0f,
                     layout.layout == Layout::Bgra5551 ? static_cast<float>(v >> 15) : 1.0f};
            break;
        }
        case Layout::Cmyk: {
            const std::size_t i = std::size_t{x} * 4;
            // k is the light that black lets through, and it scales the other three. Inks (0, 1,
            // 1, 0) give (1, 0, 0), red; full black gives 0 everywhere.
            const float k = 1.0f - Read(row, kind, i + 3);
            o = {(1.0f - Read(row, kind, i)) * k, (1.0f - Read(row, kind, i + 1)) * k,
                 (1.0f - Read(row, kind, i + 2)) * k, 1.0f};
            break;
        }
        default: {
            const int n = Channels(layout.layout);
            const std::size_t i = std::size_t{x} * n;
            // Green is the middle sample in both orders, so only the first and third samples
            // change places.
            const bool redFirst = layout.layout == Layout::Rgb || layout.layout == Layout::Rgbx ||
                                  layout.layout == Layout::Rgba || layout.layout == Layout::Prgba;
            const float first = Read(row, kind, i), second = Read(row, kind, i + 1), third = Read(row, kind, i + 2);
            o.r = redFirst ? first : third;
            o.g = second;
            o.b = redFirst ? third : first;
            const bool alpha = layout.layout == Layout::Bgra || layout.layout == Layout::Rgba ||
                               layout.layout == Layout::Pbgra || layout.layout == Layout::Prgba;
            o.a = alpha ? Read(row, kind, i + 3) : 1.0f;
            // Undoes premultiplying: a stored red of 0.25 at alpha 0.5 becomes 0.5. Alpha 0 is
            // skipped to avoid dividing by zero, and the cap at 1 handles colour samples larger
            // than their alpha.
            if ((layout.layout == Layout::Pbgra || layout.layout == Layout::Prgba) && o.a > 0.0f) {
                o.r = std::min(1.0f, o.r / o.a);
                o.g = std::min(1.0f, o.g / o.a);
                o.b = std::min(1.0f, o.b / o.a);
            }
            break;
        }
        }
    }
}

void PackRow(const PixelLayout& layout, const Rgba* in, UINT width, BYTE* row) noexcept
{
    const SampleKind kind = layout.kind;
    // Packed grey pixels are combined into their bytes with |=, so the row must start at zero.
    // This also clears the unused bits after the last pixel.
    if (layout.layout == Layout::Gray && layout.bitsPerPixel < 8)
        std::memset(row, 0, RowBytes(layout, width));
    for (UINT x = 0; x < width; ++x) {
        const Rgba& p = in[x];
        switch (layout.layout) {
        case Layout::Gray: {
            // The weights add up to 1, so white stays 1. Pure red gives 0.2126, which is stored as
            // 54 in 8 bits.
            const float y = 0.2126f * p.r + 0.7152f * p.g + 0.0722f * p.b;
            if (layout.bitsPerPixel < 8) {
                const unsigned max = (1u << layout.bitsPerPixel) - 1;
                const float scaled = y * static_cast<float>(max) + 0.5f;
                // At 2 bits, 0.5 gives 0.5 * 3 + 0.5 = 2. The cap at max keeps a grey above 1 from
                // spilling into the bits of neighbouring pixels.
                const unsigned v = !(scaled > 0.0f) ? 0u : std::min(max, static_cast<unsigned>(scaled));
                const std::size_t bit = std::size_t{x} * layout.bitsPerPixel;
                row[bit / 8] |= static_cast<BYTE>(v << (8 - layout.bitsPerPixel - bit % 8));
            } else {
                Write(row, kind, x, y);
            }
            break;
        }
        case Layout::Alpha: row[x] = static_cast<BYTE>(p.a * 255.0f + 0.5f); break;
        case Layout::Bgr555:
        case Layout::Bgr565:
        case Layout::Bgra5551: {
            // Clamping first keeps each field within its bits, so one colour cannot run into the
            // next: 0.5 in 5 bits becomes 16, and 1.0 becomes 31.
            auto q = [](float v, unsigned max) { return static_cast<unsigned>(std::clamp(v, 0.0f, 1.0f) * max + 0.5f); };
            uint16_t v;
            if (layout.layout == Layout::Bgr565)
                v = static_cast<uint16_t>(q(p.r, 31) << 11 | q(p.g, 63) << 5 | q(p.b, 31));
            else
                v = static_cast<uint16_t>(q(p.r, 31) << 10 | q(p.g, 31) << 5 | q(p.b, 31) |
                                          (layout.layout == Layout::Bgra5551 && p.a >= 0.5f ? 0x8000 : 0));
            std::memcpy(row + 2 * x, &v, 2);
            break;
        }
        case Layout::Cmyk: {
            const std::size_t i = std::size_t{x} * 4;
            // Black takes all the darkness the three colours share, and the inks cover the rest.
            // For (0.5, 0.25, 0), k and d are both 0.5, and the inks are 0, 0.5 and 1.
            const float k = 1.0f - std::max({p.r, p.g, p.b});
            // For pure black k is 1 and the divisor would be 0. Using 1 instead leaves the three
            // inks at 0.
            const float d = k < 1.0f ? 1.0f - k : 1.0f;
            Write(row, kind, i, (1.0f - p.r - k) / d);
            Write(row, kind, i + 1, (1.0f - p.g - k) / d);
            Write(row, kind, i + 2, (1.0f - p.b - k) / d);
            Write(row, kind, i + 3, k);
            break;
        }
        // The row is left untouched, since there is no palette here to match colours against.
        case Layout::Indexed: break;
        default: {
            const int n = Channels(layout.layout);
            const std::size_t i = std::size_t{x} * n;
            const bool redFirst = layout.layout == Layout::Rgb || layout.layout == Layout::Rgbx ||
                                  layout.layout == Layout::Rgba || layout.layout == Layout::Prgba;
            const bool premultiply = layout.layout == Layout::Pbgra || layout.layout == Layout::Prgba;
            // The reverse of the division in UnpackRow: red 0.5 at alpha 0.5 is stored as 0.25.
            // Straight formats multiply by 1.
            const float m = premultiply ? p.a : 1.0f;
            Write(row, kind, i, (redFirst ? p.r : p.b) * m);
            Write(row, kind, i + 1, p.g * m);
            Write(row, kind, i + 2, (redFirst ? p.b : p.r) * m);
            if (n == 4) {
                // The unused fourth sample is written at full value, so the pixel's alpha does not
                // leak into it.
                const bool padding = layout.layout == Layout::Bgrx || layout.layout == Layout::Rgbx;
                Write(row, kind, i + 3, padding ? 1.0f : p.a);
            }
            break;
        }
        }
    }
}

}  // namespace qm::platform::imaging
