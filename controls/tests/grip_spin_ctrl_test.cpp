/*
 * Checks a spin control whose middle part can be dragged, by sending it mouse events and reading
 * its position, its pressed part and its painted pixels. The fixture's popup window is parent to
 * every spin and also collects the UDN_DELTAPOS notices. Most checks follow the path of press,
 * move and release; the screen-proportional ones set the drag fields by hand and call the
 * calculation alone. The spins are local to the test bodies, so they are gone before TearDown
 * destroys their parent.
 */
#include "controls/grip_spin_ctrl.h"

#include <gtest/gtest.h>

#include <QImage>

#include <vector>

#include "platform/ui/cursor.h"
#include "platform/ui/gdi_sys_colors.h"
#include "tooth_chart_test_support.h"

namespace grip_spin_ctrl_test {

// Keeps the notices in the order they arrive. iPos is the position before the change, so {50, 1}
// reports a step from 50 to 51.
class ChangeRecorder : public CWnd {
public:
    std::vector<std::pair<int, int>> deltas;  // (position, delta) of UDN_DELTAPOS
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override
    {
        auto* change = reinterpret_cast<NMUPDOWN*>(lParam);
        if (change->hdr.code == UDN_DELTAPOS)
            deltas.emplace_back(change->iPos, change->iDelta);
        *result = 0;
        // TRUE marks the notice as handled, and the zero result lets the change go ahead; a
        // non-zero one would refuse it.
        return TRUE;
    }
};

class GripSpin : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(owner.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(100, 100, 400, 300), nullptr, 0));
    }
    void TearDown() override { owner.DestroyWindow(); }
    // A vertical spin 20 x 40 at (10, 10): arrows above 18 and below 22, the grip between.
    void MakeVertical(COCTRLPSpinCtrl& spin)
    {
        ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 30, 50), &owner, 5));
        spin.SetRange32(0, 100);
        spin.SetPos(50);
    }
    void Press(COCTRLPSpinCtrl& spin, CPoint p) { qm::test::SendMouse(spin, QEvent::MouseButtonPress, p); }
    void Move(COCTRLPSpinCtrl& spin, CPoint p) { qm::test::SendMouse(spin, QEvent::MouseMove, p); }
    void Release(COCTRLPSpinCtrl& spin, CPoint p) { qm::test::SendMouse(spin, QEvent::MouseButtonRelease, p); }
    ChangeRecorder owner;
};

TEST_F(GripSpin, SplitsItsLengthIntoArrowsAndGrip)
{
    // The grip takes 4 pixels around the middle: 40 / 2 = 20 gives 18 and 22, 60 / 2 = 30 gives 28
    // and 32. In the 8-pixel case 5 pixels are kept from each end, so the second boundary is 8 - 5
    // = 3 and lies before the first.
    const struct {
        BOOL grip;
        DWORD style;
        CRect rect;
        int first, second;
    } cases[] = {
        {TRUE, 0, CRect(0, 0, 20, 40), 18, 22},
        {FALSE, 0, CRect(0, 0, 20, 41), 20, 21},  // a 1-pixel separator
        {FALSE, 0, CRect(0, 0, 20, 40), 20, 20},
        {TRUE, UDS_HORZ, CRect(0, 0, 60, 20), 28, 32},
        {TRUE, 0, CRect(0, 0, 20, 8), 5, 3},  // too short: the margins stand
    };
    for (const auto& c : cases) {
        COCTRLPSpinCtrl spin(c.grip);
        ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE | c.style, c.rect, &owner, 6));
        spin.ComputeParts();
        EXPECT_EQ(spin.firstBoundary, c.first) << c.rect.Height();
        EXPECT_EQ(spin.secondBoundary, c.second) << c.rect.Height();
        EXPECT_EQ(spin.horizontal, (c.style & UDS_HORZ) != 0);
        EXPECT_EQ(spin.dragCursor, c.style & UDS_HORZ ? spin.horizontalCursor : spin.verticalCursor);
    }
}

