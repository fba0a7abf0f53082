/*
 * Decodes plain or run-length coded frames from memory, following the description and mode that
 * GetFrameInfo and GetMode supply. Open checks the input with CanDecode, then keeps the
 * description, the packed frame size, the frame count and the caller's pointer; the data is not
 * copied and must stay alive while frames are decoded. DecodeFrame goes to DecodeRle for mode 2
 * and to DecodeNative otherwise. Both return a new buffer and throw std::runtime_error when the
 * input does not fit the description.
 */
#include "kobitmap/raw_decoder.h"

#include <cstring>
#include <stdexcept>

#include "kobitmap/pixel_format.h"
#include "kodicom/byte_swap.h"

namespace ko::codec {

namespace {

constexpr std::size_t kRleHeaderSize = 64;

// Each row is rounded up to whole bytes here, unlike in BufferLayoutSize: a 10 x 3 frame of 1-bit
// pixels takes 2 x 3 = 6 bytes here and 30 / 8 = 3 there.
uint64_t PackedFrameSize(const frame_info& d) noexcept
{
    return uint64_t{pixel_buffer::PackedRowSize(d.width, d.format)} * d.height;
}

// samples x bits x width x height / 8: the bytes a frame holds in the
// buffer layout.
uint64_t BufferLayoutSize(const frame_info& d) noexcept
{
    return uint64_t{pixel_format::BitsPerPixel(d.format)} * d.width * d.height / 8;
}

[[noreturn]] void Fail(const char* text) { throw std::runtime_error(text); }

// One PackBits segment into every `step`-th byte of `out`, at most `count`
// bytes; stops when the input is used up.
void UnpackSegment(const uint8_t* in, std::size_t inLength, uint8_t* out, std::size_t count, std::size_t step)
{
    std::size_t i = 0, produced = 0;
    while (i < inLength && produced < count) {
        const uint8_t control = in[i++];
        if (control < 128) {
            // A control byte of 2 copies the next 3 bytes. The run is cut to the input that is
            // left and to the room in the output, so a wrong length cannot carry the loop past
            // either one.
            std::size_t run = std::size_t{control} + 1;
            if (run > inLength - i)
                run = inLength - i;
            if (run > count - produced)
                run = count - produced;
            for (std::size_t k = 0; k < run; ++k, ++produced)
                out[produced * step] = in[i + k];
            i += run;
        } else if (control > 128) {
            if (i >= inLength)
                break;
            const uint8_t value = in[i++];
            // Control 254 repeats the value 3 times and 129 repeats it 128 times. 128 itself
            // matches neither branch, so it is skipped without output.
            std::size_t run = 257 - std::size_t{control};
            if (run > count - produced)
                run = count - produced;
            for (std::size_t k = 0; k < run; ++k, ++produced)
                out[produced * step] = value;
        }
    }
}

}  // namespace

bool raw_decoder::CanDecode(const uint8_t* data, std::size_t length) noexcept
{
    if (!data || length == 0)
        return false;
    // The method is noexcept, so an exception from GetFrameInfo or GetMode has to end here as a
    // plain false.
    try {
        const frame_info d = GetFrameInfo();
        if (GetMode() == 2) {
            if (length < kRleHeaderSize)
                return false;
            const uint32_t segments = ko::dicom::load_le32(data);
            if (segments > 15)
                return false;
            // With at most 15 segments, the last offset is read from bytes 60 to 63, still inside
            // the header whose length was checked above. Offsets are only compared with the length
            // here; DecodeRle checks their order.
            for (uint32_t k = 1; k <= segments; ++k)
                if (ko::dicom::load_le32(data + 4 * k) > length)
                    return false;
            return true;
        }
        return length >= PackedFrameSize(d) || length >= BufferLayoutSize(d);
    } catch (...) {
        return false;
    }
}

void raw_decoder::Open(const uint8_t* data, std::size_t length)
{
    // Clearing the state first means that a failed Open leaves nothing to decode: DecodeFrame
    // refuses to run while m_data is null.
    m_data = nullptr;
    m_length = 0;
    m_frameCount = 0;
    if (!CanDecode(data, length))
        Fail("Invalid bitmap");
    const frame_info d = GetFrameInfo();
    const uint64_t packed = PackedFrameSize(d);
    if (packed == 0)
        Fail("Invalid bitmap");
    // Run-length input counts as a single frame. Otherwise whole packed frames are counted, so
    // 2500 bytes at 1000 per frame give 2. Input that reached only the smaller buffer-layout size
    // divides to 0 and is taken as one frame.
    uint64_t count = GetMode() == 2 ? 1 : length / packed;
    if (count == 0)
        count = 1;
    if (count > 0xFFFFFFFFu)
        Fail("Invalid bitmap");
    m_frame = d;
    m_packedFrameSize = packed;
    m_frameCount = static_cast<uint32_t>(count);
    m_data = data;
    m_length = length;
}

pixel_buffer raw_decoder::DecodeFrame(uint32_t index)
{
    if (!m_data)
        Fail("Invalid bitmap");
    if (index >= m_frameCount)
        Fail("Index out of range");
    return GetMode() == 2 ? DecodeRle() : DecodeNative(index);
}

pixel_buffer raw_decoder::DecodeNative(uint32_t index) const
{
    const frame_info& d = m_frame;
    const uint64_t start = uint64_t{index} * m_packedFrameSize;
    const uint64_t available = start < m_length ? m_length - start : 0;
    // This is a first filter that accepts either size; the branches below then call require with
    // the number of bytes they read.
    if (available < m_packedFrameSize && available < BufferLayoutSize(d))
        Fail("Unexpected end of stream");
    const uint8_t* frame = m_data + start;
    const std::size_t samples = std::size_t{d.width} * d.height;
    // Every layout reads exactly what it needs, and no more than is there.
    auto require = [&](uint64_t bytes) {
        if (available < bytes)
            Fail("Unexpected end of stream");
    };
    pixel_buffer result;
    switch (d.format) {
    case 0x11001: {
        const uint32_t rowBytes = pixel_buffer::PackedRowSize(d.width, d.format);
        require(uint64_t{rowBytes} * d.height);
        result.AllocateWithDpi(d.width, d.height, Ko::Gray8, d.dpiX, d.dpiY);
        for (uint32_t y = 0; y < d.height; ++y) {
            const uint8_t* in = frame + std::size_t{y} * rowBytes;
            uint8_t* out = result.Row(y);
            // Bits are taken lowest first: pixel 9 is bit 1 of byte 1. A set bit becomes 255 and a
            // clear one 0.
            for (uint32_t x = 0; x < d.width; ++x)
                out[x] = (in[x >> 3] >> (x & 7)) & 1 ? 255 : 0;
        }
        return result;
    }
    case 0x1100C: {
        // Two samples share three bytes, and an odd last sample still takes two: 3 samples need (9
        // + 1) / 2 = 5 bytes. Samples run on across row ends without padding.
        require((uint64_t{samples} * 3 + 1) / 2);
        result.AllocateWithDpi(d.width, d.height, Ko::Gray16, d.dpiX, d.dpiY);
        auto* out = reinterpret_cast<uint16_t*>(result.pixels);
        const uint8_t* in = frame;
        std::size_t i = 0;
        for (; i + 1 < samples; i += 2, in += 3) {
            // The outer bytes hold the upper eight bits of the two samples and the middle byte
            // holds both low halves: 0x12, 0x34, 0x56 give 0x124 and 0x563.
            out[i] = static_cast<uint16_t>(in[0] * 16 + (in[1] & 0x0F));
            out[i + 1] = static_cast<uint16_t>(in[2] * 16 + (in[1] >> 4));
        }
        if (i < samples)
            out[i] = static_cast<uint16_t>(in[0] * 16 + (in[1] & 0x0F));
        return result;
    }
    case Ko::PlanarBgr24:
    case Ko::PlanarRgb24:
    case Ko::PlanarBgra32:
    case Ko::PlanarRgba32: {
        const uint32_t planes = pixel_format::SamplesPerPixel(d.format);
        require(uint64_t{planes} * samples);
        // Without the planar flag, the format names the interleaved layout of the result. Plane k
        // then fills byte k of each pixel, moving on by the number of planes.
        const uint32_t format = d.format & ~pixel_format::kPlanar;
        result.AllocateWithDpi(d.width, d.height, format, d.dpiX, d.dpiY);
        for (uint32_t k = 0; k < planes; ++k) {
            const uint8_t* plane = frame + std::size_t{k} * samples;
            uint8_t* out = result.pixels + k;
            for (std::size_t i = 0; i < samples; ++i, out += planes)
                *out = plane[i];
        }
        return result;
    }
    default: {
        // The remaining formats are copied as they are, so the byte length of the allocated result
        // is also the amount of input needed.
        result.AllocateWithDpi(d.width, d.height, d.format, d.dpiX, d.dpiY);
        require(result.GetByteLength());
        if (result.GetByteLength())
            std::memcpy(result.pixels, frame, result.GetByteLength());
        return result;
    }
    }
}

pixel_buffer raw_decoder::DecodeRle() const
{
    const frame_info& d = m_frame;
    const uint8_t* data = m_data;
    const std::size_t length = m_length;
    uint32_t offsets[16] = {};
    const uint32_t count = ko::dicom::load_le32(data);
    // Open lets run-length input through only with a full 64-byte header, so these sixteen words
    // can be read without another length check.
    for (uint32_t k = 1; k < 16; ++k)
        offsets[k] = ko::dicom::load_le32(data + 4 * k);
    // The segment count must match the format, and the offsets must rise strictly and lie inside
    // the data; otherwise end - begin could wrap round in the loop below. The last of four
    // segments may start right at the end of the data, which makes it empty.
    auto increasing = [&](uint32_t segments) {
        if (count != segments || offsets[1] == 0)
            return false;
        for (uint32_t k = 1; k <= segments; ++k) {
            if (offsets[k] >= length && !(segments == 4 && k == 4 && offsets[k] <= length))
                return false;
            if (k > 1 && offsets[k] <= offsets[k - 1])
                return false;
        }
        return true;
    };
    uint32_t segments = 0, format = 0;
    switch (d.format) {
    case Ko::Gray8:
    case Ko::Indexed8:
        segments = 1;
        format = d.format;
        break;
    case Ko::Gray16:
    case Ko::GrayInt16:
        segments = 2;
        format = d.format;
        break;
    case Ko::Rgb24:
    case Ko::Bgr24:
    case Ko::PlanarRgb24:
    case Ko::PlanarBgr24:
        segments = 3;
        // Each segment carries one channel, so planar and interleaved descriptions are decoded
        // alike into an interleaved result.
        format = pixel_format::IsRedFirst(d.format) ? Ko::Rgb24 : Ko::Bgr24;
        break;
    case Ko::Rgba32:
    case Ko::Bgra32:
    case Ko::PlanarRgba32:
    case Ko::PlanarBgra32:
        segments = 4;
        format = pixel_format::IsRedFirst(d.format) ? Ko::Rgba32 : Ko::Bgra32;
        break;
    default: Fail("Unexpected format");
    }
    if (!increasing(segments))
        Fail("Invalid RLE header");
    pixel_buffer result;
    result.AllocateWithDpi(d.width, d.height, format, d.dpiX, d.dpiY);
    // Segments that end early leave zeros, never whatever the block held.
    if (result.GetByteLength())
        std::memset(result.pixels, 0, result.GetByteLength());
    const std::size_t pixels = std::size_t{d.width} * d.height;
    const std::size_t step = result.BytesPerPixel();
    for (uint32_t k = 1; k <= segments; ++k) {
        // A segment runs to the start of the next one, and the last runs to the end of the data.
        const std::size_t begin = offsets[k];
        const std::size_t end = k < segments ? offsets[k + 1] : length;
        // Byte segments come most significant first: in a little-endian
        // 16-bit sample the first fills byte 1.
        const std::size_t position = segments == 2 ? 2 - k : k - 1;
        UnpackSegment(data + begin, end - begin, result.pixels + position, pixels, step);
    }
    return result;
}

}  // namespace ko::codec
