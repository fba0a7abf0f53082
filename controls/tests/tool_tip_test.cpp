/*
 * Checks tool tips by sending mouse input to real windows and looking at the tip's state,
 * rectangle and region. An owner window hands the messages it sees to its tips, and a tip looks up
 * the tool under the cursor, may ask the owner for text, and then shows itself. The tool being
 * tracked is one value shared by the whole program, so tests also check that it is taken over and
 * cleared properly. The tips run without timers, which lets a pass through the event loop stand in
 * for the usual delays.
 */
#include "controls/tool_tip.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>

#include "platform/ui/gdi.h"
#include "platform/ui/posted_messages.h"
#include "testsupport/event_loop.h"
#include "tooth_chart_test_support.h"
#include "utility_ui/message_pump_monitors.h"

namespace tool_tip_test {

// An owner that relays its input (and its children's) to its tips.
class TipOwner : public CWnd {
public:
    // Returning FALSE lets the message go on to its window; the tips only observe it.
    BOOL PreTranslateMessage(MSG* msg) override
    {
        for (COCTRLPToolTip* tip : tips)
            tip->RelayEvent(msg);
        return FALSE;
    }
    // Plain pointers that own nothing. A tip must be taken out before it is destroyed, or the next
    // message would be relayed to freed memory.
    std::vector<COCTRLPToolTip*> tips;
    std::function<void(_OCTRLPToolTipTextRequest&)> answer;
    int asked = 0;

    // Has to run after the owner is set up to receive messages for its tips. The request arrives
    // as a pointer in wParam, and the answer writes its reply straight into it; the returned 0
    // carries no information.
    void Listen()
    {
        MapMessage(OCTRLP_TOOLTIP_GETTEXT, [this](WPARAM wParam, LPARAM) {
            ++asked;
            auto* request = reinterpret_cast<_OCTRLPToolTipTextRequest*>(wParam);
            EXPECT_EQ(request->mask, 0u);  // zeroed before the owner is asked
            if (answer)
                answer(*request);
            return LRESULT(0);
        });
    }
};

class ToolTip : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        OSPGetVirtualScreenRect(screen, TRUE);
    }
    // Objects that Qt has queued for deletion are removed here, so that none lingers into the next
    // test.
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    void MakeOwner(TipOwner& owner, const CRect& where)
    {
        // An ASSERT in a helper leaves only the helper, so the test itself would carry on after a
        // failure here.
        ASSERT_TRUE(owner.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, where, nullptr, 0));
        owner.Listen();
    }
    static void Move(CWnd& window, CPoint client) { qm::test::SendMouse(window, QEvent::MouseMove, client); }
    static void Settle() { QCoreApplication::processEvents(); }
    CRect screen;
};

TEST_F(ToolTip, ShowsAtOnceWithoutTimersAndHidesOnAClick)
{
    TipOwner owner;
    MakeOwner(owner, CRect(100, 100, 400, 300));
    CWnd tool, other;
    ASSERT_TRUE(tool.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 60), &owner, 1));
    ASSERT_TRUE(other.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(150, 10, 250, 60), &owner, 2));
    COCTRLPToolTip tip;
    // Showing while inactive keeps the result independent of which window the desktop has made
    // active during the run.
    ASSERT_TRUE(tip.Create(&owner, COCTRLPToolTip::kTimersOff | COCTRLPToolTip::kShowWhileInactive));
    EXPECT_FALSE(tip.timersOn);
    owner.tips = {&tip};
    COCTRLPToolItem* item = tip.AddTool(&tool, 0, 77);
    item->title = "Hi";

    Move(tool, CPoint(20, 20));
    // The tool is tracked as soon as the move is relayed, while the tip itself may need the event
    // loop before it shows; hence the wait on the next line.
    EXPECT_EQ(COCTRLPToolTip::GetCurrentTool(), item);
    ASSERT_TRUE(qm::test::RunUntil([&] { return tip.shown != FALSE; }));
    EXPECT_TRUE(tip.IsWindowVisible());
    // A title narrower than 65 pixels still gives a tip 75 wide, 21 below the cursor.
    EXPECT_EQ(tip.tipRect.Width(), 75);
    EXPECT_EQ(item->callerValue, 77u);
    CRect placed;
    tip.GetWindowRect(placed);
    EXPECT_EQ(placed.Width(), 75);

    // It stays while the mouse stays; a relayed click hides it at once.
    Move(tool, CPoint(30, 25));
    Settle();
    EXPECT_TRUE(tip.shown);
    qm::test::SendMouse(tool, QEvent::MouseButtonPress, CPoint(30, 25));
    // Checked without running the event loop, since the click must hide the tip during the relay
    // itself.
    EXPECT_FALSE(tip.shown);
    EXPECT_FALSE(tip.IsWindowVisible());
    qm::test::SendMouse(tool, QEvent::MouseButtonRelease, CPoint(30, 25));

    // Leaving the tool clears the program's current tool.
    Move(other, CPoint(5, 5));
    Settle();
    EXPECT_EQ(COCTRLPToolTip::GetCurrentTool(), nullptr);
    EXPECT_FALSE(tip.shown);
    owner.DestroyWindow();
}

