/*
 * Tests a scrolling grid that owns its child windows and lays them out in equal cells. A child is
 * created with the control as parent and then added, after which the control places it, scrolls it
 * and deletes it on removal or destruction. Orientation decides whether cells fill rows or columns
 * first, and so which way the content grows. The tests also cover searches by id, user data and
 * class, both tooltip modes, enabling, and taking over an existing window. A static counter in the
 * pane class shows when children are really deleted.
 */
#include "controls/multiple_window_thumbnail_control.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <string>
#include <vector>

#include "platform/ui/dc.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/window_long.h"
#include "tooth_chart_test_support.h"

namespace multiple_window_thumbnail_control_test {

class Pane : public CWnd {
public:
    COLORREF color = RGB(200, 220, 255);
    // Counts deletions over the whole run, so a test sets it to zero just before the step it
    // measures.
    static int destroyed;
    ~Pane() override { ++destroyed; }

protected:
    void OnPaint() override
    {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(client);
        dc.FillSolidRect(client, color);
        CBrush frame;
        frame.CreateSolidBrush(RGB(40, 60, 120));
        dc.FrameRect(client, &frame);
    }
};
int Pane::destroyed = 0;

// Adds nothing but a distinct type, which lets the class searches tell some children from others.
class SpecialPane : public Pane {};

class ThumbnailControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(owner.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(50, 60, 450, 460), nullptr, 0));
    }
    void TearDown() override
    {
        // The control goes before its owner, and its children are deleted with it. This also runs
        // after tests that have destroyed the control themselves.
        control.DestroyWindow();
        owner.DestroyWindow();
    }
    // A control whose client area is 200 x 200 once the bar that the
    // content needs has taken its place along the edge.
    void Make(int vertical, int windowWidth, int windowHeight)
    {
        ASSERT_TRUE(control.Create(CRect(10, 10, 10 + windowWidth, 10 + windowHeight), &owner, 5,
                                   WS_CHILD | WS_VISIBLE));
        control.SetOrientation(vertical);
    }
    // Creates the pane as a child of the control and then hands it over, so tests hold a pointer
    // they must not delete. The checks are EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    Pane* Add(int id = 0, bool special = false)
    {
        Pane* pane = special ? new SpecialPane : new Pane;
        // The 5 x 5 rectangle is temporary; adding the pane gives it the size of its cell.
        EXPECT_TRUE(pane->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), &control,
                                 static_cast<UINT>(id)));
        EXPECT_TRUE(control.AddWindow(pane));
        return pane;
    }
    CRect InControl(CWnd* window)
    {
        CRect r;
        window->GetWindowRect(r);
        control.ScreenToClient(r);
        return r;
    }
    void ScrollVertically(UINT code, UINT position = 0)
    {
        // The vertical scroll code travels in the high byte. The low byte is for the horizontal
        // bar and is filled with a value that is no scroll request.
        control.OnScroll(MAKEWORD(0xFF, code), position, TRUE);
    }
    CWnd owner;
    COCTRLPMultipleWindowThumbnailControl control;
};

