// ko::pixel_buffer: the library's image record over reference-counted,
// 16-byte aligned pixel storage whose rows follow each other without gaps.
#pragma once

#include <atomic>
#include <cstdint>

#include "Ko/Bitmap.h"

namespace ko {

// The 16-byte header in front of the first pixel.
struct pixel_storage {
    std::atomic<uint32_t> refCount;
    uint32_t byteLength;
    uint8_t reserved[8];
};
static_assert(sizeof(pixel_storage) == 16);

struct pixel_buffer {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t format = 0;
    double dpiX = 96.0;
    double dpiY = 96.0;
    uint8_t* pixels = nullptr;

    pixel_buffer() noexcept = default;
    // A copy shares the storage (one more reference, no pixel copy).
    pixel_buffer(const pixel_buffer& other) noexcept { Share(other); }
    pixel_buffer(pixel_buffer&& other) noexcept;
    pixel_buffer& operator=(const pixel_buffer& other) noexcept;
    pixel_buffer& operator=(pixel_buffer&& other) noexcept;
    ~pixel_buffer() { Release(); }

    // Fresh, uncleared storage; std::bad_alloc when it cannot be had or when
    // the byte length does not fit 32 bits.
    void Allocate(uint32_t width, uint32_t height, uint32_t format);
    void AllocateWithDpi(uint32_t width, uint32_t height, uint32_t format, double dpiX, double dpiY);
    // Size, format and resolution of another record (or frame description), fresh storage.
    void AllocateLike(const pixel_buffer& other);
    void Share(const pixel_buffer& other) noexcept;
    void Release() noexcept;

    uint32_t BytesPerPixel() const noexcept;
    uint32_t RowSize() const noexcept { return width * BytesPerPixel(); }
    uint32_t GetByteLength() const noexcept;
    // Bytes of one row of bit-packed data (raw input, DICOM pixel data).
    uint32_t GetPackedRowSize() const noexcept;
    uint8_t* Row(uint32_t row) const noexcept { return pixels + static_cast<std::size_t>(row) * RowSize(); }

    // Throws "Size mismatch" when the byte lengths differ; the target is then unchanged.
    static void CopyPixels(pixel_buffer& target, const pixel_buffer& source);

    // The byte length of a size and format in 64 bits (for checks before allocating).
    static uint64_t ByteLength(uint32_t width, uint32_t height, uint32_t format) noexcept;
    static uint32_t PackedRowSize(uint32_t width, uint32_t format) noexcept;

private:
    pixel_storage* Storage() const noexcept { return reinterpret_cast<pixel_storage*>(pixels - sizeof(pixel_storage)); }
};

}  // namespace ko
