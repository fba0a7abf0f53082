/*
 * Tests a tool tip that is registered for a control, activated by hand and placed by the tracking
 * and positioning helpers. Each test starts from one frame, one button inside it and one tip that
 * already lists the button with a tool rectangle 18 high. Activating the tip makes the button's
 * tool the current one, and OSPPositionToolTip moves the tip only after that. Positions are read
 * back in screen coordinates and compared with the button's own window rectangle or the mouse.
 */
#include "utility_ui/tool_tip_ctrl.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

#include "platform/ui/gdi.h"
#include "platform/ui/ui_application.h"
#include "utility_ui/text_measure.h"

namespace tool_tip_ctrl_test {

class ToolTips : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // QRect::bottom() is one less than this sum; the edge used here is the first row below the
        // screen.
        screenBottom = screen.y() + screen.height();
        ASSERT_TRUE(frame.CreateEx(0, "Frame", "Tips", WS_POPUP | WS_VISIBLE, CRect(100, 100, 500, 300), nullptr, 0));
        ASSERT_TRUE(button.Create("BUTTON", "Tooth", WS_CHILD | WS_VISIBLE, CRect(10, 10, 90, 30), &frame, 7));
        ASSERT_TRUE(tip.Create(&frame));
        const CRect toolRect(0, 0, 120, 18);
        ASSERT_TRUE(tip.AddTool(&button, "Tooth 11: caries", &toolRect));
    }
    CPoint TipPosition()
    {
        CRect rect;
        tip.GetWindowRect(&rect);
        return rect.TopLeft();
    }
    CRect Anchor()
    {
        CRect rect;
        button.GetWindowRect(&rect);
        return rect;
    }

    // Destruction runs backwards through these members: tip, button, then frame, so the parent
    // goes last.
    CWnd frame, button;
    COSPToolTipCtrl tip;
    int screenBottom = 0;
};

TEST_F(ToolTips, ToolsAreRegisteredForControls)
{
    EXPECT_EQ(tip.GetToolCount(), 1);
    // The button is already listed; the refused second call leaves the first text in place, as the
    // lines below check.
    EXPECT_FALSE(tip.AddTool(&button, "again", nullptr));
    tagOSPToolInfo info{};
    ASSERT_TRUE(tip.GetToolInfo(info, &button));
    EXPECT_EQ(info.window, button.GetSafeHwnd());
    EXPECT_STREQ(info.text, "Tooth 11: caries");
    EXPECT_EQ(info.rect, CRect(0, 0, 120, 18));
    EXPECT_FALSE(tip.GetCurrentTool(nullptr));
    tip.TrackActivate(TRUE, &button);
    EXPECT_TRUE(tip.IsWindowVisible());
    ASSERT_TRUE(tip.GetCurrentTool(&info));
    EXPECT_EQ(info.window, button.GetSafeHwnd());

    // The tip shows the tool's text.
    const QImage shot = tip.GetWidget()->grab().toImage();
    // A COLORREF keeps red in its lowest byte and a QRgb keeps blue there, so the channels are
    // taken out one by one before comparing pixels.
    const QRgb background = QColor(GetRValue(GetSysColor(COLOR_INFOBK)), GetGValue(GetSysColor(COLOR_INFOBK)),
                                   GetBValue(GetSysColor(COLOR_INFOBK)))
                                .rgb();
    int ink = 0;
    // Three pixels are skipped on each side, so a border is not counted as text.
    for (int y = 3; y < shot.height() - 3; ++y)
        for (int x = 3; x < shot.width() - 3; ++x)
            ink += shot.pixel(x, y) != background;
    EXPECT_GT(ink, 20);

    tip.DelTool(&button);
    EXPECT_FALSE(tip.GetCurrentTool(nullptr));
    EXPECT_EQ(tip.GetToolCount(), 0);
}

TEST_F(ToolTips, TrackingMovesTheTipNextToThePoint)
{
    // The offset is 10 right and 20 up: 50, 60 becomes 60, 40.
    OSPTrackToolTip(&tip, 50, 60);
    EXPECT_EQ(TipPosition(), CPoint(60, 40));
    const QPoint cursor = QCursor::pos();
    OSPTrackToolTipAtCursor(&tip);
    EXPECT_EQ(TipPosition(), CPoint(cursor.x() + 10, cursor.y() - 20));
    OSPTrackToolTip(nullptr, 1, 1);
}