TEST_F(ThumbnailControl, CellsFlowByOrientationAndTheScrollSizesCoverThem)
{
    // Bar sizes depend on the system, so they are asked for and added to the window, which leaves
    // a client area of exactly 200 x 200.
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    const int barHigh = GetSystemMetrics(SM_CYHSCROLL);
    struct Case {
        int vertical;
        CSize window;
        CRect fifth;  // in the control's client area, at the origin
        CSize total;
    };
    // Cells are 100 x 100, two each way in view. Filling rows first, index 4 starts the third row
    // at (0, 200) and the content is 300 high; filling columns first, it starts the third column
    // at (200, 0) and the content is 300 wide.
    const Case cases[] = {
        {1, CSize(200 + bar, 200), CRect(0, 200, 100, 300), CSize(200, 300)},
        {0, CSize(200, 200 + barHigh), CRect(200, 0, 300, 100), CSize(300, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vertical);
        Make(c.vertical, c.window.cx, c.window.cy);
        std::vector<Pane*> panes;
        for (int i = 0; i < 5; ++i)
            panes.push_back(Add());
        CRect client;
        control.GetClientRect(client);
        EXPECT_EQ(client, CRect(0, 0, 200, 200));
        EXPECT_EQ(InControl(panes[4]), c.fifth);
        EXPECT_EQ(control.GetCellRect(4), c.fifth);
        EXPECT_EQ(InControl(panes[3]), CRect(100, 100, 200, 200));
        // The top right cell is the second child when rows fill first, and the third when columns
        // do.
        EXPECT_EQ(InControl(panes[c.vertical ? 1 : 2]), CRect(100, 0, 200, 100));
        EXPECT_EQ(control.GetTotalSize(), c.total);
        EXPECT_EQ(control.GetCellRect(5), CRect());
        // Frees the control for the next pass, which creates it again, and deletes this pass's
        // panes.
        control.DestroyWindow();
    }
}

TEST_F(ThumbnailControl, EnsureVisibleScrollsTheRowIntoViewUnlessItShowsAlready)
{
    Make(1, 200 + GetSystemMetrics(SM_CXVSCROLL), 200);
    std::vector<Pane*> panes;
    for (int i = 0; i < 5; ++i)
        panes.push_back(Add());
    // A page is one cell: page down moves by 100.
    ScrollVertically(SB_PAGEDOWN);
    EXPECT_EQ(control.GetScrollOrigin(), CPoint(0, 100));
    ScrollVertically(SB_TOP);

    EXPECT_FALSE(control.IsCellVisible(4, FALSE));
    // Row 2 starts at 200, but 300 pixels of content in a 200-pixel view can scroll no further
    // than 100.
    control.EnsureVisible(4, TRUE);  // row 2 of 100 pixels, held at the end of the range
    EXPECT_EQ(control.GetScrollOrigin(), CPoint(0, 100));
    EXPECT_TRUE(control.IsCellVisible(4, TRUE));
    EXPECT_EQ(InControl(panes[4]), CRect(0, 100, 100, 200));
    EXPECT_FALSE(control.IsCellVisible(0, FALSE));

    // Half shown: visible unless it must show fully.
    ScrollVertically(SB_THUMBTRACK, 50);
    EXPECT_TRUE(control.IsCellVisible(4, FALSE));
    EXPECT_FALSE(control.IsCellVisible(4, TRUE));
    EXPECT_TRUE(control.IsWindowVisibleInView(panes[4], FALSE));
    EXPECT_FALSE(control.IsWindowVisibleInView(panes[4], TRUE));
    // Being partly in view is enough here, so nothing scrolls; the next call demands the full cell
    // and moves to 100.
    control.EnsureVisible(4, FALSE);
    EXPECT_EQ(control.GetScrollOrigin(), CPoint(0, 50));
    control.EnsureVisibleWindow(panes[4], TRUE);
    EXPECT_EQ(control.GetScrollOrigin(), CPoint(0, 100));
    control.EnsureVisible(5, TRUE);  // past the end: nothing
    EXPECT_EQ(control.GetScrollOrigin(), CPoint(0, 100));

    // With more rows than fit, the cell's own row comes to the top.
    for (int i = 5; i < 12; ++i)
        panes.push_back(Add());
    EXPECT_EQ(control.GetScrollOrigin(), CPoint(0, 0));  // a new child lays out from the origin
    // Twelve children make six rows, 600 pixels, with a scroll range of 400. Row 2 can now reach
    // the top at 200, showing cells 4 to 7, while cell 8 begins just below the view.
    control.EnsureVisible(4, TRUE);
    EXPECT_EQ(control.GetScrollOrigin(), CPoint(0, 200));
    EXPECT_TRUE(control.IsCellVisible(4, TRUE));
    EXPECT_TRUE(control.IsCellVisible(7, TRUE));
    EXPECT_FALSE(control.IsCellVisible(8, FALSE));
}

TEST_F(ThumbnailControl, GridSizesAndInsertionsEditTheLayout)
{
    // A height of 198 divides evenly into three rows of 66, so three children fit exactly and need
    // no bar.
    Make(1, 200, 198);
    // A column count of 0 is raised to 1, as the next check shows.
    control.SetGrid(0, 3);  // one column of three rows
    EXPECT_EQ(control.columns, 1);
    std::vector<Pane*> panes;
    for (int i = 0; i < 3; ++i)
        panes.push_back(Add(10 + i));
    EXPECT_EQ(InControl(panes[2]), CRect(0, 132, 200, 198));
    EXPECT_EQ(control.GetTotalSize(), CSize(200, 198));

    const int count = control.GetCount();
    EXPECT_FALSE(control.InsertWindow(0, nullptr));
    EXPECT_EQ(control.GetCount(), count);
    EXPECT_FALSE(control.AddWindow(panes[0]));  // already held: no second owner
    auto* first = new Pane;
    ASSERT_TRUE(first->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), &control, 20));
    ASSERT_TRUE(control.InsertWindow(0, first));
    auto* last = new Pane;
    ASSERT_TRUE(last->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), &control, 21));
    // An index past the end appends instead of failing.
    ASSERT_TRUE(control.InsertWindow(99, last));
    EXPECT_EQ(control.GetWindowAt(0), first);
    EXPECT_EQ(control.GetWindowAt(1), panes[0]);
    EXPECT_EQ(control.GetWindowAt(4), last);
    // Five rows need the vertical bar, which narrows the cells.
    const int narrowed = 200 - GetSystemMetrics(SM_CXVSCROLL);
    EXPECT_EQ(InControl(panes[0]), CRect(0, 66, narrowed, 132));
    // Five rows of 66 make 330.
    EXPECT_EQ(control.GetTotalSize(), CSize(narrowed, 330));

    Pane::destroyed = 0;
    // The handle is kept because the pane object is deleted by the removal.
    const HWND handle = panes[1]->GetSafeHwnd();
    // The order is first, panes 0, 1, 2, last, so index 2 is panes[1]. The four rows left need 264
    // pixels, more than 198, so the bar stays and the cells remain narrowed.
    control.RemoveAt(2);
    EXPECT_EQ(Pane::destroyed, 1);
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(control.GetCount(), 4);
    EXPECT_EQ(InControl(panes[2]), CRect(0, 132, narrowed, 198));
    control.RemoveAt(4);  // past the end
    EXPECT_EQ(control.GetCount(), 4);
    control.Clear();
    EXPECT_EQ(control.GetCount(), 0);
    // One pane from RemoveAt and four from Clear.
    EXPECT_EQ(Pane::destroyed, 5);
}

