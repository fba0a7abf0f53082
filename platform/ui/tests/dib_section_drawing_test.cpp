// DIB sections selected into memory device contexts: drawing reaches the
// bits at once, blits read them, and a section made by another binary's copy
// of the platform layer draws like one of ours.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gdi_test_support.h"
#include "platform/dib_section.h"
#include "platform/kept_memory.h"
#include "platform/ui/gdi_dib.h"

extern "C" HBITMAP OtherBinaryMakeSection(int width, int height, BYTE blue, BYTE green, BYTE red);
extern "C" long OtherBinaryReadPixel(HBITMAP section, int x, int y);
extern "C" BOOL OtherBinaryDelete(HBITMAP section);

namespace dib_section_drawing_test {

struct PaletteInfo {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
};

HBITMAP MakeSection(int width, int height, WORD depth, void** bits, const std::vector<RGBQUAD>& colors = {})
{
    PaletteInfo info{};
    info.header = {sizeof(BITMAPINFOHEADER), width, height, 1, depth, BI_RGB, 0, 0, 0,
                   static_cast<DWORD>(colors.size()), 0};
    for (size_t i = 0; i < colors.size(); ++i)
        info.colors[i] = colors[i];
    return CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, bits, nullptr, 0);
}

BITMAP RecordOf(HBITMAP section)
{
    BITMAP record{};
    GetObject(section, sizeof record, &record);
    return record;
}

// Bytes of picture row y (0 = top) of a section.
const BYTE* PictureRow(HBITMAP section, int y)
{
    DIBSECTION record{};
    GetObject(section, sizeof record, &record);
    const int stored = record.dsBmih.biHeight > 0 ? record.dsBm.bmHeight - 1 - y : y;
    return static_cast<const BYTE*>(record.dsBm.bmBits) + static_cast<size_t>(stored) * record.dsBm.bmWidthBytes;
}

struct MemoryDC {
    CDC dc;
    HGDIOBJ previous = nullptr;
    explicit MemoryDC(HBITMAP section)
    {
        dc.CreateCompatibleDC(nullptr);
        previous = SelectObject(dc.GetSafeHdc(), section);
    }
    ~MemoryDC() { SelectObject(dc.GetSafeHdc(), previous); }
};

// The memory of a deleted large section is kept for the next section of
// its size (platform/kept_memory.h): one made to be overwritten gets it as
// it was, one made by CreateDIBSection still starts at zero.
TEST(DibSectionDrawing, KeptMemoryOfADeletedSectionStartsAtZeroForTheNext)
{
    if (!qm::platform::kMemoryKept)
        GTEST_SKIP() << "under AddressSanitizer no memory is kept";
    const int width = 600, height = 400;  // 720,000 bytes of 24-bit rows
    void* bits = nullptr;
    HBITMAP first = MakeSection(width, height, 24, &bits);
    ASSERT_NE(first, nullptr);
    const size_t bytes = size_t(RecordOf(first).bmWidthBytes) * height;
    std::memset(bits, 0xAB, bytes);
    const size_t keptBefore = qm::platform::KeptMemoryBytes();
    ASSERT_TRUE(DeleteObject(first));
    ASSERT_GT(qm::platform::KeptMemoryBytes(), keptBefore + bytes - 1);

    BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* reused = nullptr;
    HBITMAP overwritten = qm::platform::CreateDibSectionForOverwrite(reinterpret_cast<BITMAPINFO*>(&header),
                                                                     DIB_RGB_COLORS, &reused);
    ASSERT_NE(overwritten, nullptr);
    EXPECT_EQ(qm::platform::KeptMemoryBytes(), keptBefore);
    EXPECT_EQ(static_cast<const BYTE*>(reused)[bytes / 2], 0xAB);  // the very block, not cleared
    std::memset(reused, 0xCD, bytes);
    ASSERT_TRUE(DeleteObject(overwritten));

    HBITMAP zeroed = MakeSection(width, height, 24, &bits);
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(qm::platform::KeptMemoryBytes(), keptBefore);
    const std::vector<BYTE> zeros(bytes, 0);
    EXPECT_EQ(std::memcmp(bits, zeros.data(), bytes), 0);
    ASSERT_TRUE(DeleteObject(zeroed));
}

