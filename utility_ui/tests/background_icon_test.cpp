/*
 * Builds icons from a colour bitmap and a mask bitmap, then checks their reported size and how
 * they flatten onto a background colour. Images are drawn as QImage, turned into bitmaps and
 * passed by handle to CreateIconIndirect; finished bitmaps are read back pixel by pixel. Null,
 * destroyed and incomplete icons are covered too.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "platform/ui/dc.h"
#include "platform/ui/gdi_qt.h"
#include "platform/ui/icon.h"
#include "platform/ui/ui_application.h"
#include "utility_ui/background_drawing.h"

namespace background_icon_test {

// A 16 x 8 icon: red on the left half, transparent (mask set) on the right.
HICON MakeHalfIcon()
{
    QImage colour(16, 8, QImage::Format_RGB32);
    colour.fill(qRgb(255, 0, 0));
    QImage mask(16, 8, QImage::Format_RGB32);
    mask.fill(qRgb(0, 0, 0));
    for (int y = 0; y < 8; ++y)
        for (int x = 8; x < 16; ++x)
            mask.setPixel(x, y, qRgb(255, 255, 255));
    CBitmap colourBitmap;
    CBitmap maskBitmap;
    EXPECT_TRUE(qm::ui::CreateBitmapFromImage(colourBitmap, colour));
    EXPECT_TRUE(qm::ui::CreateBitmapFromImage(maskBitmap, mask));
    // Both bitmaps are locals that end with this function, while callers go on using the icon, so
    // the icon must not depend on them.
    ICONINFO info{TRUE, 0, 0, static_cast<HBITMAP>(maskBitmap.GetSafeHandle()),
                  static_cast<HBITMAP>(colourBitmap.GetSafeHandle())};
    return CreateIconIndirect(&info);
}

// Masks off the top byte, since QImage reports an opaque alpha of 0xFF for RGB32 images; callers
// can then compare with plain 0xRRGGBB values.
QRgb Pixel(CBitmap& bitmap, int x, int y)
{
    return qm::ui::BitmapImage(bitmap)->pixel(x, y) & 0xFFFFFFu;
}

class BackgroundIcons : public ::testing::Test {
protected:
    void SetUp() override { qm::platform::ui::EnsureApplication(); }
};

TEST_F(BackgroundIcons, AnIconBecomesABitmapWithTheBackgroundWhereItIsTransparent)
{
    HICON icon = MakeHalfIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(OSPGetIconSize(icon), CSize(16, 8));

    CBitmap* bitmap = OSPIconToBitmap(icon, RGB(0, 0, 255));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetBitmapDimension(), CSize(16, 8));
    EXPECT_EQ(Pixel(*bitmap, 2, 3), 0xFF0000u);   // the icon's own colour
    EXPECT_EQ(Pixel(*bitmap, 12, 3), 0x0000FFu);  // RGB(0, 0, 255) as Qt's 0xRRGGBB
    // The caller owns the returned bitmap, and the icon still has to be destroyed separately.
    delete bitmap;
    EXPECT_TRUE(DestroyIcon(icon));
}

TEST_F(BackgroundIcons, MissingAndForeignIconsHaveNoSizeAndNoBitmap)
{
    HICON icon = MakeHalfIcon();
    // The stale handle is kept on purpose: the loop below needs a non-null value that no longer
    // names an icon.
    ASSERT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon));
    for (HICON gone : {static_cast<HICON>(nullptr), icon}) {
        EXPECT_EQ(OSPGetIconSize(gone), CSize(0, 0));
        EXPECT_EQ(OSPIconToBitmap(gone, RGB(1, 2, 3)), nullptr);
    }
    ICONINFO empty{};
    EXPECT_EQ(CreateIconIndirect(&empty), nullptr);
    EXPECT_EQ(CreateIconIndirect(nullptr), nullptr);
}

TEST_F(BackgroundIcons, AMaskOnlyIconMeasuresItsMask)
{
    // Upper half transparency, lower half the image: 8 x 16 gives an 8 x 8 icon.
    QImage mask(8, 16, QImage::Format_RGB32);
    mask.fill(qRgb(0, 0, 0));
    for (int x = 0; x < 8; ++x)
        mask.setPixel(x, 12, qRgb(255, 255, 255));
    CBitmap maskBitmap;
    ASSERT_TRUE(qm::ui::CreateBitmapFromImage(maskBitmap, mask));
    ICONINFO info{TRUE, 0, 0, static_cast<HBITMAP>(maskBitmap.GetSafeHandle()), nullptr};
    HICON icon = CreateIconIndirect(&info);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(OSPGetIconSize(icon), CSize(8, 16));
    DestroyIcon(icon);
}

}  // namespace background_icon_test