TEST_F(ThumbnailControl, ChildrenAreFoundByIdUserDataAndClass)
{
    Make(1, 300, 300);
    Pane* a = Add(7);
    Pane* b = Add(8, true);
    Pane* c = Add(7, true);
    // Two children share the same user data and, separately, two share id 7, so collecting must
    // find both while a removal takes one.
    SetWindowLongPtr(b->GetSafeHwnd(), GWLP_USERDATA, 0xBEEF);
    SetWindowLongPtr(c->GetSafeHwnd(), GWLP_USERDATA, 0xBEEF);

    EXPECT_TRUE(control.ContainsId(8));
    EXPECT_FALSE(control.ContainsId(9));
    EXPECT_TRUE(control.ContainsUserData(0xBEEF));
    EXPECT_FALSE(control.ContainsUserData(0xF00D));
    EXPECT_TRUE(control.ContainsClass<SpecialPane>());
    EXPECT_TRUE(control.ContainsClass<Pane>());
    EXPECT_TRUE(control.ContainsWindow(a));
    EXPECT_FALSE(control.ContainsWindow(&owner));

    CArray<CWnd*> found;
    EXPECT_EQ(control.CollectById(found, 7), 2);
    EXPECT_EQ(found[0], a);
    EXPECT_EQ(found[1], c);
    // The result is the length of the array after appending, 2 + 2, not the number found by this
    // call.
    EXPECT_EQ(control.CollectByClass<SpecialPane>(found), 4);  // appended
    EXPECT_EQ(found[2], b);
    found.RemoveAll();
    EXPECT_EQ(control.CollectByUserData(found, 0xBEEF), 2);

    // Takes b and leaves c, which has the same value. Removing by class then takes c, so that the
    // last removal by id 7 can only mean a.
    control.RemoveByUserData(0xBEEF);  // the first with it
    EXPECT_FALSE(control.ContainsWindow(b));
    control.RemoveByClass<SpecialPane>();
    EXPECT_EQ(control.GetCount(), 1);
    control.RemoveById(7);
    EXPECT_EQ(control.GetCount(), 0);
}

// Shared between a test and the callback: it records which children were asked about, and names
// one child whose text is refused.
struct TipAnswers {
    std::vector<CWnd*> asked;
    CWnd* refused = nullptr;
};

