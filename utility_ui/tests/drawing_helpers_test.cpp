#include "utility_ui/drawing_helpers.h"

#include <gtest/gtest.h>

#include <QImage>

#include "platform/ui/gdi.h"
#include "platform/ui/ui_application.h"

namespace drawing_helpers_test {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

class DrawingHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        image = QImage(40, 30, QImage::Format_RGB32);
        image.fill(Qt::white);
        dc.AttachImage(&image);
    }
    void TearDown() override { dc.DetachImage(); }
    COLORREF Pixel(int x, int y) const { return dc.GetPixel(x, y); }

    QImage image;
    CDC dc;
};

TEST_F(DrawingHelpers, LineWithItsOwnPenRestoresThePrevious)
{
    CPen* before = dc.GetCurrentPen();
    OSPDrawLine(&dc, 2, 5, 30, 5, kRed, 1);
    EXPECT_EQ(Pixel(2, 5), kRed);
    EXPECT_EQ(Pixel(20, 5), kRed);
    EXPECT_EQ(Pixel(20, 6), kWhite);
    EXPECT_EQ(dc.GetCurrentPen()->GetSafeHandle(), before->GetSafeHandle());
    OSPDrawLine(nullptr, 0, 0, 1, 1, kRed, 1);
}

TEST_F(DrawingHelpers, InvertedShapesVanishWhenDrawnTwice)
{
    dc.FillSolidRect(0, 0, 40, 30, RGB(10, 20, 30));
    const QImage original = image.copy();
    OSPDrawInvertedLine(&dc, 1, 1, 30, 1);
    EXPECT_EQ(Pixel(10, 1), RGB(245, 235, 225));
    OSPDrawInvertedRectangle(&dc, 5, 5, 20, 15);
    EXPECT_EQ(Pixel(5, 10), RGB(245, 235, 225));
    EXPECT_EQ(Pixel(12, 10), RGB(10, 20, 30));  // hollow: the inside stays
    EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
    OSPDrawInvertedLine(&dc, 1, 1, 30, 1);
    OSPDrawInvertedRectangle(&dc, 5, 5, 20, 15);
    EXPECT_EQ(image, original);
}

TEST_F(DrawingHelpers, DottedFrameFillsTheGapsAndRestoresTheContext)
{
    dc.SetBkMode(TRANSPARENT);
    dc.SetBkColor(kWhite);
    OSPDrawDottedFrame(&dc, 2, 2, 30, 20, kRed, kBlue, 1);
    int red = 0, blue = 0;
    for (int x = 2; x < 30; ++x) {
        red += Pixel(x, 2) == kRed;
        blue += Pixel(x, 2) == kBlue;
    }
    EXPECT_GT(red, 5);
    EXPECT_GT(blue, 5);
    EXPECT_EQ(red + blue, 28);
    EXPECT_NE(Pixel(30, 10), kWhite);
    EXPECT_NE(Pixel(10, 20), kWhite);
    EXPECT_NE(Pixel(2, 10), kWhite);
    EXPECT_EQ(Pixel(10, 10), kWhite);
    EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
    EXPECT_EQ(dc.GetBkColor(), kWhite);
}

TEST_F(DrawingHelpers, ThickFrameOfTwoIsThreePixels)
{
    OSPDrawThickFrame(&dc, 5, 5, 25, 25, kBlue, 2);
    for (int inset = 0; inset < 3; ++inset) {
        EXPECT_EQ(Pixel(5 + inset, 15), kBlue) << inset;
        EXPECT_EQ(Pixel(24 - inset, 15), kBlue) << inset;
        EXPECT_EQ(Pixel(15, 5 + inset), kBlue) << inset;
    }
    EXPECT_EQ(Pixel(8, 15), kWhite);
    EXPECT_EQ(Pixel(4, 15), kWhite);
}

TEST_F(DrawingHelpers, InchesToPixelsOnTheScreen)
{
    EXPECT_EQ(OSPInchesToPixels(1.0, nullptr, TRUE), 96);
    EXPECT_EQ(OSPInchesToPixels(0.5, nullptr, FALSE), 48);
}

QImage ImageAtDpi(int width, int height, int dpi, QColor colour = Qt::green)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    const int dotsPerMeter = static_cast<int>(dpi / 0.0254 + 0.5);
    picture.setDotsPerMeterX(dotsPerMeter);
    picture.setDotsPerMeterY(dotsPerMeter);
    return picture;
}

TEST_F(DrawingHelpers, PrintSizeFollowsBothResolutions)
{
    QImage page(10, 10, QImage::Format_RGB32);
    CDC printer;
    printer.AttachImage(&page, 600);
    const QImage picture = ImageAtDpi(1000, 500, 100);
    EXPECT_EQ(OSPGetImagePrintSize(&printer, &picture, nullptr), CSize(6000, 3000));
    const CSize maximum(3000, 3000);
    EXPECT_EQ(OSPGetImagePrintSize(&printer, &picture, &maximum), CSize(3000, 1500));
    const CRect box(0, 0, 4000, 1000);
    EXPECT_EQ(OSPGetImagePrintSizeInRect(&printer, &picture, &box), CSize(2000, 1000));
    EXPECT_EQ(OSPGetImagePrintSize(nullptr, &picture, nullptr), CSize(0, 0));
    EXPECT_EQ(OSPGetImagePrintSize(&printer, nullptr, nullptr), CSize(0, 0));
    QImage noResolution = picture;
    noResolution.setDotsPerMeterX(1);  // below half a dot per inch
    EXPECT_EQ(OSPGetImagePrintSize(&printer, &noResolution, nullptr), CSize(0, 0));
    printer.DetachImage();
}

TEST_F(DrawingHelpers, ImageIsDrawnOnTheBottomCentred)
{
    const QImage picture = ImageAtDpi(10, 6, 96, Qt::red);
    ASSERT_TRUE(OSPDrawImageBottomCentred(&dc, CRect(0, 0, 40, 30), &picture));
    // 10 x 6 at the bottom, (40 - 10) / 2 from the left.
    EXPECT_EQ(Pixel(15, 24), kRed);
    EXPECT_EQ(Pixel(24, 29), kRed);
    EXPECT_EQ(Pixel(14, 29), kWhite);
    EXPECT_EQ(Pixel(25, 29), kWhite);
    EXPECT_EQ(Pixel(20, 23), kWhite);
    EXPECT_FALSE(OSPDrawImageBottomCentred(nullptr, CRect(0, 0, 40, 30), &picture));
    EXPECT_FALSE(OSPDrawImageBottomCentred(&dc, CRect(0, 0, 40, 30), nullptr));
}

}  // namespace drawing_helpers_test
