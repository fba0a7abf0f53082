// The tree's mouse, scrolling and tool tip, driven by real Qt events and
// the layer's scroll messages.
#include <gtest/gtest.h>

#include <string>

#include "controls/tool_tip.h"
#include "controls/tree_control.h"
#include "tree_test_support.h"

namespace tree_mouse_test {

using qm::test::AsHandle;

// A pop-up window serves as the tree's parent and records the notices it is sent. SetUp creates
// only that parent; each test then calls Make with the window style and number of rows it needs.
// Mouse positions come from RowPoint, which relies on the row height Make has measured.
class TreeMouse : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(parent.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(100, 100, 400, 300), nullptr, 0));
    }
    void TearDown() override
    {
        // The child window goes first, while its parent still exists. This also runs for the test
        // in which the tree's creation was refused.
        tree.DestroyWindow();
        parent.DestroyWindow();
    }
    void Make(DWORD style = WS_CHILD | WS_VISIBLE, int rows = 5)
    {
        ASSERT_TRUE(tree.Create(style, CRect(0, 0, 300, 200), &parent));
        for (int i = 0; i < rows; ++i)
            handles.push_back(tree.InsertItem(("row " + std::to_string(i)).c_str()));
        // Inserting rows does not lay them out at once, so the row height may only be read after
        // this call. Without rows it stays 0, and a test that needs it must set it itself.
        tree.EnsureLayout();
        if (!handles.empty())
            rowHeight = tree.Find(handles[0])->rowHeight;
        // Pending notices from building the tree are delivered first and then dropped. In the
        // other order they would arrive later and be taken for results of the test's own actions.
        parent.Settle();
        parent.notices.clear();
    }
    // Gives the vertical middle of a row. It holds while the tree is not scrolled, the rows are
    // equally high and no branch above is open: with a height of 20, row 2 is hit at y = 50.
    CPoint RowPoint(int index) { return CPoint(10, index * rowHeight + rowHeight / 2); }
    qm::test::TreeParent parent;
    COCTRLPTreeCtrl tree;
    std::vector<HTREEITEM> handles;
    int rowHeight = 0;
};

TEST_F(TreeMouse, CreationRefusesPopUps)
{
    // The tree exists only as a child window. A refused creation must leave it without a window
    // handle.
    EXPECT_FALSE(tree.Create(WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 100), &parent));
    EXPECT_FALSE(tree.GetSafeHwnd());
}

TEST_F(TreeMouse, APressBelowTheRowsClearsThePressedRowAndTellsNothing)
{
    Make();
    qm::test::LeftClick(tree, RowPoint(1));
    parent.Settle();
    // The selection changes before the press is reported, and the release comes last. A parent
    // handling the press therefore already sees the new selection.
    EXPECT_EQ(parent.Messages(),
              (std::vector<UINT>{OCTRLP_TVN_SELCHANGED, OCTRLP_TVN_PRESSED, OCTRLP_TVN_RELEASED}));
    parent.notices.clear();
    // The window is 200 high and five rows end well above 190, so this click hits no row.
    qm::test::LeftClick(tree, CPoint(10, 190));
    parent.Settle();
    EXPECT_TRUE(parent.notices.empty());
    // No anchor any more: a Shift+click ranges from the first row.
    qm::test::LeftClick(tree, RowPoint(2), Qt::ShiftModifier);
    // With the anchor gone the range starts at row 0 and runs to the clicked row 2, which makes
    // three rows.
    EXPECT_EQ(tree.GetSelectedCount(), 3);
    EXPECT_EQ(tree.GetFirstSelectedItem(), handles[0]);
}

