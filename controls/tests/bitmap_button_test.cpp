#include "controls/bitmap_button.h"

#include <gtest/gtest.h>

#include <QImage>

#include "platform/ui/dc_window.h"
#include "tooth_chart_test_support.h"

namespace bitmap_button_test {

constexpr UINT kPicture = 180;  // 38 x 38: dark blue border, white, a yellow square inside

TEST(BitmapButton, ImageCaptionAndStates)
{
    qm::platform::ui::EnsureApplication();
    qm::test::RecordingOwner owner;
    ASSERT_TRUE(owner.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    COCTRLPBitmapButton button;
    ASSERT_TRUE(button.Create("Open", WS_CHILD | WS_VISIBLE, CRect(10, 10, 160, 60), &owner, 30));
    EXPECT_EQ(button.GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW));
    EXPECT_FALSE(button.SetBitmap(999, OSP_NO_COLOR));
    ASSERT_TRUE(button.SetBitmap(kPicture, OSP_NO_COLOR));
    EXPECT_EQ(button.imageInfo.bmWidth, 38);

    // Centred together: the caption starts one gap after the image.
    CClientDC dc(&button);
    CRect imageRect, captionRect;
    button.ComputeLayout(&dc, "Open", imageRect, captionRect);
    EXPECT_EQ(captionRect.left, imageRect.right + 5);
    EXPECT_EQ(imageRect.top, (50 - 38) / 2);
    button.centerContent = FALSE;
    button.ComputeLayout(&dc, "Open", imageRect, captionRect);
    EXPECT_EQ(imageRect.left, 5);
    EXPECT_EQ(captionRect.left, 43);  // right at the image's right edge

    QImage shot(150, 50, QImage::Format_RGB32);
    button.GetWidget()->render(&shot);
    EXPECT_EQ(QColor(shot.pixel(5 + 15, 6 + 15)), QColor(200, 200, 0));
    button.EnableWindow(FALSE);
    button.GetWidget()->render(&shot);
    EXPECT_NE(QColor(shot.pixel(5 + 15, 6 + 15)), QColor(200, 200, 0));  // embossed

    // Resource 0 clears the image and succeeds.
    EXPECT_TRUE(button.SetBitmap(0, OSP_NO_COLOR));
    EXPECT_FALSE(button.image);
    EXPECT_EQ(button.imageInfo.bmWidth, 0);
    owner.DestroyWindow();
}

}  // namespace bitmap_button_test