TEST(DibSectionDrawing, DrawingReachesTheBitsOfEveryLayout)
{
    // Depth, height sign: bottom-up and top-down rows, in place and through a copy.
    const struct {
        WORD depth;
        int height;
    } cases[] = {{24, 3}, {24, -3}, {32, 3}, {32, -3}, {16, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " bits, height " << c.height);
        void* bits = nullptr;
        HBITMAP section = MakeSection(5, c.height, c.depth, &bits);
        ASSERT_NE(section, nullptr);
        {
            MemoryDC memory(section);
            ASSERT_NE(memory.previous, nullptr);
            memory.dc.FillSolidRect(0, 0, 5, 3, RGB(0, 0, 255));
            memory.dc.FillSolidRect(1, 0, 2, 1, RGB(255, 0, 0));
            // The bits are current without leaving the context.
            const BYTE* top = PictureRow(section, 0);
            const BYTE* bottom = PictureRow(section, 2);
            if (c.depth == 16) {
                EXPECT_EQ(top[2] | (top[3] << 8), 0x7C00);    // red in 5-5-5
                EXPECT_EQ(bottom[0] | (bottom[1] << 8), 0x1F);  // blue
            } else {
                const int n = c.depth / 8;
                EXPECT_EQ(top[n * 1 + 2], 255);
                EXPECT_EQ(top[n * 1 + 0], 0);
                EXPECT_EQ(top[0], 255);  // pixel 0 of the top row stays blue
                EXPECT_EQ(bottom[n * 1 + 0], 255);
            }
            // Bits written by hand are what the context reads next.
            BYTE* row = const_cast<BYTE*>(PictureRow(section, 2));
            if (c.depth == 16) {
                row[8] = 0xE0;
                row[9] = 0x03;  // green
            } else {
                const int n = c.depth / 8;
                row[4 * n] = 0;
                row[4 * n + 1] = 255;
                row[4 * n + 2] = 0;
            }
            EXPECT_EQ(memory.dc.GetPixel(4, 2), RGB(0, 255, 0));
            EXPECT_EQ(memory.dc.GetPixel(1, 0), RGB(255, 0, 0));
        }
        EXPECT_TRUE(DeleteObject(section));
    }
}

TEST(DibSectionDrawing, TopDownThirtyTwoBitSectionsAreDrawnInPlace)
{
    void* bits = nullptr;
    HBITMAP section = MakeSection(4, -2, 32, &bits);
    MemoryDC memory(section);
    EXPECT_EQ(memory.dc.GetImage()->constBits(), bits);
    EXPECT_EQ(CBitmap::FromHandle(section)->GetSafeHandle(), section);
    EXPECT_EQ(memory.dc.GetCurrentBitmap()->GetSafeHandle(), section);
    BITMAP record{};
    EXPECT_EQ(memory.dc.GetCurrentBitmap()->GetBitmap(&record), static_cast<int>(sizeof record));
    EXPECT_EQ(record.bmBits, bits);
    EXPECT_EQ(record.bmWidthBytes, 16);
}

