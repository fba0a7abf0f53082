/*
 * These tests pin where the bitmap window draws its picture and what fills the rest of the client
 * area. One window is taken through several states in sequence: a failed load, a good load, four
 * alignments, a transparent colour and finally disabled. Each check renders the widget into an
 * image and reads single pixels, so later checks rely on the state left by earlier ones.
 */
#include "controls/bitmap_window.h"

#include <gtest/gtest.h>

#include <QImage>

#include "tooth_chart_test_support.h"

namespace bitmap_window_test {

// The cell picture of the tests' resources: 38 x 38, dark blue border, white
// inside, a yellow square from (8, 8) to (29, 29).
constexpr UINT kPicture = 180;

TEST(BitmapWindow, PlacesItsBitmapByAlignment)
{
    qm::platform::ui::EnsureApplication();
    qm::test::RecordingOwner owner;
    ASSERT_TRUE(owner.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 0));
    COCTRLPBitmap window;
    ASSERT_TRUE(window.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 80), &owner, 3));
    window.background.SetColor(RGB(10, 20, 30));
    window.SetBitmap(999, OSP_NO_COLOR);
    EXPECT_EQ(window.GetBitmapSize(), CSize(0, 0));
    // Renders afresh on each call, so an image shows the window as it is at that moment.
    const auto shot = [&] {
        QImage image(100, 80, QImage::Format_RGB32);
        window.GetWidget()->render(&image);
        return image;
    };
    EXPECT_EQ(QColor(shot().pixel(50, 40)), QColor(10, 20, 30));  // only the background
    window.SetBitmap(kPicture, OSP_NO_COLOR);
    EXPECT_EQ(window.GetBitmapSize(), CSize(38, 38));
    // The 38 x 38 picture in a 100 x 80 client leaves 62 columns and 42 rows over: centring gives
    // (31, 21), right gives 62 and bottom gives 42. With left and right both set, left wins.
    const struct {
        UINT flags;
        CPoint topLeft;
    } cases[] = {
        {COCTRLPBitmap::kCentre | COCTRLPBitmap::kMiddle, {31, 21}},
        {COCTRLPBitmap::kLeft | COCTRLPBitmap::kBottom, {0, 42}},
        {COCTRLPBitmap::kLeft | COCTRLPBitmap::kRight | COCTRLPBitmap::kTop, {0, 0}},
        {COCTRLPBitmap::kRight | COCTRLPBitmap::kTop, {62, 0}},
    };
    for (const auto& c : cases) {
        window.SetAlignment(c.flags);
        const QImage image = shot();
        EXPECT_EQ(QColor(image.pixel(c.topLeft.x, c.topLeft.y)), QColor(0, 0, 160)) << c.flags;
        EXPECT_EQ(QColor(image.pixel(c.topLeft.x + 10, c.topLeft.y + 10)), QColor(200, 200, 0)) << c.flags;
        if (c.topLeft.x > 0) {
            EXPECT_EQ(QColor(image.pixel(c.topLeft.x - 1, c.topLeft.y + 1)), QColor(10, 20, 30)) << c.flags;
        }
    }
    // White drawn transparent shows the background; disabled the picture is embossed.
    window.SetAlignment(COCTRLPBitmap::kLeft | COCTRLPBitmap::kTop);
    // The colour is assigned straight to the field, so Refresh follows before the next picture is
    // taken. Pixel (3, 3) is white inside the border.
    window.transparentColor = RGB(255, 255, 255);
    window.Refresh();
    EXPECT_EQ(QColor(shot().pixel(3, 3)), QColor(10, 20, 30));
    EXPECT_TRUE(window.Enable(FALSE));
    const QImage disabled = shot();
    EXPECT_NE(QColor(disabled.pixel(10, 10)), QColor(200, 200, 0));
    owner.DestroyWindow();
}

}  // namespace bitmap_window_test