TEST_F(GripSpin, DraggingTheGripUpIncreasesWithinTheRangeReadAtTheStart)
{
    COCTRLPSpinCtrl spin;
    MakeVertical(spin);
    ASSERT_NE(spin.verticalCursor, nullptr);  // the named cursor resources
    ASSERT_NE(spin.horizontalCursor, nullptr);
    EXPECT_NE(spin.verticalCursor, spin.horizontalCursor);

    Press(spin, CPoint(10, 20));
    EXPECT_EQ(spin.pressedPart, COCTRLPSpinCtrl::kGrip);
    EXPECT_EQ(CWnd::GetCapture(), &spin);
    EXPECT_EQ(spin.GetPos(), 50);
    Move(spin, CPoint(10, 8));  // 12 up
    EXPECT_EQ(spin.GetPos(), 62);
    Move(spin, CPoint(10, 25));
    EXPECT_EQ(spin.GetPos(), 45);
    spin.SetRange32(0, 1000);  // read at the start: the drag keeps 0..100
    // With the new range this move would give 50 + 320 = 370; stopping at 100 shows that the old
    // limit still holds.
    Move(spin, CPoint(10, -300));
    EXPECT_EQ(spin.GetPos(), 100);
    Move(spin, CPoint(10, 400));
    EXPECT_EQ(spin.GetPos(), 0);
    // The release sets the position as well, counted from the press and not from the last move: 50
    // + (20 - 17) = 53, although the position had just been 0.
    Release(spin, CPoint(10, 17));  // 3 up from the start
    EXPECT_EQ(spin.GetPos(), 53);
    EXPECT_EQ(spin.pressedPart, COCTRLPSpinCtrl::kNone);
    EXPECT_NE(CWnd::GetCapture(), &spin);
    EXPECT_TRUE(owner.deltas.empty());  // not in notify mode

    // A horizontal one grows to the right; screen-proportional mode scales.
    COCTRLPSpinCtrl across;
    ASSERT_TRUE(across.Create(WS_CHILD | WS_VISIBLE | UDS_HORZ, CRect(10, 60, 70, 80), &owner, 7));
    across.SetRange32(-10, 10);
    across.SetPos(0);
    Press(across, CPoint(30, 10));
    Move(across, CPoint(34, 10));
    EXPECT_EQ(across.GetPos(), 4);
    Release(across, CPoint(34, 10));
    // The drag is over, so the fields can be set by hand and the result does not depend on the
    // real screen. From 0 the way up gives 10 × 1000 / 1000 = 10 and the way down 10 × 0 / 100 =
    // 0; the larger step counts.
    across.dragMode = 1;
    across.startValue = 0;
    across.rangeMinimum = 0;
    across.rangeMaximum = 1000;
    across.dragOrigin = 100;
    across.screenExtent = 1101;  // 1000 pixels to the right, 100 to the left
    EXPECT_EQ(across.ComputeDragValue(10), 10);
    across.startValue = 500;
    EXPECT_EQ(across.ComputeDragValue(10), 550);  // 10 × 500 / 100 beats 10 × 500 / 1000
    across.dragMode = 7;
    EXPECT_EQ(across.ComputeDragValue(10), 0);
}

TEST_F(GripSpin, DoubleClickingTheGripJumpsToAnEnd)
{
    // From an end the jump goes to the other end, from in between to the nearer one; the exact
    // middle, 50, goes up.
    const struct {
        int from, to;
    } cases[] = {{0, 100}, {100, 0}, {30, 0}, {70, 100}, {50, 100}};
    for (const auto& c : cases) {
        COCTRLPSpinCtrl spin;
        MakeVertical(spin);
        spin.SetPos(c.from);
        Press(spin, CPoint(10, 20));
        Release(spin, CPoint(10, 20));  // the first click only remembers its time
        EXPECT_EQ(spin.GetPos(), c.from);
        EXPECT_NE(spin.lastClickTime, 0u);
        Press(spin, CPoint(10, 20));
        // Set afresh between press and release, so the pair counts as a double click however
        // slowly the test runs.
        spin.lastClickTime = COCTRLPSpinCtrl::Now();  // the second follows at once
        Release(spin, CPoint(10, 20));
        EXPECT_EQ(spin.GetPos(), c.to) << c.from;
        EXPECT_EQ(spin.lastClickTime, 0u);
    }
}