// Press and release are sent separately, because a Ctrl+click must leave the selection alone until
// the button comes up.
TEST_F(TreeMouse, CtrlClicksToggleOnTheRelease)
{
    Make();
    qm::test::LeftClick(tree, RowPoint(0));
    struct Step {
        int row;
        bool selectedAfterPress, selectedAfterRelease;
    };
    // The steps build on each other: row 0 starts selected and is removed, row 3 is added, then
    // row 3 is removed again. The value after each press equals the one before it, and the
    // selection ends up empty.
    for (const Step& s : {Step{0, true, false}, Step{3, false, true}, Step{3, true, false}}) {
        qm::test::Mouse(tree, QEvent::MouseButtonPress, RowPoint(s.row), Qt::LeftButton, Qt::ControlModifier);
        EXPECT_EQ(tree.Find(handles[s.row])->IsSelected(), s.selectedAfterPress) << s.row;
        qm::test::Mouse(tree, QEvent::MouseButtonRelease, RowPoint(s.row), Qt::LeftButton, Qt::ControlModifier);
        EXPECT_EQ(tree.Find(handles[s.row])->IsSelected(), s.selectedAfterRelease) << s.row;
    }
    // Ctrl+click on another row adds it.
    qm::test::LeftClick(tree, RowPoint(1), Qt::ControlModifier);
    qm::test::LeftClick(tree, RowPoint(4), Qt::ControlModifier);
    // The steps above left nothing selected, so the two added rows are the whole selection.
    EXPECT_EQ(tree.GetSelectedCount(), 2);
    // A plain click replaces the selection.
    qm::test::LeftClick(tree, RowPoint(2));
    EXPECT_EQ(tree.GetSelectedCount(), 1);
    EXPECT_EQ(tree.GetFirstSelectedItem(), handles[2]);
}

