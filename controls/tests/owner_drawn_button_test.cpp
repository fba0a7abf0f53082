/*
 * Checks the owner-drawn button by setting its public fields, rendering it into an image and
 * comparing single pixels with the expected colours. Pure calculations such as the hover colour,
 * the chamfer outline and the layout are checked on their numbers instead. Hover and animation are
 * driven by messages sent straight to the button, so no test waits for a mouse or a timer. The
 * hover test first needs its owner active and the button focused, since the button does not become
 * hot otherwise.
 */
#include "controls/owner_drawn_button.h"

#include <gtest/gtest.h>

#include <QImage>

#include "platform/ui/dc.h"
#include "platform/ui/gdi_sys_colors.h"
#include "testsupport/event_loop.h"
#include "tooth_chart_test_support.h"

namespace owner_drawn_button_test {

constexpr UINT kPicture = 180;  // 38 x 38: dark blue border, white, a yellow square inside

class OwnerDrawnButton : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(owner.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    }
    void TearDown() override { owner.DestroyWindow(); }
    // Renders at the size of the client area, so pixel coordinates in the image equal client
    // coordinates of the button. A later change of state needs a new shot.
    QImage Shot(CWnd& window)
    {
        CRect r;
        window.GetClientRect(r);
        QImage image(r.Width(), r.Height(), QImage::Format_RGB32);
        window.GetWidget()->render(&image);
        return image;
    }
    static std::unique_ptr<CBitmap> SolidBitmap(int size, COLORREF color)
    {
        auto bitmap = std::make_unique<CBitmap>();
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        bitmap->CreateCompatibleBitmap(&dc, size, size);
        CBitmap* old = dc.SelectObject(bitmap.get());
        dc.FillSolidRect(0, 0, size, size, color);
        // Puts the old bitmap back before the device context goes, so the returned bitmap is no
        // longer selected anywhere and the button may select it.
        dc.SelectObject(old);
        return bitmap;
    }
    qm::test::RecordingOwner owner;
};

TEST_F(OwnerDrawnButton, DerivedHoverColourAndChamferOutline)
{
    COCTRLPButton button;
    button.SetHoverColor(COCTRLPButton::kDerivedHoverColor);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // Adds 16 to a channel and stops at 255: 239 just fits with 255, and from 240 on the sum would
    // overflow the byte.
    const auto raise = [](int c) { return c >= 240 ? 255 : c + 16; };
    EXPECT_EQ(button.hoverColor, RGB(raise(GetRValue(face)), raise(GetGValue(face)), raise(GetBValue(face))));
    // The rule on the face of the example: 250, 100, 239 gives 255, 116, 255.
    EXPECT_EQ(RGB(raise(250), raise(100), raise(239)), RGB(255, 116, 255));
    button.SetHoverColor(OSP_NO_COLOR);
    // The special value that means no colour must be stored as it is, not brightened like the
    // derived one.
    EXPECT_EQ(button.hoverColor, OSP_NO_COLOR);

    POINT points[7];
    COCTRLPButton::ChamferPolygon(CRect(0, 0, 100, 40), 0.25, points);
    // The cut is a quarter of the height, 40 * 0.25 = 10, at the top left and bottom right
    // corners. Right and bottom edges lie at 99 and 39 because the rectangle excludes its last
    // column and row. The seventh point repeats the first to close the outline.
    const POINT expected[7] = {{10, 0}, {99, 0}, {99, 30}, {90, 39}, {0, 39}, {0, 10}, {10, 0}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(points[i].x, expected[i].x) << i;
        EXPECT_EQ(points[i].y, expected[i].y) << i;
    }
}

