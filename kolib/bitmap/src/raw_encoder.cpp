/*
 * Collects frames in one growing output, as plain pixel bytes or, in mode 2, as run-length coded
 * frames that each start with a 64-byte header. Encode converts a frame to its stored format; the
 * first frame fixes size and format, and later ones must have the same size and are converted to
 * that format. AppendRle splits the pixels into byte segments and has CodeRow code them row by
 * row. TakeOutput hands the collected bytes over.
 */
#include "kobitmap/raw_encoder.h"

#include <cstring>
#include <stdexcept>

#include "kobitmap/convert.h"
#include "kobitmap/pixel_format.h"

namespace ko::codec {

namespace {

// Worst case of one coded row of n bytes: a control byte per 128 literals.
constexpr std::size_t CodedBound(std::size_t n) noexcept { return n + n / 128 + 1; }

// PackBits of one row of one segment (`n` bytes, every `stride`-th byte
// from `in`). Runs of three or more equal bytes are replicated, everything
// else goes out as literals; no run crosses the row's end. Returns the end.
uint8_t* CodeRow(const uint8_t* in, std::size_t stride, std::size_t n, uint8_t* out) noexcept
{
    std::size_t i = 0;
    std::size_t literalStart = 0;
    // Writes the pending literals up to end in blocks of at most 128, each behind a control byte
    // of count - 1: 130 pending bytes go out as 128 and 2, with controls 127 and 1.
    auto flushLiteral = [&](std::size_t end) {
        while (literalStart < end) {
            const std::size_t count = end - literalStart < 128 ? end - literalStart : 128;
            *out++ = static_cast<uint8_t>(count - 1);
            for (std::size_t k = 0; k < count; ++k)
                *out++ = in[(literalStart + k) * stride];
            literalStart += count;
        }
    };
    while (i < n) {
        const uint8_t value = in[i * stride];
        std::size_t run = 1;
        // A run stops at 128 bytes because 257 - 128 = 129 is the lowest control byte that means
        // repetition.
        while (i + run < n && run < 128 && in[(i + run) * stride] == value)
            ++run;
        if (run >= 3) {
            flushLiteral(i);
            *out++ = static_cast<uint8_t>(257 - run);
            *out++ = value;
            i += run;
            literalStart = i;
        } else {
            // Runs of one or two bytes stay pending as literals. The pending count can thus step
            // from 127 to 129, so exactly 128 are flushed and one byte may remain.
            i += run;
            if (i - literalStart >= 128)
                flushLiteral(literalStart + 128);
        }
    }
    flushLiteral(n);
    return out;
}

void PutWord(uint8_t* at, uint32_t value) noexcept
{
    // Writing byte by byte gives little-endian words on any host and needs no alignment.
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    at[2] = static_cast<uint8_t>(value >> 16);
    at[3] = static_cast<uint8_t>(value >> 24);
}

}  // namespace

uint32_t raw_stored_format(uint32_t format, int32_t mode)
{
    if (mode != 1 && mode != 2)
        return format;
    switch (pixel_format::ColorModelOf(format)) {
    case pixel_format::Grey:
        if (format == Ko::Gray8 || format == Ko::Gray16 || format == Ko::GrayInt16)
            return format;
        // The other grey formats go to Gray16 from 8 bits per pixel up and to Gray8 below that.
        // Models other than grey and indexed end as Rgb24, which has no alpha.
        return pixel_format::BitsPerPixel(format) > 7 ? Ko::Gray16 : Ko::Gray8;
    case pixel_format::Indexed:
        if (format != Ko::Indexed8)
            throw std::runtime_error("Unsupported format");
        return format;
    default: return Ko::Rgb24;
    }
}

void raw_encoder::Encode(const pixel_buffer& frame)
{
    const int32_t mode = GetMode();
    pixel_buffer stored;
    if (m_format) {
        if (frame.width != m_width || frame.height != m_height)
            throw std::runtime_error("Invalid format");
        stored = frame.format == m_format ? frame : convert_pixels(m_format, frame);
    } else {
        const uint32_t format = raw_stored_format(frame.format, mode);
        stored = frame.format == format ? frame : convert_pixels(format, frame);
    }
    const bool first = m_format == 0;
    if (mode == 2) {
        // This is only a guess at the coded size, a third of the plain bytes; AppendRle reserves
        // its own worst case.
        if (first)
            m_output.reserve(m_output.size() + std::size_t{stored.BytesPerPixel()} * stored.width * stored.height / 3);
        AppendRle(stored);
    } else {
        m_output.append(stored.pixels, stored.GetByteLength());
    }
    // Size and format are fixed only after the append, so a first frame that throws does not bind
    // later ones.
    if (first) {
        m_width = stored.width;
        m_height = stored.height;
        m_format = stored.format;
    }
}

void raw_encoder::AppendRle(const pixel_buffer& frame)
{
    const uint32_t format = frame.format;
    const std::size_t bpp = frame.BytesPerPixel();
    // The byte of each pixel that each segment codes, most significant first.
    uint32_t offsets[4];
    uint32_t segments = 0;
    switch (format) {
    case Ko::Gray8:
    case Ko::Indexed8: offsets[0] = 0; segments = 1; break;
    case Ko::Gray16:
    // The sample 0x1234 lies in memory as 0x34, 0x12, so the first segment takes byte 1.
    case Ko::GrayInt16: offsets[0] = 1; offsets[1] = 0; segments = 2; break;
    case Ko::Rgb24:
    case Ko::Bgr24: offsets[0] = 0; offsets[1] = 1; offsets[2] = 2; segments = 3; break;
    case Ko::Rgba32:
    case Ko::Bgra32: offsets[0] = 0; offsets[1] = 1; offsets[2] = 2; offsets[3] = 3; segments = 4; break;
    default: throw std::runtime_error("Unexpected format");
    }
    const std::size_t width = frame.width;
    const std::size_t start = m_output.size();
    const std::size_t bound = 64 + segments * frame.height * CodedBound(width);
    // Reserving the header and all segments at their worst case keeps the resizes below within
    // this capacity.
    m_output.reserve(start + bound);
    m_output.resize(start + 64);
    std::memset(m_output.data() + start, 0, 64);
    PutWord(m_output.data() + start, segments);
    for (uint32_t s = 0; s < segments; ++s) {
        const std::size_t segmentStart = m_output.size();
        // Offsets count from the header of this frame, not from the start of the output, so the
        // first is 64 in each frame.
        PutWord(m_output.data() + start + 4 * (s + 1), static_cast<uint32_t>(segmentStart - start));
        // Room for the worst case of this segment, then code in place.
        m_output.resize(segmentStart + frame.height * CodedBound(width));
        uint8_t* out = m_output.data() + segmentStart;
        for (uint32_t y = 0; y < frame.height; ++y)
            out = CodeRow(frame.Row(y) + offsets[s], bpp, width, out);
        // Cutting back to the coded end lets the next segment start directly behind this one.
        m_output.resize(static_cast<std::size_t>(out - m_output.data()));
    }
}

// Size and format stay fixed after the output is taken, so frames encoded later must still match
// them.
byte_array raw_encoder::TakeOutput() { return std::move(m_output); }

}  // namespace ko::codec
