#include "utility_ui/image_list.h"

#include <gtest/gtest.h>

#include "background_test_support.h"

namespace image_list_test {

using namespace drawing_test;

constexpr COLORREF kPaper = RGB(9, 9, 9);
constexpr COLORREF kMask = RGB(255, 0, 255);
constexpr UINT kStrip = 7101;
constexpr UINT kNarrow = 7102;

// Cells of 16 by 12 in red, green and blue, each with a mask-coloured
// top-left pixel, and 4 spare columns that make no cell.
QImage Strip()
{
    QImage image(52, 12, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    for (int cell = 0; cell < 3; ++cell) {
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 12; ++y)
                image.setPixel(cell * 16 + x, y, colours[cell]);
        image.setPixel(cell * 16, 0, Rgb(kMask));
    }
    for (int x = 48; x < 52; ++x)
        for (int y = 0; y < 12; ++y)
            image.setPixel(x, y, qRgb(255, 255, 0));
    return image;
}

TEST(ImageLists, AStripBecomesOneImagePerCell)
{
    qm::platform::ui::EnsureApplication();
    BitmapResources resources;
    resources.Add(kStrip, Strip());
    QImage narrow(8, 8, QImage::Format_RGB32);
    narrow.fill(Qt::white);
    resources.Add(kNarrow, narrow);
    resources.Activate();

    COSPImageList list;
    ASSERT_TRUE(OSPCreateImageList(&list, kStrip, 16, 4, kMask));
    EXPECT_EQ(list.GetImageCount(), 3);
    EXPECT_EQ(list.GetImageSize(), CSize(16, 12));
    EXPECT_EQ(list.GetFlags(), OSP_ILC_COLOR8);

    Canvas canvas(40, 20, kPaper);
    ASSERT_TRUE(list.Draw(&canvas.dc, 1, CPoint(2, 3)));
    EXPECT_EQ(canvas.At(2, 3), kPaper);  // the mask colour stays transparent
    EXPECT_EQ(canvas.At(3, 3), RGB(0, 255, 0));
    EXPECT_EQ(canvas.At(17, 14), RGB(0, 255, 0));
    EXPECT_EQ(canvas.At(18, 3), kPaper);
    ASSERT_TRUE(list.Draw(&canvas.dc, 2, CPoint(20, 0)));
    EXPECT_EQ(canvas.At(25, 5), RGB(0, 0, 255));
    EXPECT_FALSE(list.Draw(&canvas.dc, 3, CPoint(0, 0)));
    EXPECT_FALSE(list.Draw(nullptr, 0, CPoint(0, 0)));

    // A strip narrower than a cell makes an empty list; a missing resource
    // or list fails.
    COSPImageList empty;
    EXPECT_TRUE(OSPCreateImageList(&empty, kNarrow, 16, 1, kMask));
    EXPECT_EQ(empty.GetImageCount(), 0);
    COSPImageList none;
    EXPECT_FALSE(OSPCreateImageList(&none, 7199, 16, 1, kMask));
    EXPECT_FALSE(none.IsCreated());
    EXPECT_FALSE(OSPCreateImageList(nullptr, kStrip, 16, 1, kMask));
}

}  // namespace image_list_test