TEST(DibSectionDrawing, PaletteSectionsBlitThroughTheirColourTable)
{
    const std::vector<RGBQUAD> grey = {{0, 0, 0, 0}, {80, 80, 80, 0}, {200, 200, 200, 0}, {255, 255, 255, 0}};
    void* bits = nullptr;
    HBITMAP section = MakeSection(4, 2, 8, &bits, grey);
    ASSERT_NE(section, nullptr);
    auto* b = static_cast<BYTE*>(bits);
    // Bottom-up: stored row 0 is the bottom picture row.
    const BYTE stored[8] = {3, 3, 3, 3, 0, 1, 2, 3};
    std::memcpy(b, stored, 4);
    std::memcpy(b + 4, stored + 4, 4);
    {
        MemoryDC memory(section);
        TestCanvas target(6, 4, RGB(9, 9, 9));
        ASSERT_TRUE(target.dc.BitBlt(1, 1, 4, 2, &memory.dc, 0, 0, SRCCOPY));
        EXPECT_EQ(target.At(1, 1), RGB(0, 0, 0));
        EXPECT_EQ(target.At(2, 1), RGB(80, 80, 80));
        EXPECT_EQ(target.At(3, 1), RGB(200, 200, 200));
        EXPECT_EQ(target.At(1, 2), RGB(255, 255, 255));
        EXPECT_EQ(target.At(0, 0), RGB(9, 9, 9));
        // Drawing picks the nearest entry of the table.
        memory.dc.SetPixel(0, 1, RGB(190, 210, 200));
        EXPECT_EQ(b[0], 2);
        // A new colour table shows with the next blit; the indices stay.
        const RGBQUAD red[2] = {{0, 0, 255, 0}, {0, 255, 0, 0}};
        EXPECT_EQ(SetDIBColorTable(memory.dc.GetSafeHdc(), 0, 2, red), 2u);
        RGBQUAD back[4]{};
        EXPECT_EQ(GetDIBColorTable(memory.dc.GetSafeHdc(), 0, 4, back), 4u);
        EXPECT_EQ(back[1].rgbGreen, 255);
        ASSERT_TRUE(target.dc.BitBlt(1, 1, 4, 2, &memory.dc, 0, 0, SRCCOPY));
        EXPECT_EQ(target.At(1, 1), RGB(255, 0, 0));
        EXPECT_EQ(target.At(2, 1), RGB(0, 255, 0));
        EXPECT_EQ(b[4], 0);
    }
    EXPECT_TRUE(DeleteObject(section));
}

