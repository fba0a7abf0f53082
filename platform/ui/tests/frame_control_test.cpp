/*
 * Draws push button faces and icons into a bitmap in memory and reads single pixels back to check
 * them. Canvas supplies the device context, already filled with one plain colour, so a pixel still
 * in that colour proves that nothing was drawn there. The calls that must fail are checked by
 * their return value, and for the button also by the untouched fill. Colours are COLORREF values
 * with red in the low byte, so 0x0000FF is red and 0x00FFFF is yellow.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "platform/ui/dc.h"
#include "platform/ui/frame_control.h"
#include "platform/ui/gdi_sys_colors.h"
#include "platform/ui/icon.h"
#include "platform/ui/ui_application.h"

namespace frame_control_test {

class Canvas {
public:
    Canvas(int width, int height, COLORREF fill)
    {
        qm::platform::ui::EnsureApplication();
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(width, height, 1, 32, nullptr);
        previous = dc.SelectObject(&bitmap);
        const CRect all(0, 0, width, height);
        dc.FillSolidRect(&all, fill);
    }
    // Puts the earlier bitmap back before the members go. The bitmap is destroyed before dc, so
    // without this it would be deleted while still selected.
    ~Canvas() { dc.SelectObject(previous); }
    CDC dc;
    CBitmap bitmap;
    CBitmap* previous = nullptr;
};

TEST(FrameControl, PushButtonFaceIsRaisedInTheSystemColours)
{
    Canvas canvas(20, 12, 0x0000FF);
    // Right and bottom are exclusive, so the last pixel of the face is (17, 9). The outer edge is
    // checked there and at (2, 2), the inner edge one pixel further in, at (3, 3) and (16, 8).
    CRect face(2, 2, 18, 10);
    ASSERT_TRUE(DrawFrameControl(canvas.dc.GetSafeHdc(), &face, DFC_BUTTON, DFCS_BUTTONPUSH));
    EXPECT_EQ(canvas.dc.GetPixel(2, 2), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(canvas.dc.GetPixel(17, 9), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(canvas.dc.GetPixel(3, 3), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(canvas.dc.GetPixel(16, 8), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(canvas.dc.GetPixel(10, 6), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(canvas.dc.GetPixel(1, 1), COLORREF(0x0000FF));  // outside untouched

    CRect pushed(2, 2, 18, 10);
    ASSERT_TRUE(DrawFrameControl(canvas.dc.GetSafeHdc(), &pushed, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED));
    // Pushed, the top left outer edge takes the dark shadow that the raised face has at its bottom
    // right.
    EXPECT_EQ(canvas.dc.GetPixel(2, 2), GetSysColor(COLOR_3DDKSHADOW));

    Canvas other(8, 8, 0x00FF00);
    CRect rect(0, 0, 8, 8);
    // Another control type, a state without DFCS_BUTTONPUSH and a null context are each refused.
    EXPECT_FALSE(DrawFrameControl(other.dc.GetSafeHdc(), &rect, 1, DFCS_BUTTONPUSH));
    EXPECT_FALSE(DrawFrameControl(other.dc.GetSafeHdc(), &rect, DFC_BUTTON, 0));
    EXPECT_FALSE(DrawFrameControl(nullptr, &rect, DFC_BUTTON, DFCS_BUTTONPUSH));
    EXPECT_EQ(other.dc.GetPixel(4, 4), COLORREF(0x00FF00));
}

TEST(FrameControl, DrawIconExKeepsTheMaskAndStretches)
{
    qm::platform::ui::EnsureApplication();
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            picture.setPixel(x, y, qRgba(255, 255, 0, 255));  // left half yellow, right half clear
    HICON icon = qm::ui::CreateIconFromImage(picture);
    ASSERT_NE(icon, nullptr);

    Canvas canvas(20, 20, 0x0000FF);
    // Zero width and height draw the icon at its own 4 by 4 size: columns 2 and 3 are yellow,
    // columns 4 and 5 are clear.
    ASSERT_TRUE(DrawIconEx(canvas.dc.GetSafeHdc(), 2, 2, icon, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(canvas.dc.GetPixel(2, 2), COLORREF(0x00FFFF));
    EXPECT_EQ(canvas.dc.GetPixel(5, 2), COLORREF(0x0000FF));  // transparent: the target stays
    EXPECT_EQ(canvas.dc.GetPixel(4, 2), COLORREF(0x0000FF));

    // Stretched from 4 to 8 pixels, the yellow half covers columns 10 to 13 and the clear half
    // columns 14 to 17.
    ASSERT_TRUE(DrawIconEx(canvas.dc.GetSafeHdc(), 10, 10, icon, 8, 8, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(canvas.dc.GetPixel(12, 16), COLORREF(0x00FFFF));  // stretched: the left half is 4 wide
    EXPECT_EQ(canvas.dc.GetPixel(15, 16), COLORREF(0x0000FF));

    // The mask alone is not drawn, and neither is a null icon.
    EXPECT_FALSE(DrawIconEx(canvas.dc.GetSafeHdc(), 0, 0, icon, 0, 0, 0, nullptr, DI_MASK));
    EXPECT_FALSE(DrawIconEx(canvas.dc.GetSafeHdc(), 0, 0, nullptr, 0, 0, 0, nullptr, DI_NORMAL));
    DestroyIcon(icon);
}

}  // namespace frame_control_test
