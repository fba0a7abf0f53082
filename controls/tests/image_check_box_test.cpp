/*
 * Checks a check box that paints itself from images, by comparing single rendered pixels with the
 * system colours and by clicking it with simulated mouse events. The fixture's popup window is
 * parent to the boxes and records the WM_COMMAND messages they send. A press sets the pressed and
 * tracking flags, moves switch the pressed flag, and a release inside advances the state and sends
 * one command.
 */
#include "controls/image_check_box.h"

#include <gtest/gtest.h>

#include <QImage>

#include <vector>

#include "platform/ui/gdi_sys_colors.h"
#include "tooth_chart_test_support.h"

namespace image_check_box_test {

constexpr UINT kChecked = 122, kUnchecked = 123;
constexpr COLORREF kBoxColour = 0xFFFF00;

class CommandRecorder : public CWnd {
public:
    struct Command {
        UINT id, code;
        HWND from;
    };
    std::vector<Command> commands;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // WM_COMMAND carries the control id in the low word of wParam, the notification code in
        // the high word and the control's window handle in lParam.
        commands.push_back({LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
        return TRUE;
    }
};

QColor Colour(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

class ImageCheckBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(owner.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 100), nullptr, 0));
    }
    void TearDown() override { owner.DestroyWindow(); }
    void Make(COCTRLPCheckBox& box)
    {
        ASSERT_TRUE(box.Create("Show labels", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(10, 10, 160, 30), &owner, 21));
        box.background.SetColor(RGB(255, 255, 255));
        box.SetImages(kChecked, kUnchecked, kBoxColour);
    }
    // The box is drawn at (0, 3) in a 20-pixel-high control.
    QColor BoxPixel(COCTRLPCheckBox& box, int x, int y)
    {
        QImage image(150, 20, QImage::Format_RGB32);
        box.GetWidget()->render(&image);
        // A 13-pixel image centred in 20 rows starts at (20 - 13) / 2 = 3.
        return QColor(image.pixel(x, 3 + y));
    }
    CommandRecorder owner;
};

TEST_F(ImageCheckBox, ShowsTheImageOfItsStateLookAndEnabling)
{
    COCTRLPCheckBox box;
    Make(box);
    // Two states in three looks, normal, pressed and disabled, make 6 images.
    EXPECT_EQ(box.ownImageList.GetImageCount(), 6);
    EXPECT_EQ(box.imageWidth, 13);
    EXPECT_EQ(box.imageHeight, 13);

    const QColor window = Colour(GetSysColor(COLOR_WINDOW)), ink = Colour(GetSysColor(COLOR_BTNTEXT)),
                 face = Colour(GetSysColor(COLOR_BTNFACE)), shadow = Colour(GetSysColor(COLOR_BTNSHADOW));
    // (5, 8) lies on the mark, (9, 9) in the box beside it, (0, 5) on the frame.
    EXPECT_EQ(BoxPixel(box, 5, 8), window);
    EXPECT_EQ(BoxPixel(box, 9, 9), window);
    EXPECT_EQ(BoxPixel(box, 0, 5), shadow);
    // The box was created as BS_AUTOCHECKBOX and changes its type when it paints, so this check
    // has to come after the renders above.
    EXPECT_EQ(box.GetStyle() & BS_TYPEMASK, BS_OWNERDRAW);  // from its first paint on
    EXPECT_TRUE(box.ownerDrawApplied);

    EXPECT_EQ(box.SetCheck(5), 0);  // beyond the count: checked
    EXPECT_EQ(box.state, 1);
    EXPECT_EQ(BoxPixel(box, 5, 8), ink);
    EXPECT_EQ(BoxPixel(box, 9, 9), window);

    qm::test::SendMouse(box, QEvent::MouseButtonPress, CPoint(5, 10));
    EXPECT_TRUE(box.pressed);
    // The press alone leaves the state at 1, so the mark keeps its ink colour while the box around
    // it takes the face colour.
    EXPECT_EQ(BoxPixel(box, 9, 9), face);  // the pressed look
    EXPECT_EQ(BoxPixel(box, 5, 8), ink);
    qm::test::SendMouse(box, QEvent::MouseButtonRelease, CPoint(5, 10));
    EXPECT_EQ(box.state, 0);

    // The click has taken the state back to 0; the mark must be there again for its disabled
    // colour to be seen.
    box.SetCheck(1);
    box.EnableWindow(FALSE);
    EXPECT_EQ(BoxPixel(box, 9, 9), face);
    EXPECT_EQ(BoxPixel(box, 5, 8), shadow);

    // Without images no box is drawn: the background shows there.
    COCTRLPCheckBox bare;
    ASSERT_TRUE(bare.Create("x", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(10, 40, 160, 60), &owner, 22));
    bare.background.SetColor(RGB(255, 255, 255));
    EXPECT_EQ(BoxPixel(bare, 1, -2), QColor(255, 255, 255));
}

