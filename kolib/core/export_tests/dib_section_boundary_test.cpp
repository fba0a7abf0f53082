// A DIB section made by this program's own copy of the platform layer
// becomes a bitmap inside libKoLib.so, and a section made by the library
// is read back here: the handle describes itself, no table is shared.
#include <gtest/gtest.h>

#include <cstring>

#include "Ko/Ko.h"
#include "platform/dib_section.h"

namespace dib_section_boundary_test {

TEST(DibSectionBoundary, SectionsCrossTheLibraryBoundaryBothWays)
{
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[256];
    } info{};
    info.header = {sizeof(BITMAPINFOHEADER), 3, -2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP ours = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(ours, nullptr);
    auto* bytes = static_cast<BYTE*>(bits);
    for (int i = 0; i < 24; ++i)
        bytes[i] = static_cast<BYTE>(i);
    Ko::Bitmap bitmap;
    ASSERT_EQ(Ko_CreateBitmapFromHBITMAP(ours, bitmap.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(bitmap.GetPixelFormat(), Ko::Bgra32);
    EXPECT_EQ(bitmap.GetWidth(), 3u);
    EXPECT_EQ(bitmap.GetHeight(), 2u);
    EXPECT_EQ(0, std::memcmp(bitmap.GetPixels(), bytes, 24));
    EXPECT_TRUE(DeleteObject(ours));

    // Rows of a 24-bit section are 4-byte aligned: width 5 is 16 bytes a row.
    Ko::Bitmap rgb;
    ASSERT_EQ(Ko_CreateBitmapFromMemory(5, 2, Ko::Rgb24, 96, 96, nullptr, 0, rgb.ReleaseAndGetAddressOf()), S_OK);
    for (int i = 0; i < 30; ++i)
        rgb.GetPixels()[i] = static_cast<BYTE>(100 + i);
    HBITMAP theirs = rgb.CreateHBITMAP();
    ASSERT_NE(theirs, nullptr);
    BITMAP record{};
    ASSERT_EQ(GetObject(theirs, sizeof record, &record), static_cast<int>(sizeof record));
    EXPECT_EQ(record.bmWidth, 5);
    EXPECT_EQ(record.bmHeight, 2);
    EXPECT_EQ(record.bmWidthBytes, 16);
    EXPECT_EQ(record.bmBitsPixel, 24);
    const auto* row1 = static_cast<const BYTE*>(record.bmBits) + 16;
    EXPECT_EQ(row1[0], 100 + 15 + 2);  // blue of row 1, pixel 0
    EXPECT_EQ(row1[2], 100 + 15);
    EXPECT_TRUE(DeleteObject(theirs));
}

}  // namespace dib_section_boundary_test