// The context is the address of the test's answers, passed back as an integer. A refusal returns
// FALSE without touching the text; otherwise the number is the index plus one, so index 1 gives
// "Image 2".
BOOL TipText(uintptr_t context, COCTRLPMultipleWindowThumbnailControl* control, CWnd* child, int, int, CString* text)
{
    auto* answers = reinterpret_cast<TipAnswers*>(context);
    answers->asked.push_back(child);
    if (child == answers->refused)
        return FALSE;
    text->Format("Image %d", control->IndexOf(child) + 1);
    return TRUE;
}

void MoveMouse(CWnd& window, CPoint point)
{
    // No button is held, so the control sees hovering and not a drag. The point is relative to the
    // window given.
    qm::test::SendMouse(window, QEvent::MouseMove, point, Qt::NoButton);
}

TEST_F(ThumbnailControl, TheTrackingTipFollowsTheChildUnderTheMouse)
{
    Make(1, 200, 200);
    for (int i = 0; i < 3; ++i)
        Add();
    TipAnswers answers;
    // The callback writes through this address, so the answers must outlive the mouse moves that
    // trigger it.
    control.SetToolTipCallback(TipText, reinterpret_cast<uintptr_t>(&answers));
    control.SetToolTipMode(FALSE, TRUE);
    EXPECT_EQ(control.toolTipMode, COCTRLPMultipleWindowThumbnailControl::kTrackingToolTip);

    // The first move posts the enter message, which makes the tip.
    MoveMouse(control, CPoint(150, 50));
    EXPECT_EQ(control.GetTrackingToolTip(), nullptr);
    // Delivers the posted enter message; until then there is no tip to inspect.
    QCoreApplication::processEvents();
    ASSERT_NE(control.GetTrackingToolTip(), nullptr);

    // A further move is needed to fill the tip now that it exists. The point lies in the top right
    // cell, index 1.
    MoveMouse(control, CPoint(150, 40));
    EXPECT_STREQ(control.GetTipText(), "Image 2");
    tagOSPToolInfo shown{};
    ASSERT_TRUE(control.GetTrackingToolTip()->GetCurrentTool(&shown));
    EXPECT_STREQ(shown.text, "Image 2");
    EXPECT_TRUE(control.GetTrackingToolTip()->IsWindowVisible());
    CPoint screen(150, 40);
    control.ClientToScreen(&screen);
    CRect tip;
    control.GetTrackingToolTip()->GetWindowRect(tip);
    // The tip stands 10 pixels right of the mouse and 20 above it, in screen coordinates.
    EXPECT_EQ(tip.TopLeft(), CPoint(screen.x + 10, screen.y - 20));

    MoveMouse(control, CPoint(40, 150));
    EXPECT_STREQ(control.GetTipText(), "Image 3");
    // No child in the fourth cell: no text, no tip.
    MoveMouse(control, CPoint(150, 150));
    EXPECT_STREQ(control.GetTipText(), "");
    EXPECT_FALSE(control.GetTrackingToolTip()->IsWindowVisible());
    // A refusing owner gives no text either.
    answers.refused = control.GetWindowAt(0);
    MoveMouse(control, CPoint(20, 20));
    // Shows that the child was really asked, so the empty text comes from the refusal.
    EXPECT_EQ(answers.asked.back(), control.GetWindowAt(0));
    EXPECT_STREQ(control.GetTipText(), "");
    answers.refused = nullptr;
    // One pixel further within the same child asks again, so an earlier refusal does not stick.
    MoveMouse(control, CPoint(21, 20));
    EXPECT_STREQ(control.GetTipText(), "Image 1");
    EXPECT_TRUE(control.GetTrackingToolTip()->IsWindowVisible());

    // Leaving hides the tip but keeps its window; turning the mode off below is what removes it.
    control.SendMessage(WM_MOUSELEAVE);
    EXPECT_FALSE(control.GetTrackingToolTip()->IsWindowVisible());
    EXPECT_FALSE(control.mouseTracker.IsTracking());

    control.SetToolTipMode(FALSE, FALSE);
    EXPECT_EQ(control.GetTrackingToolTip(), nullptr);
}