TEST_F(ImageCheckBox, ClicksAdvanceWrapAndAreSentToTheParentOnce)
{
    COCTRLPCheckBox box;
    Make(box);
    box.stateCount = 3;
    std::vector<int> states;
    for (int i = 0; i < 4; ++i) {
        qm::test::Click(box, CPoint(40, 10));
        states.push_back(box.state);
    }
    // With three states 2 is the last one, so the third click wraps to 0.
    EXPECT_EQ(states, (std::vector<int>{1, 2, 0, 1}));
    ASSERT_EQ(owner.commands.size(), 4u);  // the control's own, none from the toolkit's box
    EXPECT_EQ(owner.commands[0].id, 21u);
    EXPECT_EQ(owner.commands[0].code, static_cast<UINT>(BN_CLICKED));
    EXPECT_EQ(owner.commands[0].from, box.GetSafeHwnd());
}

TEST_F(ImageCheckBox, PressLeaveReleaseOutsideChangesNothing)
{
    COCTRLPCheckBox box;
    Make(box);
    qm::test::SendMouse(box, QEvent::MouseButtonPress, CPoint(40, 10));
    EXPECT_TRUE(box.pressed);
    EXPECT_TRUE(box.tracking);
    EXPECT_EQ(CWnd::GetCapture(), &box);
    // x 200 is outside the 150-pixel width. Leaving drops the pressed look but keeps the tracking
    // and the capture, without which the box would not see the mouse come back.
    qm::test::SendMouse(box, QEvent::MouseMove, CPoint(200, 10));
    EXPECT_FALSE(box.pressed);
    EXPECT_TRUE(box.tracking);
    qm::test::SendMouse(box, QEvent::MouseMove, CPoint(30, 10));  // back in: pressed again
    EXPECT_TRUE(box.pressed);
    qm::test::SendMouse(box, QEvent::MouseMove, CPoint(30, 50));
    qm::test::SendMouse(box, QEvent::MouseButtonRelease, CPoint(30, 50));
    EXPECT_FALSE(box.tracking);
    EXPECT_EQ(box.state, 0);
    EXPECT_TRUE(owner.commands.empty());
    EXPECT_NE(CWnd::GetCapture(), &box);
}

TEST_F(ImageCheckBox, TakesOverAPlaceholderCheckBox)
{
    // Declared before the box, so the box that takes over its window is destroyed first.
    CButton placeholder;
    ASSERT_TRUE(placeholder.Create("From the template", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX,
                                   CRect(10, 60, 200, 80), &owner, 30));
    COCTRLPCheckBox box;
    // Attaches the box to the existing child with id 30 instead of creating a window, so the
    // caption is the placeholder's.
    ASSERT_TRUE(box.SubclassDlgItem(30, &owner));
    box.SetImages(kChecked, kUnchecked, kBoxColour);
    CString text;
    box.GetWindowText(text);
    EXPECT_EQ(text, CString("From the template"));
    qm::test::Click(box, CPoint(20, 10));
    EXPECT_EQ(box.state, 1);
    EXPECT_EQ(owner.commands.size(), 1u);
}

}  // namespace image_check_box_test