TEST_F(ToolTip, OwnerSuppliesTextOrSuppressesTheTip)
{
    TipOwner owner;
    MakeOwner(owner, CRect(100, 100, 400, 300));
    CWnd tool, inner;
    ASSERT_TRUE(tool.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 110), &owner, 1));
    ASSERT_TRUE(inner.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(150, 60, 190, 90), &tool, 3));
    COCTRLPToolTip tip;
    ASSERT_TRUE(tip.Create(&owner, COCTRLPToolTip::kTimersOff | COCTRLPToolTip::kShowWhileInactive));
    owner.tips = {&tip};
    // With this flag the owner is asked each time the tip is about to show, and its reply can
    // change the item or refuse the tip.
    COCTRLPToolItem* item = tip.AddTool(&tool, COCTRLPToolItem::kAskOwner | COCTRLPToolItem::kTwoPart, 0);

    // A reply with show at 0 keeps the tip hidden although the owner was asked.
    owner.answer = [](_OCTRLPToolTipTextRequest& request) { request.show = 0; };
    Move(tool, CPoint(20, 20));
    Settle();
    EXPECT_EQ(owner.asked, 1);
    EXPECT_FALSE(tip.shown);
    // The cursor has to leave the tool first; otherwise the next move would be one within the same
    // tool and not a new entry.
    Move(owner, CPoint(280, 190));  // off the tool
    Settle();

    owner.answer = [](_OCTRLPToolTipTextRequest& request) {
        request.show = 1;
        // The mask names the fields the owner has filled in. It starts at 0, so a reply that sets
        // nothing changes nothing.
        request.mask = _OCTRLPToolTipTextRequest::kTitle | _OCTRLPToolTipTextRequest::kText |
                       _OCTRLPToolTipTextRequest::kPosition;
        request.title = "Sensor";
        request.text = "A long explanation that wraps onto more than one line of the tip";
        request.x = 120;
        request.y = 140;
    };
    Move(tool, CPoint(20, 20));
    Settle();
    ASSERT_TRUE(tip.shown);
    // The owner's title is stored in the item and not only used for this one showing.
    EXPECT_STREQ(item->title, "Sensor");
    EXPECT_EQ(tip.tipRect.TopLeft(), CPoint(120, 140));
    // Two parts: the text wraps in the title's width, under it.
    CClientDC dc(&owner);
    // Measured with the tip's own title font, since the height below is compared with what the tip
    // laid out.
    dc.SelectObject(tip.titleFont.get());
    const int titleHeight = dc.GetTextExtent("Sensor").cy;
    // The long text does not widen the tip; it makes it taller.
    EXPECT_EQ(tip.tipRect.Width(), 75);
    EXPECT_GT(tip.tipRect.Height(), titleHeight + 9 + 3 + 2 * 10);
    tip.Hide();

    // Over a child window inside the tool there is no tool.
    CPoint overChild(170, 75);
    tool.ClientToScreen(&overChild);
    EXPECT_EQ(tip.FindTool(overChild), nullptr);
    CPoint overTool(20, 20);
    tool.ClientToScreen(&overTool);
    EXPECT_EQ(tip.FindTool(overTool), item);
    owner.DestroyWindow();
}

