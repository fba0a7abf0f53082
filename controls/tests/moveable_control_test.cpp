/*
 * Drives the movable control and its divider subclass inside a 400 x 300 popup, checking final
 * positions rather than internal steps. The fixture creates the popup before a test body runs, and
 * the tests read positions back in its client coordinates. The popup also records the messages it
 * receives, so a test can wait for the control's move notification. Limits come from the margins
 * and neighbouring windows, and a requested move is cut down to them before it is applied.
 */
#include "controls/moveable_control.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QImage>

#include <tuple>

#include "testsupport/event_loop.h"
#include "tooth_chart_test_support.h"

namespace moveable_control_test {

class MoveableControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        // A failed assertion here makes the framework skip the test body, so no test runs without
        // its parent window.
        ASSERT_TRUE(parent.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(50, 50, 450, 350), nullptr, 0));
    }
    void TearDown() override { parent.DestroyWindow(); }
    CRect InParent(CWnd& window)
    {
        CRect r;
        window.GetWindowRect(r);
        parent.ScreenToClient(r);
        return r;
    }
    qm::test::RecordingOwner parent;  // 400 x 300
};

TEST_F(MoveableControl, StaysInsideMarginsAndNeighbours)
{
    COCTRLPMoveableControl control;
    ASSERT_TRUE(control.Create(CRect(20, 20, 60, 60), &parent, 5));
    const HWND first = control.GetSafeHwnd();
    // The second rectangle is ignored too: the later position still has top 20 and size 40 x 40.
    EXPECT_TRUE(control.Create(CRect(0, 0, 10, 10), &parent, 5));  // the window exists already
    EXPECT_EQ(control.GetSafeHwnd(), first);
    EXPECT_STREQ(control.GetClassName(), "OCTRLPMoveableControlWnd");

    // A fraction of 0.25 overrides the pixel margin: 100 pixels of the 400.
    control.SetMargins(5, 0, 0, 0);
    control.SetMargins(0.25, 0.0, 0.0, 0.0);
    control.notifyWindow = &parent;
    control.notifyMessage = WM_USER + 3;
    control.notifyParameter = 9;
    // The left edge at 20 lies before the limit of 100, so the control shifts right by 80 and
    // keeps its size.
    control.Reposition();
    EXPECT_EQ(InParent(control), CRect(100, 20, 140, 60));
    // The notification is awaited through the event loop, since it need not have arrived when
    // Reposition returns.
    ASSERT_TRUE(qm::test::RunUntil([&] { return !parent.received.empty(); }));
    EXPECT_EQ(parent.received.front(),
              (qm::test::Received{WM_USER + 3, 9, reinterpret_cast<LPARAM>(control.GetSafeHwnd())}));
    EXPECT_FALSE(control.MoveBy(-50, 0, nullptr));  // already at the edge: no move, no message

    CWnd right, lower;
    ASSERT_TRUE(right.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(300, 0, 400, 300), &parent, 6));
    ASSERT_TRUE(lower.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 250, 300, 300), &parent, 7));
    control.rightNeighbour = &right;
    control.lowerNeighbour = &lower;
    CRect allowed;
    control.GetAllowedRect(&allowed);
    EXPECT_EQ(allowed, CRect(100, 0, 300, 250));
    POINT anchor{0, 0};
    // From (100, 20), a 40 x 40 control can reach left 300 - 40 = 260 and top 250 - 40 = 210, so
    // the shift is 160 and 190.
    EXPECT_TRUE(control.MoveBy(500, 500, &anchor));
    EXPECT_EQ(InParent(control), CRect(260, 210, 300, 250));
    EXPECT_EQ(anchor.x, 160);  // only the shift applied
    EXPECT_EQ(anchor.y, 190);

    // Wider than the allowed area: placed at its left edge.
    control.SetWindowPos(nullptr, 0, 0, 250, 40, SWP_NOZORDER | SWP_NOMOVE);
    control.Reposition();
    EXPECT_EQ(InParent(control).left, 100);
}

TEST_F(MoveableControl, DividerDraggedDiagonallyMovesOnlyAcross)
{
    COCTRLPMoveableControl_LRUP divider;
    EXPECT_EQ(divider.moveFlags, COCTRLPMoveableControl::kMoveHorizontally);
    ASSERT_TRUE(divider.CreateOriented(FALSE, CRect(150, 0, 161, 300), &parent, 8));
    qm::test::SendMouse(divider, QEvent::MouseButtonPress, CPoint(5, 100));
    EXPECT_TRUE(divider.dragging);
    // Mouse points are relative to the divider before it moves: 35 - 5 gives 30, taking the left
    // edge from 150 to 180.
    qm::test::SendMouse(divider, QEvent::MouseMove, CPoint(35, 140));  // 30 across, 40 down
    EXPECT_EQ(InParent(divider), CRect(180, 0, 191, 300));
    // The anchor followed the 30 pixels applied: the divider stays under the mouse.
    CPoint screen(5, 140);
    divider.ClientToScreen(&screen);
    EXPECT_EQ(divider.dragAnchor.x, screen.x);
    // The release applies its own last step: 15 - 5 moves the divider another 10 pixels.
    qm::test::SendMouse(divider, QEvent::MouseButtonRelease, CPoint(15, 100));
    EXPECT_FALSE(divider.dragging);
    EXPECT_EQ(InParent(divider), CRect(190, 0, 201, 300));

    // The cursor tells the direction.
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(divider.GetWidget(), &move);
    EXPECT_EQ(divider.GetWidget()->cursor().shape(), Qt::SizeHorCursor);

    // The grip of an 11 x 300 divider (height taken as 299, centre 5, 149):
    // arrows pointing left and right, their bases beside the middle column.
    QImage shot(11, 300, QImage::Format_RGB32);
    divider.GetWidget()->render(&shot);
    for (const auto& [x, y, black] : {std::tuple{4, 145, true}, {4, 152, true}, {1, 148, true}, {7, 145, true},
                                      {10, 148, true}, {5, 149, false}, {1, 150, false}, {4, 144, false}})
        EXPECT_EQ(QColor(shot.pixel(x, y)) == QColor(Qt::black), black) << x << "," << y;

    COCTRLPMoveableControl_LRUP upDown;
    ASSERT_TRUE(upDown.CreateOriented(TRUE, CRect(0, 100, 400, 111), &parent, 9));
    EXPECT_EQ(upDown.moveFlags, COCTRLPMoveableControl::kMoveVertically);
    // The horizontal part is dropped, yet the call reports a move because 30 pixels down were
    // applied.
    EXPECT_TRUE(upDown.MoveBy(30, 30, nullptr));
    EXPECT_EQ(InParent(upDown), CRect(0, 130, 400, 141));
}

}  // namespace moveable_control_test