TEST(DibSectionDrawing, StretchBltOfASectionScalesItsPixels)
{
    void* bits = nullptr;
    HBITMAP section = MakeSection(2, 2, 24, &bits);
    auto* b = static_cast<BYTE*>(bits);
    // Bottom row (stored first): blue, green; top row: red, white.
    const BYTE stored[16] = {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0};
    std::memcpy(b, stored, 16);
    MemoryDC memory(section);
    TestCanvas target(4, 4);
    target.dc.SetStretchBltMode(COLORONCOLOR);
    ASSERT_TRUE(StretchBlt(target.dc.GetSafeHdc(), 0, 0, 4, 4, memory.dc.GetSafeHdc(), 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(target.At(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(target.At(2, 1), RGB(255, 255, 255));
    EXPECT_EQ(target.At(0, 3), RGB(0, 0, 255));
    EXPECT_EQ(target.At(3, 2), RGB(0, 255, 0));
}

TEST(DibSectionDrawing, StretchDibitsCountsTheSourceFromTheDibOrigin)
{
    // A 2 × 3 bottom-up DIB in memory: picture rows top to bottom are red,
    // green, blue.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD none;
    } info{};
    info.header = {sizeof(BITMAPINFOHEADER), 2, 3, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    const BYTE bits[24] = {255, 0, 0, 255, 0, 0, 0, 0,  0, 255, 0, 0, 255, 0, 0, 0,
                           0,   0, 255, 0, 0, 255, 0, 0};
    const auto* bmi = reinterpret_cast<const BITMAPINFO*>(&info);
    TestCanvas target(4, 6);
    target.dc.SetStretchBltMode(COLORONCOLOR);
    // Source rows 0 .. 1 from the bottom: the green and blue rows.
    EXPECT_EQ(StretchDIBits(target.dc.GetSafeHdc(), 0, 0, 4, 4, 0, 0, 2, 2, bits, bmi, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(target.At(0, 0), RGB(0, 255, 0));
    EXPECT_EQ(target.At(3, 3), RGB(0, 0, 255));
    EXPECT_EQ(target.At(0, 4), RGB(255, 255, 255));
    // The same call on a top-down DIB takes rows from the top.
    info.header.biHeight = -3;
    EXPECT_EQ(StretchDIBits(target.dc.GetSafeHdc(), 0, 0, 2, 2, 0, 0, 2, 2, bits, bmi, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(target.At(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(target.At(0, 1), RGB(0, 255, 0));
    // A band of stored rows: only row 2 from the bottom (red) is given.
    info.header.biHeight = 3;
    TestCanvas band(2, 3);
    EXPECT_EQ(SetDIBitsToDevice(band.dc.GetSafeHdc(), 0, 0, 2, 3, 0, 0, 2, 1, bits + 16, bmi, DIB_RGB_COLORS), 1);
    EXPECT_EQ(band.At(1, 0), RGB(255, 0, 0));
    EXPECT_EQ(band.At(1, 1), RGB(255, 255, 255));
    EXPECT_EQ(SetDIBitsToDevice(band.dc.GetSafeHdc(), 0, 0, 2, 3, 0, 0, 0, 3, bits, bmi, DIB_RGB_COLORS), 3);
    EXPECT_EQ(band.At(0, 2), RGB(0, 0, 255));
    // Refused: no bits, a compression nobody draws.
    EXPECT_EQ(StretchDIBits(target.dc.GetSafeHdc(), 0, 0, 2, 2, 0, 0, 2, 2, nullptr, bmi, DIB_RGB_COLORS, SRCCOPY), 0);
    info.header.biCompression = BI_RLE8;
    EXPECT_EQ(StretchDIBits(target.dc.GetSafeHdc(), 0, 0, 2, 2, 0, 0, 2, 2, bits, bmi, DIB_RGB_COLORS, SRCCOPY), 0);
}

TEST(DibSectionDrawing, ASelectedSectionIsNotDeleted)
{
    void* bits = nullptr;
    HBITMAP section = MakeSection(2, 2, 24, &bits);
    {
        MemoryDC memory(section);
        EXPECT_FALSE(DeleteObject(section));
        EXPECT_EQ(RecordOf(section).bmWidth, 2);
    }
    EXPECT_TRUE(DeleteObject(section));
}

TEST(DibSectionDrawing, ObjectsOfTheLayerAnswerTheCoreCalls)
{
    CPen pen(PS_DASH, 3, RGB(1, 2, 3));
    LOGPEN record{};
    ASSERT_EQ(GetObject(pen.GetSafeHandle(), sizeof record, &record), static_cast<int>(sizeof record));
    EXPECT_EQ(record.lopnStyle, static_cast<UINT>(PS_DASH));
    EXPECT_EQ(record.lopnWidth.x, 3);
    EXPECT_EQ(record.lopnColor, RGB(1, 2, 3));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(3, 2, 1, 32, nullptr));
    BITMAP b{};
    EXPECT_EQ(GetObject(bitmap.GetSafeHandle(), sizeof b, &b), static_cast<int>(sizeof b));
    EXPECT_EQ(b.bmWidth, 3);
    HGDIOBJ detached = bitmap.Detach();
    EXPECT_TRUE(DeleteObject(detached));
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));  // stock objects stay
    EXPECT_FALSE(DeleteObject(nullptr));
}

TEST(DibSectionDrawing, SectionsCrossBinariesWithoutATable)
{
    // Made by the other binary's copy, drawn into and blitted by ours.
    HBITMAP section = OtherBinaryMakeSection(3, 2, 0, 0, 255);
    ASSERT_NE(section, nullptr);
    {
        MemoryDC memory(section);
        ASSERT_NE(memory.previous, nullptr);
        EXPECT_EQ(memory.dc.GetPixel(2, 1), RGB(255, 0, 0));
        memory.dc.FillSolidRect(0, 0, 1, 1, RGB(0, 255, 0));
        TestCanvas target(3, 2);
        ASSERT_TRUE(target.dc.BitBlt(0, 0, 3, 2, &memory.dc, 0, 0, SRCCOPY));
        EXPECT_EQ(target.At(0, 0), RGB(0, 255, 0));
        EXPECT_EQ(target.At(1, 1), RGB(255, 0, 0));
    }
    EXPECT_EQ(OtherBinaryReadPixel(section, 0, 0), 0x00FF00);
    EXPECT_EQ(OtherBinaryReadPixel(section, 1, 0), 0xFF0000);
    // Freed by the other binary, after our layer's record of it has gone.
    EXPECT_TRUE(OtherBinaryDelete(section));

    // Made here, read there.
    void* bits = nullptr;
    HBITMAP ours = MakeSection(2, 2, 24, &bits);
    {
        MemoryDC memory(ours);
        memory.dc.FillSolidRect(0, 0, 2, 2, RGB(10, 20, 30));
    }
    EXPECT_EQ(OtherBinaryReadPixel(ours, 1, 1), 0x0A141E);
    EXPECT_TRUE(DeleteObject(ours));
}

}  // namespace dib_section_drawing_test