TEST_F(ToolTip, BalloonAtTheRightScreenEdgeStandsLeftOfItsTool)
{
    TipOwner owner;
    // The owner touches the right edge of the screen, which leaves only 10 pixels to the right of
    // the tool, too few for a balloon.
    MakeOwner(owner, CRect(screen.right - 160, 100, screen.right, 300));
    CWnd tool;
    ASSERT_TRUE(tool.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 150, 60), &owner, 1));
    COCTRLPToolTip tip;
    ASSERT_TRUE(tip.Create(&owner, COCTRLPToolTip::kTimersOff | COCTRLPToolTip::kShowWhileInactive));
    owner.tips = {&tip};
    COCTRLPToolItem* item = tip.AddTool(&tool, COCTRLPToolItem::kBalloon | COCTRLPToolItem::kTwoPart, 0);
    item->title = "Balloon";
    item->text = "Points at its tool";
    // Right is the preferred side by default; the side really taken is kept in the tip as
    // usedSide.
    EXPECT_EQ(item->side, COCTRLPToolItem::kRight);
    Move(tool, CPoint(70, 30));
    Settle();
    ASSERT_TRUE(tip.shown);
    EXPECT_EQ(tip.usedSide, COCTRLPToolItem::kLeft);
    CRect toolOnScreen;
    tool.GetWindowRect(toolOnScreen);
    // The body ends 20 pixels short of the tool, and the pointer bridges that gap to the anchor at
    // the middle of the tool's left edge.
    EXPECT_EQ(item->tipRect.right, toolOnScreen.left - 20);
    EXPECT_EQ(item->anchor, CPoint(toolOnScreen.left, toolOnScreen.CenterPoint().y));
    // The window reaches the anchor; the pointer stands on the body's right edge.
    EXPECT_EQ(tip.tipRect.right, item->anchor.x + 1);
    // The region is relative to the window's corner, so screen positions are converted first.
    const CPoint anchor(item->anchor.x - tip.tipRect.left, item->anchor.y - tip.tipRect.top);
    // Close to its end the pointer is narrow: 3 pixels in from the anchor is inside, but 8 rows
    // higher is not.
    EXPECT_TRUE(tip.region->PtInRegion(anchor.x - 3, anchor.y));
    EXPECT_FALSE(tip.region->PtInRegion(anchor.x - 3, anchor.y - 8));
    const int bodyRight = item->tipRect.right - tip.tipRect.left;
    // A point 2 pixels beyond the body still belongs to the region, so pointer and body are
    // joined.
    EXPECT_TRUE(tip.region->PtInRegion(bodyRight + 2, anchor.y));
    EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&tip, qm::test::ScreenshotPath("tool-tip-balloon.png")));
    owner.DestroyWindow();
}

TEST_F(ToolTip, OneToolIsTrackedInTheWholeProgram)
{
    TipOwner owner;
    MakeOwner(owner, CRect(100, 100, 400, 300));
    CWnd first, second;
    ASSERT_TRUE(first.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 60), &owner, 1));
    ASSERT_TRUE(second.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(150, 10, 250, 60), &owner, 2));
    COCTRLPToolTip tipA, tipB;
    ASSERT_TRUE(tipA.Create(&owner, COCTRLPToolTip::kTimersOff | COCTRLPToolTip::kShowWhileInactive));
    ASSERT_TRUE(tipB.Create(&owner, COCTRLPToolTip::kTimersOff | COCTRLPToolTip::kShowWhileInactive));
    // Both tips see every message, including those over the other's tool.
    owner.tips = {&tipA, &tipB};
    tipA.AddTool(&first, 0, 0)->title = "First";
    COCTRLPToolItem* secondItem = tipB.AddTool(&second, 0, 0);
    secondItem->title = "Second";
    Move(first, CPoint(20, 20));
    Settle();
    ASSERT_TRUE(tipA.shown);
    Move(second, CPoint(20, 20));
    Settle();
    // Entering the second tool hides the first tip although that tip was not told to hide; the
    // shared current tool now belongs to the second.
    EXPECT_FALSE(tipA.shown);
    EXPECT_TRUE(tipB.shown);
    EXPECT_EQ(COCTRLPToolTip::GetCurrentTool(), secondItem);
    owner.tips = {&tipA};
    owner.DestroyWindow();
}