TEST_F(GripSpin, NotifyModeReportsEveryChangeAndDragsFromZero)
{
    COCTRLPSpinCtrl spin;
    MakeVertical(spin);
    spin.SetRange32(-100, 100);
    spin.SetPos(0);
    spin.notify = TRUE;
    Press(spin, CPoint(10, 20));
    EXPECT_EQ(spin.startValue, 0);
    Move(spin, CPoint(10, 15));
    Move(spin, CPoint(10, 12));
    Move(spin, CPoint(10, 18));
    Release(spin, CPoint(10, 18));
    // The distances from the press are 5, 8 and 2 pixels, which makes the steps 5, 3 and -6. The
    // release at the same point still sends a notice, with delta 0.
    EXPECT_EQ(owner.deltas, (std::vector<std::pair<int, int>>{{0, 5}, {5, 3}, {8, -6}, {2, 0}}));
    EXPECT_EQ(spin.SetPosNotify(-7), 2);
    EXPECT_EQ(owner.deltas.back(), std::make_pair(2, -9));
}

TEST_F(GripSpin, ArrowsStepAsTheStandardControlAndPaintPushed)
{
    COCTRLPSpinCtrl spin;
    MakeVertical(spin);
    // y 3 lies before the boundary at 18 and y 35 beyond the one at 22. The arrow sends its notice
    // although notify is off.
    Press(spin, CPoint(10, 3));
    EXPECT_EQ(spin.pressedPart, COCTRLPSpinCtrl::kFirstArrow);
    Release(spin, CPoint(10, 3));
    EXPECT_EQ(spin.GetPos(), 51);
    ASSERT_EQ(owner.deltas.size(), 1u);  // the standard step's own notice
    EXPECT_EQ(owner.deltas[0], std::make_pair(50, 1));
    Press(spin, CPoint(10, 35));
    Release(spin, CPoint(10, 35));
    EXPECT_EQ(spin.GetPos(), 50);

    COCTRLPSpinCtrl across(TRUE);
    ASSERT_TRUE(across.Create(WS_CHILD | WS_VISIBLE | UDS_HORZ, CRect(10, 60, 70, 80), &owner, 7));
    across.SetRange32(0, 10);
    across.SetPos(5);
    Press(across, CPoint(55, 10));
    Release(across, CPoint(55, 10));
    EXPECT_EQ(across.GetPos(), 6);  // the right arrow counts up
}

TEST_F(GripSpin, PaintsArrowsAndADarkSeparatorWithoutGrip)
{
    COCTRLPSpinCtrl spin(FALSE);
    ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 30, 51), &owner, 8));
    // The image has the size of the control, 20 x 41, so row 20 is the separator between the
    // boundaries 20 and 21.
    QImage image(20, 41, QImage::Format_RGB32);
    spin.GetWidget()->render(&image);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(QColor(image.pixel(10, 20)), QColor(GetRValue(face) / 2, GetGValue(face) / 2, GetBValue(face) / 2));
    EXPECT_EQ(QColor(image.pixel(10, 10)), QColor(0, 0, 0));  // inside the upper triangle
    EXPECT_EQ(QColor(image.pixel(10, 30)), QColor(0, 0, 0));  // inside the lower one
    EXPECT_EQ(QColor(image.pixel(3, 10)), QColor(GetRValue(face), GetGValue(face), GetBValue(face)));
    spin.EnableWindow(FALSE);
    spin.GetWidget()->render(&image);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    EXPECT_EQ(QColor(image.pixel(10, 10)), QColor(GetRValue(shadow), GetGValue(shadow), GetBValue(shadow)));
}

}  // namespace grip_spin_ctrl_test