TEST_F(ThumbnailControl, TheStandardTipAsksTheOwnerForTheChildUnderTheMouse)
{
    Make(1, 200, 200);
    for (int i = 0; i < 3; ++i)
        Add();
    TipAnswers answers;
    control.SetToolTipCallback(TipText, reinterpret_cast<uintptr_t>(&answers));
    control.SetToolTipMode(TRUE, TRUE);  // standard wins
    EXPECT_EQ(control.toolTipMode, COCTRLPMultipleWindowThumbnailControl::kStandardToolTip);
    CToolTipCtrl& tip = control.GetStandardToolTip();

    // Mouse moves over a child reach the tip through the control.
    MoveMouse(*control.GetWindowAt(2), CPoint(30, 30));
    // The show timer's message is sent directly, which spares the test the real delay.
    tip.SendMessage(WM_TIMER, CToolTipCtrl::kShowTimer);
    ASSERT_TRUE(tip.IsShown());
    EXPECT_EQ(tip.GetShownText(), CString("Image 3"));
    EXPECT_EQ(tip.GetMaxTipWidth(), 600);
    EXPECT_STREQ(control.GetTipText(), "Image 3");

    // Refused: nothing shows.
    tip.Pop();
    answers.refused = control.GetWindowAt(0);
    MoveMouse(control, CPoint(150, 150));  // off the tool's current place: a new showing
    MoveMouse(*control.GetWindowAt(0), CPoint(10, 10));
    tip.SendMessage(WM_TIMER, CToolTipCtrl::kShowTimer);
    EXPECT_FALSE(tip.IsShown());

    // Off: the tip stays quiet.
    control.SetToolTipMode(FALSE, FALSE);
    // The refusal is lifted so that the tip can stay hidden for no reason but the mode.
    answers.refused = nullptr;
    MoveMouse(*control.GetWindowAt(1), CPoint(10, 10));
    tip.SendMessage(WM_TIMER, CToolTipCtrl::kShowTimer);
    EXPECT_FALSE(tip.IsShown());
}

TEST_F(ThumbnailControl, EnablingReachesEveryChild)
{
    Make(1, 200, 200);
    Pane* a = Add();
    Pane* b = Add();
    EXPECT_TRUE(control.Enable(FALSE));
    EXPECT_FALSE(a->IsWindowEnabled());
    EXPECT_FALSE(b->IsWindowEnabled());
    // Goes through the window's own enabling instead of Enable, so both routes must reach the
    // children.
    control.EnableWindow(TRUE);  // WM_ENABLE carries it down as well
    EXPECT_TRUE(a->IsWindowEnabled());
    EXPECT_TRUE(b->IsWindowEnabled());
}

TEST_F(ThumbnailControl, DestroyingTheControlDeletesItsChildren)
{
    Make(1, 200, 200);
    Add();
    Add();
    // Reset after the panes are added, so the count covers just the destruction of the control.
    Pane::destroyed = 0;
    control.DestroyWindow();
    EXPECT_EQ(Pane::destroyed, 2);
    EXPECT_EQ(control.GetCount(), 0);
}

}  // namespace multiple_window_thumbnail_control_test

namespace multiple_window_thumbnail_control_test {

TEST_F(ThumbnailControl, TakesOverAPlaceholderAndLaysOutItsChildren)
{
    CWnd placeholder;
    ASSERT_TRUE(placeholder.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(20, 30, 220, 230), &owner, 77));
    // The control attaches to the existing child window with id 77 and keeps its id and size
    // instead of creating a window.
    ASSERT_TRUE(control.SubclassDlgItem(77, &owner));
    EXPECT_EQ(control.GetDlgCtrlID(), 77);
    CRect client;
    control.GetClientRect(client);
    EXPECT_EQ(client, CRect(0, 0, 200, 200));
    // Two columns and one row give cells of 100 x 200, and two children fill the view without a
    // bar.
    control.SetGrid(2, 1);
    Pane* pane = Add();
    Add();
    EXPECT_EQ(InControl(pane), CRect(0, 0, 100, 200));
    // Its tips work as for a control it made itself.
    control.SetToolTipMode(TRUE, FALSE);
    EXPECT_NE(control.GetStandardToolTip().GetSafeHwnd(), nullptr);
    // One tool serves the whole control, even with two children; the child is worked out when the
    // text is asked for.
    EXPECT_EQ(control.GetStandardToolTip().GetToolCount(), 1);
}

}  // namespace multiple_window_thumbnail_control_test
