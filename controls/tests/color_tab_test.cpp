/*
 * Renders one tab control into an image and checks single pixels and the tab's width. The same
 * control goes through three states: text only, with a picture, then disabled. Each width is
 * compared with the one before, so the order of the steps matters.
 */
#include "controls/color_tab.h"

#include <gtest/gtest.h>

#include <QImage>

#include "tooth_chart_test_support.h"

namespace color_tab_test {

constexpr UINT kPicture = 180;  // 38 x 38 in the tests' resources

TEST(ColorTab, DrawsATabOnItsBaseLineAndDropsThePictureWhenDisabled)
{
    qm::platform::ui::EnsureApplication();
    qm::test::RecordingOwner owner;
    ASSERT_TRUE(owner.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 100), nullptr, 0));
    COCTRLPColorTab tab;
    ASSERT_TRUE(tab.Create("Images", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 40), &owner, 4));
    tab.background.SetColor(RGB(255, 255, 255));
    tab.frameColor = RGB(0, 120, 0);
    const auto shot = [&] {
        QImage image(300, 40, QImage::Format_RGB32);
        tab.GetWidget()->render(&image);
        return image;
    };
    tab.RedrawNow();
    QImage image = shot();
    const CRect plain = tab.GetTabRect();
    ASSERT_GT(plain.Width(), 0);
    EXPECT_EQ(QColor(image.pixel(plain.right + 20, 39)), QColor(0, 120, 0));     // base line
    EXPECT_EQ(QColor(image.pixel(plain.right + 20, 10)), QColor(255, 255, 255));  // background
    EXPECT_EQ(QColor(image.pixel(1, 30)), QColor(0, 120, 0));                     // square lower corner
    EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(255, 255, 255));                  // rounded upper corner

    tab.SetBitmap(kPicture, RGB(255, 255, 255));
    tab.RedrawNow();
    const int withPicture = tab.GetTabRect().Width();
    // The text is the same as before, so the growth comes from the picture alone: its 38 pixels of
    // width and 10 more.
    EXPECT_EQ(withPicture, plain.Width() + 38 + 10);
    image = shot();
    EXPECT_EQ(QColor(image.pixel(5, 1)), QColor(0, 0, 160));  // the picture's border at its place
    tab.EnableControl(FALSE);
    // Only 5 of the 48 added pixels go, so the disabled tab stays 43 wider than the plain one
    // although the picture is no longer drawn.
    EXPECT_EQ(tab.GetTabRect().Width(), withPicture - 5);
    image = shot();
    EXPECT_NE(QColor(image.pixel(5, 1)), QColor(0, 0, 160));
    owner.DestroyWindow();
}

}  // namespace color_tab_test