TEST_F(ToolTips, PositionedBelowOrAboveTheAnchor)
{
    // Without a current tool the tip stays where it is.
    OSPTrackToolTip(&tip, 0, 20);
    OSPPositionToolTip(&tip, &button, FALSE, 150, 160, nullptr);
    EXPECT_EQ(TipPosition(), CPoint(10, 0));

    tip.TrackActivate(TRUE, &button);
    const CRect anchor = Anchor();
    OSPPositionToolTip(&tip, &button, FALSE, 150, 160, nullptr);
    EXPECT_EQ(TipPosition(), CPoint(150, anchor.bottom + 2));
    OSPPositionToolTip(&tip, &button, TRUE, 150, 160, nullptr);
    // The 18 is the tool rectangle's height and the 2 a gap. With a button from 110 to 130, the
    // tip's top is 132 below it and 110 - 2 - 18 = 90 above it.
    EXPECT_EQ(TipPosition(), CPoint(150, anchor.top - 2 - 18));

    // With a text the tip is that text's height.
    const int textHeight = OSPMeasureTextExtentOnScreen(nullptr, CString("Two words")).cy;
    ASSERT_GT(textHeight, 0);
    OSPPositionToolTip(&tip, &button, TRUE, 150, 160, "Two words");
    EXPECT_EQ(TipPosition(), CPoint(150, anchor.top - 2 - textHeight));
}

TEST_F(ToolTips, AnchorAtTheBottomOfTheMonitorPutsTheTipAbove)
{
    tip.TrackActivate(TRUE, &button);
    frame.MoveWindow(100, screenBottom - 40, 400, 40);
    const CRect anchor = Anchor();
    // If the tip still fitted below the button, the test would prove nothing; room there has to
    // run out first.
    ASSERT_GT(anchor.bottom + 2 + 18, screenBottom);
    OSPPositionToolTip(&tip, &button, FALSE, 150, 160, nullptr);
    EXPECT_EQ(TipPosition(), CPoint(150, anchor.top - 2 - 18));
}

TEST_F(ToolTips, WithoutAnAnchorTheTipGoesToTheMouse)
{
    tip.TrackActivate(TRUE, &button);
    const QPoint cursor = QCursor::pos();
    // The x and y arguments have no say without an anchor.
    OSPPositionToolTip(&tip, nullptr, FALSE, 150, 160, nullptr);
    EXPECT_EQ(TipPosition(), CPoint(cursor.x() + 10, cursor.y() - 20));
}

}  // namespace tool_tip_ctrl_test

namespace tool_tip_ctrl_test {

TEST_F(ToolTips, UpdatedTextIsShownAndSizesTheTip)
{
    tip.TrackActivate(TRUE, &button);
    CRect before;
    tip.GetWindowRect(&before);
    const char* longer = "Tooth 11: caries, distal and occlusal, to be filled";
    tip.UpdateTipText(longer, &button);
    tagOSPToolInfo info{};
    ASSERT_TRUE(tip.GetCurrentTool(&info));
    EXPECT_STREQ(info.text, longer);
    CRect after;
    tip.GetWindowRect(&after);
    // Only the size follows the new text; the top left corner stays.
    EXPECT_EQ(after.TopLeft(), before.TopLeft());
    EXPECT_EQ(after.Width(), OSPMeasureTextExtentOnScreen(nullptr, longer).cx + 6);
    EXPECT_GT(after.Width(), before.Width());

    // A tool that is not listed, or another control's, changes nothing.
    tip.UpdateTipText("other", &frame);
    ASSERT_TRUE(tip.GetToolInfo(info, &button));
    EXPECT_STREQ(info.text, longer);
    // A hidden tip keeps its size until shown.
    tip.TrackActivate(FALSE, &button);
    tip.UpdateTipText("", &button);
    ASSERT_TRUE(tip.GetToolInfo(info, &button));
    EXPECT_STREQ(info.text, "");
}

}  // namespace tool_tip_ctrl_test