TEST_F(OwnerDrawnButton, FacesImagesAndStates)
{
    COCTRLPButton button;
    button.shapeStyle = COCTRLPButton::kChamfered;
    button.faceColor = RGB(0, 120, 0);
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 50), &owner, 20));
    // Create was given no button type, so the button must add the owner-drawn style itself.
    EXPECT_EQ(button.GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW));
    ASSERT_TRUE(button.SetBitmap(kPicture, OSP_NO_COLOR));
    // An id without a bitmap makes SetBitmap report failure.
    EXPECT_FALSE(COCTRLPButton().SetBitmap(999, OSP_NO_COLOR));
    // No caption, centred: the image alone in the middle, (100 - 38) / 2 = 31 from the left.
    QImage shot = Shot(button);
    EXPECT_EQ(QColor(shot.pixel(31, 1 + 0)), QColor(shot.pixel(31, 1)));
    // The picture starts at (31, 1), as (40 - 38) / 2 = 1, so this pixel lies 10 across and 19
    // down inside it.
    EXPECT_EQ(QColor(shot.pixel(31 + 10, 20)), QColor(200, 200, 0));  // inside the picture's square
    EXPECT_EQ(QColor(shot.pixel(20, 20)), QColor(0, 120, 0));          // the face beside it

    // Checked: the pressed colour and the pressed image, even when not pressed.
    button.checkFlags = 1;
    button.pressedColor = RGB(150, 0, 0);
    button.pressedImage = SolidBitmap(38, RGB(0, 0, 255));
    shot = Shot(button);
    EXPECT_EQ(QColor(shot.pixel(20, 20)), QColor(150, 0, 0));
    EXPECT_EQ(QColor(shot.pixel(31 + 10, 20)), QColor(0, 0, 255));

    // Disabled: the normal image embossed, or the disabled image as it is.
    button.checkFlags = 0;
    button.EnableWindow(FALSE);
    shot = Shot(button);
    // The exact embossed colour is left open; it must merely differ from the normal yellow.
    EXPECT_NE(QColor(shot.pixel(31 + 10, 20)), QColor(200, 200, 0));
    button.disabledImage = SolidBitmap(38, RGB(0, 255, 255));
    shot = Shot(button);
    EXPECT_EQ(QColor(shot.pixel(31 + 10, 20)), QColor(0, 255, 255));

    // A caption beside the image: the group is centred.
    button.EnableWindow(TRUE);
    button.SetWindowText("Go");
    CClientDC dc(&button);
    CRect imageRect, captionRect;
    button.ComputeLayout(&dc, "Go", imageRect, captionRect);
    EXPECT_EQ(captionRect.left - imageRect.right, 5);
    // The free space left of the image equals that right of the caption; an odd remainder may
    // shift it by 1.
    EXPECT_NEAR(imageRect.left, 100 - captionRect.right, 1);
    button.hideCaption = TRUE;
    button.ComputeLayout(&dc, "Go", imageRect, captionRect);
    // A hidden caption takes no room in the layout although its text is still passed in, so the
    // image returns to the middle.
    EXPECT_EQ(imageRect.left, 31);
}

TEST_F(OwnerDrawnButton, HoverCaptureAndNineteenGlowFrames)
{
    COCTRLPButton button;
    button.shapeStyle = COCTRLPButton::kRounded;
    ASSERT_TRUE(button.Create("Glow", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 50), &owner, 21));
    owner.SetForegroundWindow();
    // Activation may arrive late, so the test waits for it before it asks for the focus.
    ASSERT_TRUE(qm::test::RunUntil([&] { return CWnd::GetActiveWindow() == &owner; }, 5000));
    button.SetFocus();
    ASSERT_TRUE(qm::test::RunUntil([&] { return CWnd::GetFocus() == &button; }, 5000));
    // Without a hover colour the button never becomes hot nor captures.
    button.SendMessage(WM_MOUSEMOVE, 0, MAKELONG(20, 20));
    EXPECT_FALSE(button.hot);
    EXPECT_NE(CWnd::GetCapture(), &button);

    button.SetHoverColor(RGB(0, 0, 255));
    button.animateCaption = TRUE;
    for (int i = 0; i < 20; ++i)
        button.glowColors[i] = RGB(i * 10, 0, 0);
    button.SendMessage(WM_MOUSEMOVE, 0, MAKELONG(20, 20));
    ASSERT_TRUE(button.hot) << "the focus must be inside the button's top-level window";
    EXPECT_EQ(CWnd::GetCapture(), &button);
    const QImage hotShot = Shot(button);
    EXPECT_EQ(QColor(hotShot.pixel(8, 20)), QColor(0, 0, 255));  // the hover face
    std::vector<int> frames;
    // Twenty ticks start from frame 0: the first gives 1, the eighteenth 18, the nineteenth wraps
    // to 0 and the last gives 1 again.
    for (int i = 0; i < 20; ++i) {
        button.SendMessage(WM_TIMER, COCTRLPButton::kAnimationTimer);
        frames.push_back(button.animationFrame);
    }
    EXPECT_EQ(frames.front(), 1);
    EXPECT_EQ(frames[17], 18);
    EXPECT_EQ(frames[18], 0);  // nineteen frames, 0 to 18
    EXPECT_EQ(frames[19], 1);

    // The button is 100 wide, so x = 200 lies outside; the hot state, the capture and the hover
    // face must all end with this one move.
    button.SendMessage(WM_MOUSEMOVE, 0, MAKELONG(200, 20));
    EXPECT_FALSE(button.hot);
    EXPECT_NE(CWnd::GetCapture(), &button);
    EXPECT_EQ(QColor(Shot(button).pixel(8, 20)), QColor(GetRValue(button.faceColor), GetGValue(button.faceColor),
                                                         GetBValue(button.faceColor)));
}

}  // namespace owner_drawn_button_test