TEST_F(TreeMouse, CtrlShiftRangesAddOrReplaceByTheSwitch)
{
    struct Case {
        DWORD style;
        int selected;
    };
    // Before the range click, rows 4 and 0 are selected. The range covers rows 0 to 2. Adding it
    // gives 0, 1, 2 and 4, so four rows; replacing drops row 4 and leaves three.
    for (const Case& c : {Case{0, 4}, Case{OCTRLP_TVS_RANGEREPLACES, 3}}) {
        // Each case starts with a new window and new rows. The old handles must be cleared,
        // because Make appends and handles[0] would otherwise still name a row of the previous
        // round.
        tree.DestroyWindow();
        handles.clear();
        Make();
        tree.SetStyle(c.style, 0);
        qm::test::LeftClick(tree, RowPoint(4));
        qm::test::LeftClick(tree, RowPoint(0), Qt::ControlModifier);  // the anchor moves to row 0
        qm::test::LeftClick(tree, RowPoint(2), Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(tree.GetSelectedCount(), c.selected) << c.style;
        EXPECT_EQ(tree.GetFirstSelectedItem(), handles[0]);
    }
}

TEST_F(TreeMouse, ACheckBoxClickChecksTheSubtreeUnderTheSwitch)
{
    Make();
    // The child stays hidden under its collapsed parent. It can still be checked through its
    // handle.
    HTREEITEM child = tree.InsertItem("child", handles[0]);
    struct Case {
        DWORD style;
        bool childChecked;
    };
    // SetStyle takes the bits to add and the bits to remove. Nothing is removed here, so the
    // second case runs with both styles set.
    for (const Case& c : {Case{OCTRLP_TVS_CHECKBOXES, false}, Case{OCTRLP_TVS_RECURSIVECHECK, true}}) {
        tree.SetStyle(c.style, 0);
        // Clears parent and child alike, so that a check left from the previous case cannot pass
        // for a result of this one.
        tree.SetCheck(handles[0], FALSE, TRUE);
        // The box position is read after the style is set, because it depends on check boxes being
        // displayed.
        const CRect box = tree.Find(handles[0])->checkRect;
        qm::test::LeftClick(tree, box.CenterPoint());
        EXPECT_TRUE(tree.GetCheck(handles[0]));
        EXPECT_EQ(tree.GetCheck(child) != FALSE, c.childChecked);
        EXPECT_EQ(tree.GetSelectedCount(), 0);  // the check box does not select
    }
}

TEST_F(TreeMouse, ADoubleClickOnARowWithoutChildrenStillTells)
{
    Make();
    tree.InsertItem("child", handles[1]);
    // A real double click arrives as press, release, double click, release. The double-click event
    // takes the place of the second press.
    qm::test::Mouse(tree, QEvent::MouseButtonPress, RowPoint(0));
    qm::test::Mouse(tree, QEvent::MouseButtonRelease, RowPoint(0));
    qm::test::Mouse(tree, QEvent::MouseButtonDblClick, RowPoint(0));
    qm::test::Mouse(tree, QEvent::MouseButtonRelease, RowPoint(0));
    qm::test::LeftClick(tree, RowPoint(1));
    qm::test::Mouse(tree, QEvent::MouseButtonDblClick, RowPoint(1));
    qm::test::Mouse(tree, QEvent::MouseButtonRelease, RowPoint(1));
    parent.Settle();
    std::vector<HTREEITEM> doubled, expanded;
    // The notices carry the row's handle in wParam and the tree's window in lParam, which lets a
    // parent with several trees tell them apart.
    for (const auto& notice : parent.notices) {
        if (notice.message == OCTRLP_TVN_DBLCLK)
            doubled.push_back(AsHandle(notice.wParam));
        if (notice.message == OCTRLP_TVN_EXPANDED)
            expanded.push_back(AsHandle(notice.wParam));
        EXPECT_EQ(notice.lParam, reinterpret_cast<LPARAM>(tree.GetSafeHwnd()));
    }
    EXPECT_EQ(doubled, (std::vector<HTREEITEM>{handles[0], handles[1]}));
    // Both rows report the double click, but only the one with a child is expanded.
    EXPECT_EQ(expanded, (std::vector<HTREEITEM>{handles[1]}));
    EXPECT_TRUE(tree.Find(handles[1])->IsExpanded());
}

TEST_F(TreeMouse, ScrollingByMessagesAndTheWheel)
{
    Make(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 100);
    // Height of one row in this tree, which is also the distance of one line step.
    const int line = tree.GetTextHeight() + 6;
    CRect client;
    tree.GetClientRect(client);
    // The furthest scroll position: there the last row ends exactly at the lower edge of the
    // window.
    const int limit = tree.GetContentRect().bottom - client.Height();
    ASSERT_GT(limit, 0);
    struct Case {
        UINT code;
        int position, expected;
    };
    const int page = std::max(static_cast<int>(client.Height()) / 5, 10);
    // The cases run in sequence, each starting where the last one stopped. Positions outside the
    // range are clamped: dragging to 30000 stops at the limit, and a line up from 0 stays at 0.
    // The end-of-scroll code moves nothing.
    for (const Case& c : {Case{SB_LINEDOWN, 0, line}, Case{SB_LINEDOWN, 0, 2 * line}, Case{SB_LINEUP, 0, line},
                          Case{SB_PAGEDOWN, 0, line + page}, Case{SB_ENDSCROLL, 0, line + page},
                          Case{SB_THUMBTRACK, 30000, limit}, Case{SB_PAGEUP, 0, limit - page},
                          Case{SB_THUMBTRACK, 0, 0}, Case{SB_LINEUP, 0, 0}}) {
        // The scroll code goes in the low 16 bits and the thumb position in the high 16 bits, as
        // the message expects.
        tree.SendMessage(WM_VSCROLL, static_cast<WPARAM>((static_cast<UINT>(c.position) << 16) | c.code), 0);
        // The tree's own position and the scroll bar's must agree after every step, otherwise the
        // bar would show a different place than the rows.
        EXPECT_EQ(tree.GetScrollPosition(SB_VERT), c.expected) << c.code;
        EXPECT_EQ(tree.GetScrollPos(SB_VERT), c.expected) << c.code;
    }
    // One notch down is two lines; rows move with it.
    qm::test::Wheel(tree, CPoint(50, 50), -120);
    EXPECT_EQ(tree.GetScrollPosition(SB_VERT), 2 * line);
    // After scrolling down two lines, the third row is at the top, so half a line below the edge
    // hits handles[2].
    EXPECT_EQ(tree.HitTest(10, line / 2, nullptr), handles[2]);
    qm::test::Wheel(tree, CPoint(50, 50), 120);
    EXPECT_EQ(tree.GetScrollPosition(SB_VERT), 0);
}

// Many inserts in a row should cost one layout. The work waits until the event loop runs or until
// a call needs the result, whichever is first.
TEST_F(TreeMouse, RowByRowChangesAreLaidOutOnceByTheEventLoopOrTheFirstReader)
{
    Make(WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0);
    for (int i = 0; i < 40; ++i)
        tree.InsertItem("row");
    // Nothing read the layout yet: the scroll bar still shows the empty tree.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    // Asking for the scroll bar's state does not trigger the layout, so it can show that the
    // layout is still pending.
    tree.GetScrollInfo(SB_VERT, &info);
    EXPECT_EQ(info.nMax, 0);
    parent.Settle();
    tree.GetScrollInfo(SB_VERT, &info);
    const int line = tree.GetTextHeight() + 6;
    EXPECT_EQ(info.nMax, 40 * line);
    // A reader lays out at once.
    tree.DeleteItem(tree.GetChildItem(TVI_ROOT));
    // No event loop runs between the deletion and this call, so the 39 remaining rows prove that
    // GetContentRect does the pending layout itself. The hit test below must do the same for the
    // new first row.
    EXPECT_EQ(tree.GetContentRect().bottom, 39 * line);
    HTREEITEM added = tree.InsertItem("added", TVI_ROOT, TVI_FIRST);
    EXPECT_EQ(tree.HitTest(10, line / 2, nullptr), added);
}

TEST_F(TreeMouse, HitsFollowTheHorizontalScrollPosition)
{
    Make(WS_CHILD | WS_VISIBLE | WS_HSCROLL, 0);
    HTREEITEM wide = tree.InsertItem("a row much wider than the small tree window it is shown in, to scroll");
    const int width = tree.GetRowWidth(tree.Find(wide));
    CRect client;
    tree.GetClientRect(client);
    // The row must exceed the window by more than 40 pixels, or the scroll position of 40 used
    // below would be clamped.
    ASSERT_GT(width, client.Width() + 40);
    tree.SendMessage(WM_HSCROLL, SB_THUMBTRACK | (40u << 16), 0);
    ASSERT_EQ(tree.GetScrollPosition(SB_HORZ), 40);
    tagOCTRLPTreeHitInfo hit;
    const int y = tree.Find(wide)->rowHeight / 2;
    // Hit coordinates are those of the window. Scrolled by 40, a row 500 wide would run from -40
    // to 460, so x = 458 hits it and x = 462 misses it.
    EXPECT_EQ(tree.HitTest(width - 40 - 2, y, &hit), wide);
    EXPECT_EQ(hit.left, -40);
    EXPECT_EQ(hit.right, width - 40);
    // Right of the row's shifted end lies nothing, though it is left of its width.
    EXPECT_EQ(tree.HitTest(width - 40 + 2, y, &hit), nullptr);
}

TEST_F(TreeMouse, WithoutScrollingTheWheelDoesNothing)
{
    // A hundred rows are far more than the window can show, so it is the absent scroll style and
    // not a lack of content that keeps the wheel from scrolling.
    Make(WS_CHILD | WS_VISIBLE, 100);
    qm::test::Wheel(tree, CPoint(50, 50), -120);
    EXPECT_EQ(tree.GetScrollPosition(SB_VERT), 0);
}

TEST_F(TreeMouse, EnsureVisibleOpensTheBranchAndScrolls)
{
    Make(WS_CHILD | WS_VISIBLE | WS_VSCROLL, 60);
    HTREEITEM child = tree.InsertItem("deep child", handles[50]);
    EXPECT_FALSE(COCTRLPTreeCtrl::IsShown(tree.Find(child)));
    // Opening the branch is reported to the parent, so earlier notices are cleared to make sure
    // the one found at the end comes from this call.
    parent.Settle();
    parent.notices.clear();
    ASSERT_TRUE(tree.EnsureVisible(child, TRUE));
    EXPECT_TRUE(COCTRLPTreeCtrl::IsShown(tree.Find(child)));
    EXPECT_GT(tree.GetScrollPosition(SB_VERT), 0);
    tagOCTRLPTreeHitInfo hit;
    CRect client;
    tree.GetClientRect(client);
    // The view is placed by row 50 and not by the child: the row that was displayed before the
    // branch opened ends up at the middle of the window.
    EXPECT_EQ(tree.HitTest(10, client.Height() / 2, &hit), handles[50]);
    EXPECT_EQ(tree.GetFirstSelectedItem(), handles[50]);  // the row that was already shown
    parent.Settle();
    EXPECT_TRUE(parent.Has(OCTRLP_TVN_EXPANDED));
}

TEST_F(TreeMouse, ScrollingToARowNearEitherEndStillShowsIt)
{
    Make(WS_CHILD | WS_VISIBLE | WS_VSCROLL, 80);
    CRect client;
    tree.GetClientRect(client);
    const int limit = tree.GetContentRect().bottom - client.Height();
    struct Case {
        int start, row, expected;
    };
    // The target row's top is meant to sit at mid-height, clamped to the scroll range. With rows
    // 20 high and a window of 200, row 40 gives 800 - 100 = 700. Row 0 would give -100 and becomes
    // 0; row 79 would give 1480 and is held at the limit of 1400.
    for (const Case& c : {Case{limit, 0, 0}, Case{0, 79, limit}, Case{0, 40, 40 * rowHeight - client.Height() / 2}}) {
        tree.SendMessage(WM_VSCROLL, SB_THUMBTRACK | (static_cast<UINT>(c.start) << 16), 0);
        ASSERT_TRUE(tree.ScrollToItem(handles[static_cast<size_t>(c.row)], TRUE));
        EXPECT_EQ(tree.GetScrollPosition(SB_VERT), c.expected) << c.row;
        // Where the row's top lies in the window. Whatever the clamping did, the row has to be
        // visible from top to bottom.
        const int top = c.row * rowHeight - tree.GetScrollPosition(SB_VERT);
        EXPECT_GE(top, 0) << c.row;
        EXPECT_LE(top + rowHeight, client.Height()) << c.row;
        EXPECT_EQ(tree.GetFirstSelectedItem(), handles[static_cast<size_t>(c.row)]);
    }
}

TEST_F(TreeMouse, HotTrackingMarksTheRowUnderTheMouse)
{
    Make();
    tree.SetStyle(OCTRLP_TVS_HOTTRACK, 0);
    qm::test::Mouse(tree, QEvent::MouseMove, RowPoint(2));
    EXPECT_TRUE(tree.Find(handles[2])->state & OCTRLP_TREE_STATE_HOT);
    const QImage shot = qm::test::Paint(tree);
    // The sample is taken far to the right in the row, so the hot color has to fill the row's band
    // across the window and not just the area around the text.
    EXPECT_EQ(qm::test::PixelAt(shot, 250, 2 * rowHeight + 1), tree.hotColor);
    // Moving on must clear the mark on the old row as well as set the new one, otherwise two rows
    // would stay marked.
    qm::test::Mouse(tree, QEvent::MouseMove, RowPoint(3));
    EXPECT_FALSE(tree.Find(handles[2])->state & OCTRLP_TREE_STATE_HOT);
    EXPECT_TRUE(tree.Find(handles[3])->state & OCTRLP_TREE_STATE_HOT);
}

TEST_F(TreeMouse, TheToolTipShowsOnlyForRowsCutOffByTheClientEdge)
{
    Make(WS_CHILD | WS_VISIBLE, 0);
    HTREEITEM fits = tree.InsertItem("short");
    HTREEITEM cut = tree.InsertItem("a row whose text runs well past the right edge of this small tree window");
    // Make ran without rows and left the height at 0, so layout and row height are caught up here
    // before RowPoint is used.
    tree.EnsureLayout();
    rowHeight = tree.Find(fits)->rowHeight;
    // Setting the style creates the tip object, and removing it at the end of the test takes it
    // away again.
    ASSERT_TRUE(tree.SetStyle(OCTRLP_TVS_TOOLTIPS, 0));
    ASSERT_NE(tree.GetToolTip(), nullptr);
    struct Case {
        int row;
        bool shown;
    };
    // The cut-off row is asked about twice with the short one between, so an answer kept from an
    // earlier row would be noticed.
    for (const Case& c : {Case{1, true}, Case{0, false}, Case{1, true}}) {
        qm::test::Mouse(tree, QEvent::MouseMove, RowPoint(c.row));
        _OCTRLPToolTipTextRequest request;
        // The tree fills in the request while the message is being sent, using the row under the
        // last mouse move. The move must therefore come first.
        tree.SendMessage(OCTRLP_TOOLTIP_GETTEXT, reinterpret_cast<WPARAM>(&request), 0);
        EXPECT_EQ(request.show != 0, c.shown) << c.row;
        if (c.shown) {
            EXPECT_EQ(request.title, tree.GetItemText(cut));
            EXPECT_EQ(request.mask, 5u);
            // The tip is to cover the row: its corner is the top left of row 1, given in screen
            // coordinates, and its width is that of the whole row including the part cut off.
            CPoint corner(0, rowHeight);
            tree.ClientToScreen(&corner);
            EXPECT_EQ(CPoint(request.x, request.y), corner);
            EXPECT_EQ(request.width, tree.Find(cut)->width);
        }
    }
    // The tip's own window follows, shown by the tree after each move.
    qm::test::Mouse(tree, QEvent::MouseMove, RowPoint(1));
    EXPECT_TRUE(tree.GetToolTip()->shown);
    qm::test::Mouse(tree, QEvent::MouseMove, RowPoint(0));
    EXPECT_FALSE(tree.GetToolTip()->shown);
    // Parent-supplied texts.
    tree.SetStyle(OCTRLP_TVS_PARENTTIPS, 0);
    // The tree passes the request on to its parent, which writes its text into the same structure
    // through wParam.
    parent.MapMessage(OCTRLP_TOOLTIP_GETTEXT, [](WPARAM wParam, LPARAM) {
        auto* asked = reinterpret_cast<_OCTRLPToolTipTextRequest*>(wParam);
        asked->mask = _OCTRLPToolTipTextRequest::kText;
        asked->text = "from the dialog";
        return LRESULT(0);
    });
    qm::test::Mouse(tree, QEvent::MouseMove, RowPoint(1));
    _OCTRLPToolTipTextRequest request;
    tree.SendMessage(OCTRLP_TOOLTIP_GETTEXT, reinterpret_cast<WPARAM>(&request), 0);
    // The handler set the mask to the text flag alone, so the further bits here were added by the
    // tree afterwards. The row's own text is no longer used as title.
    EXPECT_EQ(request.mask, 7u);
    EXPECT_TRUE(request.title.IsEmpty());
    EXPECT_EQ(request.text, CString("from the dialog"));
    ASSERT_TRUE(tree.SetStyle(0, OCTRLP_TVS_TOOLTIPS));
    EXPECT_EQ(tree.GetToolTip(), nullptr);
}

}  // namespace tree_mouse_test
