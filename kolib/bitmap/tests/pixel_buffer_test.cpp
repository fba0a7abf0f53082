// The pixel record: sizes derived from the format code, storage alignment,
// sharing and release, and the refusal of sizes that do not fit.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <stdexcept>

#include "kobitmap/pixel_buffer.h"

namespace pixel_buffer_test {

using ko::pixel_buffer;

// Checks the size arithmetic and the ownership rules of pixel_buffer. Each table row pairs a
// format code and a width with the row sizes that Allocate must lead to. Other tests look at how
// buffers relate to their storage: a copy shares the block through a counter, AllocateLike makes a
// new one, and a refused allocation or copy leaves its target as it was.
struct Derived {
    uint32_t format;
    uint32_t width;
    uint32_t bytesPerPixel;
    uint32_t rowSize;
    uint32_t packedRowSize;
};

TEST(PixelBuffer, SizesFollowTheFormatCode)
{
    // Packed rows of 1, 2 and 4 bits round up: ten 2-bit pixels are 20 bits and take 3 bytes. The
    // 12-bit row rounds down: three pixels are 36 bits and count as 4 bytes.
    const Derived cases[] = {
        {0x11001, 10, 1, 10, 2},    // 1-bit grey: one byte a pixel, 8 pixels a packed byte
        {0x11002, 10, 1, 10, 3},    // 2-bit: 4 a byte
        {0x11004, 5, 1, 5, 3},      // 4-bit: 2 a byte
        {0x1100C, 3, 2, 6, 4},      // 12-bit: a 16-bit word, 12 bits packed
        {Ko::Rgb24, 5, 3, 15, 15},
        {Ko::Rgba128Float, 2, 16, 32, 32},
        {Ko::Gray64Float, 3, 8, 24, 24},
        {0, 7, 0, 0, 0},            // no samples: no bytes
    };
    for (const Derived& c : cases) {
        SCOPED_TRACE(c.format);
        pixel_buffer b;
        b.Allocate(c.width, 2, c.format);
        EXPECT_EQ(b.BytesPerPixel(), c.bytesPerPixel);
        EXPECT_EQ(b.RowSize(), c.rowSize);
        EXPECT_EQ(b.GetPackedRowSize(), c.packedRowSize);
        EXPECT_EQ(b.GetByteLength(), 2 * c.rowSize);
        ASSERT_NE(b.pixels, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b.pixels) % 16, 0u);
    }
}

TEST(PixelBuffer, RowsFollowWithoutGaps)
{
    pixel_buffer b;
    b.Allocate(5, 3, Ko::Rgb24);
    EXPECT_EQ(b.Row(1) - b.Row(0), 15);
    // Row 1 starts 15 bytes past a 16-byte boundary, so code may count on alignment for the start
    // of the storage but not for each row.
    EXPECT_NE(reinterpret_cast<uintptr_t>(b.Row(1)) % 16, 0u);
}

TEST(PixelBuffer, EmptySizesStillHaveStorage)
{
    pixel_buffer b;
    b.Allocate(0, 10, Ko::Gray8);
    EXPECT_EQ(b.GetByteLength(), 0u);
    EXPECT_NE(b.pixels, nullptr);
}

TEST(PixelBuffer, ResolutionsOfAllocateShareAndAllocateLike)
{
    pixel_buffer a;
    a.Allocate(2, 2, Ko::Gray8);
    EXPECT_EQ(a.dpiX, 96.0);
    EXPECT_EQ(a.dpiY, 96.0);
    pixel_buffer b;
    b.AllocateWithDpi(2, 2, Ko::Gray8, 300.0, 150.0);
    pixel_buffer like;
    like.AllocateLike(b);
    EXPECT_EQ(like.dpiX, 300.0);
    EXPECT_EQ(like.dpiY, 150.0);
    EXPECT_NE(like.pixels, b.pixels);
    pixel_buffer shared(b);
    EXPECT_EQ(shared.dpiY, 150.0);
    EXPECT_EQ(shared.pixels, b.pixels);
}

TEST(PixelBuffer, SharedStorageLivesUntilTheLastRelease)
{
    pixel_buffer first;
    first.Allocate(4, 4, Ko::Gray8);
    first.pixels[0] = 42;
    // The block's header lies 16 bytes before the pixels. This pointer may be read only while some
    // buffer still holds the block.
    auto* count = reinterpret_cast<ko::pixel_storage*>(first.pixels - 16);
    EXPECT_EQ(count->refCount.load(), 1u);
    EXPECT_EQ(count->byteLength, 16u);
    {
        pixel_buffer second(first);
        EXPECT_EQ(count->refCount.load(), 2u);
        second.pixels[1] = 7;  // a shared block shows every change
        first.Release();
        EXPECT_EQ(count->refCount.load(), 1u);
        EXPECT_EQ(second.pixels[0], 42);
        EXPECT_EQ(second.pixels[1], 7);
    }
    // Under AddressSanitizer a double free or a use after free fails here.
    pixel_buffer moved;
    moved.Allocate(1, 1, Ko::Gray8);
    pixel_buffer taken(std::move(moved));
    EXPECT_EQ(moved.pixels, nullptr);
    EXPECT_NE(taken.pixels, nullptr);
}

TEST(PixelBuffer, SizesBeyondThirtyTwoBitsAreRefused)
{
    pixel_buffer b;
    // 65536 x 65536 is 2^32 bytes, which would wrap to 0 in 32 bits. In the next call a single
    // row, 0x40000000 x 4, already reaches 2^32.
    EXPECT_THROW(b.Allocate(65536, 65536, Ko::Gray8), std::bad_alloc);
    EXPECT_THROW(b.Allocate(0x40000000, 2, Ko::Rgba32), std::bad_alloc);
    EXPECT_EQ(b.pixels, nullptr);
}

TEST(PixelBuffer, CopyPixelsNeedsEqualLengths)
{
    pixel_buffer a, b, c;
    // a and b both hold 8 bytes in different formats and shapes, which is enough for a copy; c
    // holds 3.
    a.Allocate(2, 2, Ko::Gray16);
    b.Allocate(4, 2, Ko::Gray8);
    c.Allocate(3, 1, Ko::Gray8);
    for (int i = 0; i < 8; ++i)
        a.pixels[i] = static_cast<uint8_t>(i);
    pixel_buffer::CopyPixels(b, a);
    EXPECT_EQ(b.pixels[7], 7);
    c.pixels[0] = 99;
    try {
        pixel_buffer::CopyPixels(c, a);
        FAIL() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Size mismatch");
    }
    // The lengths are compared before any byte is written, so the target keeps its pixels.
    EXPECT_EQ(c.pixels[0], 99);
}

}  // namespace pixel_buffer_test
