/*
 * Manages a reference-counted pixel block: one 16-byte aligned allocation holds a pixel_storage
 * header followed by the pixels, and the pixels pointer addresses the first byte after the header.
 * Copy assignment shares the block through Share, moves hand the pointer over, and Release gives
 * up one count and frees the block with the last one. A write through one buffer is therefore seen
 * by the others that share its block.
 */
#include "kobitmap/pixel_buffer.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "kobitmap/pixel_format.h"

namespace ko {

pixel_buffer::pixel_buffer(pixel_buffer&& other) noexcept
    : width(other.width), height(other.height), format(other.format), dpiX(other.dpiX), dpiY(other.dpiY),
      pixels(other.pixels)
{
    other.pixels = nullptr;
}

pixel_buffer& pixel_buffer::operator=(const pixel_buffer& other) noexcept
{
    // Without this check, Release would clear the very pointer that Share is about to read.
    if (this != &other) {
        Release();
        Share(other);
    }
    return *this;
}

pixel_buffer& pixel_buffer::operator=(pixel_buffer&& other) noexcept
{
    if (this != &other) {
        Release();
        width = other.width;
        height = other.height;
        format = other.format;
        dpiX = other.dpiX;
        dpiY = other.dpiY;
        pixels = other.pixels;
        other.pixels = nullptr;
    }
    return *this;
}

uint64_t pixel_buffer::ByteLength(uint32_t width, uint32_t height, uint32_t format) noexcept
{
    return uint64_t{pixel_format::BytesPerPixel(format)} * width * height;
}

uint32_t pixel_buffer::PackedRowSize(uint32_t width, uint32_t format) noexcept
{
    const uint32_t n = pixel_format::BitsPerPixel(format);
    if (n == 0)
        return 0;
    if (n >= 8)
        return static_cast<uint32_t>(uint64_t{width} * n / 8);
    // Below 8 bits a row is rounded up to whole bytes: 10 pixels of 1 bit give (10 + 7) / 8 = 2.
    const uint32_t perByte = 8 / n;
    return (width + perByte - 1) / perByte;
}

uint32_t pixel_buffer::BytesPerPixel() const noexcept { return pixel_format::BytesPerPixel(format); }

uint32_t pixel_buffer::GetByteLength() const noexcept { return static_cast<uint32_t>(ByteLength(width, height, format)); }

uint32_t pixel_buffer::GetPackedRowSize() const noexcept { return PackedRowSize(width, format); }

void pixel_buffer::Allocate(uint32_t w, uint32_t h, uint32_t f) { AllocateWithDpi(w, h, f, 96.0, 96.0); }

void pixel_buffer::AllocateWithDpi(uint32_t w, uint32_t h, uint32_t f, double x, double y)
{
    // A length that does not fit the 32-bit header is refused, never allocated short.
    const uint64_t length = ByteLength(w, h, f);
    if (length > 0xFFFFFFFFu - 32)
        throw std::bad_alloc();
    // aligned_alloc wants a multiple of the alignment, so header plus pixels is rounded up to the
    // next 16 bytes.
    const std::size_t blockSize = (static_cast<std::size_t>(length) + sizeof(pixel_storage) + 15) / 16 * 16;
    void* block = std::aligned_alloc(16, blockSize);
    if (!block)
        throw std::bad_alloc();
    auto* storage = static_cast<pixel_storage*>(block);
    new (&storage->refCount) std::atomic<uint32_t>(1);
    storage->byteLength = static_cast<uint32_t>(length);
    // The old block goes only once the new one exists, so a failed allocation leaves this buffer
    // unchanged.
    Release();
    width = w;
    height = h;
    format = f;
    dpiX = x;
    dpiY = y;
    pixels = static_cast<uint8_t*>(block) + sizeof(pixel_storage);
}

void pixel_buffer::AllocateLike(const pixel_buffer& other)
{
    AllocateWithDpi(other.width, other.height, other.format, other.dpiX, other.dpiY);
}

void pixel_buffer::Share(const pixel_buffer& other) noexcept
{
    width = other.width;
    height = other.height;
    format = other.format;
    dpiX = other.dpiX;
    dpiY = other.dpiY;
    pixels = other.pixels;
    if (pixels)
        Storage()->refCount.fetch_add(1, std::memory_order_relaxed);
}

void pixel_buffer::Release() noexcept
{
    if (!pixels)
        return;
    pixel_storage* storage = Storage();
    pixels = nullptr;
    // The acquire-release order lets the thread that drops the last count see the other owners'
    // writes before it frees the block.
    if (storage->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        std::free(storage);
}

void pixel_buffer::CopyPixels(pixel_buffer& target, const pixel_buffer& source)
{
    const uint32_t length = source.GetByteLength();
    // Only byte lengths are compared, so a 4 x 2 buffer can be copied into a 2 x 4 one of the same
    // format.
    if (length != target.GetByteLength())
        throw std::runtime_error("Size mismatch");
    if (length)
        std::memcpy(target.pixels, source.pixels, length);
}

}  // namespace ko