// Without show-while-inactive a tip shows only while its owner's window is active.
TEST_F(ToolTip, ShowsOnlyWhileItsWindowIsActive)
{
    TipOwner owner, other;
    MakeOwner(owner, CRect(100, 100, 400, 300));
    MakeOwner(other, CRect(450, 100, 600, 300));
    CWnd tool;
    ASSERT_TRUE(tool.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 60), &owner, 1));
    COCTRLPToolTip tip;
    ASSERT_TRUE(tip.Create(&owner, COCTRLPToolTip::kTimersOff));
    // The owner is a top-level window and therefore its own main window.
    EXPECT_EQ(tip.mainWindow, &owner);
    owner.tips = {&tip};
    tip.AddTool(&tool, 0, 0)->title = "Active";
    other.SetForegroundWindow();
    // A change of the active window may take effect only later, so the test waits for it before
    // moving the mouse.
    ASSERT_TRUE(qm::test::RunUntil([&] { return CWnd::GetActiveWindow() == &other; }, 5000));
    Move(tool, CPoint(20, 20));
    Settle();
    EXPECT_FALSE(tip.shown);
    // Leaving the tool makes the later move a new entry, so the tip decides again with its window
    // active.
    Move(owner, CPoint(280, 190));
    Settle();
    owner.SetForegroundWindow();
    ASSERT_TRUE(qm::test::RunUntil([&] { return CWnd::GetActiveWindow() == &owner; }, 5000));
    Move(tool, CPoint(20, 20));
    Settle();
    EXPECT_TRUE(tip.shown);
    owner.tips.clear();
    other.DestroyWindow();
    owner.DestroyWindow();
}

// A destroyed tip leaves no current tool behind for another tip to use.
TEST_F(ToolTip, DestroyedTipClearsItsCurrentTool)
{
    TipOwner owner;
    MakeOwner(owner, CRect(100, 100, 400, 300));
    CWnd tool;
    ASSERT_TRUE(tool.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 60), &owner, 1));
    // Held by pointer so that the tip can be destroyed in the middle of the test while its tool's
    // window lives on.
    auto tip = std::make_unique<COCTRLPToolTip>();
    ASSERT_TRUE(tip->Create(&owner, COCTRLPToolTip::kTimersOff | COCTRLPToolTip::kShowWhileInactive));
    owner.tips = {tip.get()};
    tip->AddTool(&tool, 0, 0)->title = "Gone";
    Move(tool, CPoint(20, 20));
    ASSERT_NE(COCTRLPToolTip::GetCurrentTool(), nullptr);
    // Taken out before the reset so that the owner never relays to the destroyed tip.
    owner.tips.clear();
    tip.reset();
    // The shared current tool pointed at an item of the destroyed tip, so it has to be null by
    // now.
    EXPECT_EQ(COCTRLPToolTip::GetCurrentTool(), nullptr);
    COCTRLPToolTip other;
    ASSERT_TRUE(other.Create(&owner, COCTRLPToolTip::kTimersOff | COCTRLPToolTip::kShowWhileInactive));
    owner.tips = {&other};
    Move(tool, CPoint(25, 25));  // a tool of no tip: nothing to track, nothing freed touched
    Settle();
    EXPECT_EQ(COCTRLPToolTip::GetCurrentTool(), nullptr);
    owner.tips.clear();
    owner.DestroyWindow();
}

}  // namespace tool_tip_test
