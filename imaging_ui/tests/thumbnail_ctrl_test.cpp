// The thumbnail strip driven offscreen: its grid and scroll range, the
// entries shown by each cell, selection and activation by real clicks,
// right clicks, hovering, the tip texts and the thumbnail size rules.
#include "imaging_ui/thumbnail_ctrl.h"

#include <gtest/gtest.h>

#include <QCursor>

#include <string>

#include "imaging_ui/thumbnail_button.h"
#include "platform/ui/system_metrics.h"
#include "thumbnail_test_support.h"

namespace thumbnail_ctrl_test {

using namespace oip_thumbnail_test;

// Each test gets a new Owner and builds its own strip on it, usually with MakeStrip. Input goes in
// as window messages or mouse events on the cells. Notifications are posted, not sent, so a test
// calls Settle() before reading what owner->received or owner->Values() collected. Clearing
// received starts a new count within one test.
class ThumbnailCtrl : public ::testing::Test {
protected:
    void SetUp() override { owner = std::make_unique<Owner>(); }
    // The strip is built on the owner, so it goes first. Passing nullptr flushes the pending
    // deferred deletions of every receiver, so no object waiting for deletion is carried into the
    // next test.
    void TearDown() override
    {
        strip.reset();
        owner.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Needs an empty strip, because each append must return its own loop index. Entry i gets the
    // caption "Entry i" and the keys 100 + i and 200 + i, so entry 2 is found by 102 and 202;
    // later tests rely on these numbers. A failed ASSERT leaves only this helper, not the test
    // that called it.
    void Fill(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(strip->AppendText(("Entry " + std::to_string(i)).c_str(), 100 + i, 200 + i), i);
    }
    // One element per cell, in cell order, with -1 for a cell that has no entry. The cells are
    // reassigned first so that the result reflects the current scroll position.
    std::vector<int> Shown()
    {
        strip->AssignEntriesToCells();
        std::vector<int> shown;
        for (int i = 0; i < strip->GetCellCount(); ++i)
            shown.push_back(strip->GetCell(i)->entryIndex);
        return shown;
    }
    // The centre of the cell showing the entry, in the cell's coordinates.
    COIPThumbnailButton* CellOf(int index)
    {
        int cell = -1;
        // Refreshes the cells before the lookup, since a cell may show another entry after
        // scrolling. The result is null when no cell shows the entry, so callers need it in view.
        // The pointer names a cell, not an entry, and stands for this entry only until the next
        // scroll or grid change.
        strip->AssignEntriesToCells();
        return strip->FindCell(index, &cell) ? strip->GetCell(cell) : nullptr;
    }
    // Returns void because ASSERT_NE needs that. The point (50, 50) is relative to the cell and
    // has to lie inside it, also in the smaller cells of a 4 x 2 grid.
    void ClickEntry(int index, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        COIPThumbnailButton* cell = CellOf(index);
        ASSERT_NE(cell, nullptr) << "entry " << index << " is not shown";
        Click(cell, CPoint(50, 50), modifiers);
    }
    // One flag per entry, whether or not a cell shows it, so a single comparison also catches
    // entries that changed by mistake.
    std::vector<bool> Selection()
    {
        std::vector<bool> selection;
        for (int i = 0; i < strip->GetEntryCount(); ++i)
            selection.push_back(strip->IsSelected(i) != FALSE);
        return selection;
    }

    // Members are destroyed in reverse order, so declaring the owner first keeps it alive longer
    // than the strip even without TearDown.
    std::unique_ptr<Owner> owner;
    std::unique_ptr<COIPThumbnailCtrl> strip;
};

TEST_F(ThumbnailCtrl, FifthEntryBringsTheScrollBarAndRangeAndRemovingItTakesThemAway)
{
    strip = MakeStrip(*owner);
    ASSERT_EQ(strip->GetCellCount(), 4);
    Fill(4);
    // Four entries fill the 2 x 2 grid exactly, which needs no scroll bar yet.
    EXPECT_EQ(strip->GetScrollBar(), nullptr);
    Fill(0);
    ASSERT_EQ(strip->AppendText("fifth", 5, 5), 4);
    ASSERT_NE(strip->GetScrollBar(), nullptr);
    int minimum = -1;
    int maximum = -1;
    // Five entries in 2 columns make 3 rows, of which 2 are visible, so the last position is 3 - 2
    // = 1.
    strip->GetScrollBar()->GetScrollRange(&minimum, &maximum);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 1);
    // The cells leave the bar's width free.
    CRect area;
    strip->GetCellArea(area);
    EXPECT_EQ(area.right, 400 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3}));
    strip->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(strip->GetScrollPosition(), 1);
    // A position counts rows, not entries: position 1 skips one row of two and starts at entry 2.
    // Only three entries are left, so the fourth cell is empty.
    EXPECT_EQ(Shown(), (std::vector<int>{2, 3, 4, -1}));
    strip->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(strip->GetScrollPosition(), 1) << "clamped to the range";
    // The strip stands at position 1 here. With four entries left the bar goes, and the position
    // must return to 0 as well, or the first row would stay out of reach.
    strip->RemoveEntry(4);
    EXPECT_EQ(strip->GetScrollBar(), nullptr);
    EXPECT_EQ(strip->GetScrollPosition(), 0);
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(ThumbnailCtrl, ScrollCodesMoveByLinesPagesAndToTheEnds)
{
    strip = MakeStrip(*owner);
    Fill(20);  // 10 rows of 2: positions 0 .. 8
    struct Step {
        UINT code;
        UINT position;
        int expected;
    };
    // The steps run on one strip, each starting where the previous one ended, so their order
    // matters. A page is the 2 visible rows: 1 to 3, and 7 to 5. The thumb codes take the position
    // from the message, with 40 cut to 8, while SB_ENDSCROLL carries a 5 that must be ignored.
    for (const Step& s : {Step{SB_LINEDOWN, 0, 1}, Step{SB_PAGEDOWN, 0, 3}, Step{SB_BOTTOM, 0, 8},
                          Step{SB_PAGEDOWN, 0, 8}, Step{SB_LINEUP, 0, 7}, Step{SB_PAGEUP, 0, 5},
                          Step{SB_THUMBTRACK, 2, 2}, Step{SB_THUMBPOSITION, 40, 8}, Step{SB_TOP, 0, 0},
                          Step{SB_ENDSCROLL, 5, 0}, Step{SB_LINEUP, 0, 0}}) {
        // The low word carries the scroll code and the high word the thumb position.
        strip->SendMessage(WM_VSCROLL, static_cast<WPARAM>(MAKELONG(s.code, s.position)), 0);
        EXPECT_EQ(strip->GetScrollPosition(), s.expected) << "code " << s.code;
    }
    // Horizontal flow scrolls by columns with WM_HSCROLL and ignores WM_VSCROLL.
    strip->SetOrientation(0);
    strip->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(strip->GetScrollPosition(), 0);
    strip->SendMessage(WM_HSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(strip->GetScrollPosition(), 1);
    // In horizontal flow the entries run down the columns, two in each, so position 1 skips
    // entries 0 and 1.
    EXPECT_EQ(Shown(), (std::vector<int>{2, 3, 4, 5}));
    CRect bar;
    strip->GetScrollBar()->GetWindowRect(bar);
    strip->ScreenToClient(bar);
    EXPECT_EQ(bar.bottom, 400) << "the bar lies along the bottom";
}

TEST_F(ThumbnailCtrl, EnsureVisibleScrollsOnlyWhenTheEntryIsNotShown)
{
    strip = MakeStrip(*owner);
    // 11 entries make 6 rows, so positions run from 0 to 4.
    Fill(11);
    strip->EnsureVisible(3);
    EXPECT_EQ(strip->GetScrollPosition(), 0);
    // Entry 9 is in row 4, counted from 0, and that row becomes the top one. Scrolling just far
    // enough to show it would have stopped at 3.
    strip->EnsureVisible(9);
    EXPECT_EQ(strip->GetScrollPosition(), 4);
    // Entry 10 is in row 5. At position 4 rows 4 and 5 are showing, so nothing moves.
    strip->EnsureVisibleByKeys(100 + 10, 200 + 10);
    EXPECT_EQ(strip->GetScrollPosition(), 4) << "10 is clamped to the last position";
    strip->SetSelected(2, TRUE);
    strip->EnsureSelectedVisible();
    // Entry 2 is in row 1, above the visible rows, so that row becomes the top one.
    EXPECT_EQ(strip->GetScrollPosition(), 1);
    strip->EnsureVisible(11);
    EXPECT_EQ(strip->GetScrollPosition(), 1) << "out of range";
}

TEST_F(ThumbnailCtrl, ShiftClickGivesTheRangeTheClickedStateAndPostsAscending)
{
    // 4 x 2 cells show all eight entries at once, so ClickEntry reaches each of them without
    // scrolling.
    strip = MakeStrip(*owner, 4, 2);
    strip->SetMultipleSelection(TRUE);
    Fill(8);
    ClickEntry(2);
    ClickEntry(5, Qt::ShiftModifier);
    Settle();
    EXPECT_EQ(Selection(), (std::vector<bool>{false, false, true, true, true, true, false, false}));
    // The 2 comes from the plain click, which also sets the anchor; 3, 4 and 5 come from the
    // Shift-click.
    EXPECT_EQ(owner->Values(OIP_TN_SELCHANGE), (std::vector<LPARAM>{2, 3, 4, 5}));
    // Backwards from the anchor 5: 1 is toggled on, 2 .. 4 follow it, ascending.
    owner->received.clear();
    // Leaves a gap in the range, which the next click has to close. The call itself posts nothing,
    // otherwise 3 would appear twice in the list below. Entries 2 and 4 are reported although they
    // were already selected.
    strip->SetSelected(3, FALSE);
    ClickEntry(1, Qt::ShiftModifier);
    Settle();
    EXPECT_EQ(owner->Values(OIP_TN_SELCHANGE), (std::vector<LPARAM>{2, 3, 4, 1}));
    EXPECT_EQ(Selection(), (std::vector<bool>{false, true, true, true, true, true, false, false}));
    // A Shift-click that unselects carries the range with it, the anchor (1) kept.
    owner->received.clear();
    ClickEntry(4, Qt::ShiftModifier);
    Settle();
    EXPECT_EQ(owner->Values(OIP_TN_SELCHANGE), (std::vector<LPARAM>{2, 3, 4}));
    // Entry 5 lies outside the range from 1 to 4, so it stays selected.
    EXPECT_EQ(Selection(), (std::vector<bool>{false, true, false, false, false, true, false, false}));
    for (int i : {2, 3, 4})
        strip->SetSelected(i, TRUE);
    // Without Shift a click toggles one entry and keeps the others.
    owner->received.clear();
    ClickEntry(3);
    Settle();
    EXPECT_EQ(owner->Values(OIP_TN_SELCHANGE), (std::vector<LPARAM>{3}));
    EXPECT_EQ(Selection(), (std::vector<bool>{false, true, true, false, true, true, false, false}));
    EXPECT_EQ(strip->GetSelectedCount(), 4);
    EXPECT_EQ(strip->GetFirstSelected(), 1);
    // The search starts after the given index: 3 was just switched off, so the next selected entry
    // after 2 is 4.
    EXPECT_EQ(strip->GetNextSelected(2), 4);
    strip->SelectAll();
    EXPECT_EQ(strip->GetSelectedCount(), 8);
}

TEST_F(ThumbnailCtrl, SingleSelectionClicksAndClickOnSelectedActivation)
{
    strip = MakeStrip(*owner);
    Fill(4);
    ClickEntry(1);
    ClickEntry(2, Qt::ShiftModifier);  // no ranges in single selection
    Settle();
    EXPECT_EQ(Selection(), (std::vector<bool>{false, false, true, false}));
    ClickEntry(2);
    Settle();
    EXPECT_EQ(Selection(), (std::vector<bool>{false, false, false, false}));
    // The second click moves the selection from 1 to 2 but reports only 2; the loss of 1 gets no
    // message of its own. The last 2 is the click that unselects it.
    EXPECT_EQ(owner->Values(OIP_TN_SELCHANGE), (std::vector<LPARAM>{1, 2, 2}));
    EXPECT_TRUE(owner->Values(OIP_TN_ACTIVATE).empty());
    strip->SelectAll();
    EXPECT_EQ(strip->GetSelectedCount(), 0) << "SelectAll needs multiple selection";

    owner->received.clear();
    strip->SetClickSelectedActivates(TRUE);
    ClickEntry(3);
    // Entry 3 is already selected, so this click activates it instead of toggling it off, and no
    // second OIP_TN_SELCHANGE follows.
    ClickEntry(3);
    Settle();
    EXPECT_EQ(owner->Values(OIP_TN_SELCHANGE), (std::vector<LPARAM>{3}));
    EXPECT_EQ(owner->Values(OIP_TN_ACTIVATE), (std::vector<LPARAM>{3}));
    EXPECT_TRUE(strip->IsSelected(3)) << "activation keeps the selection";

    // A double click selects (no toggling) and activates.
    owner->received.clear();
    COIPThumbnailButton* cell = CellOf(0);
    // Only the double-click event is sent, without the click that normally comes before it, so the
    // selection seen below is the work of the double click alone.
    SendMouse(cell, QEvent::MouseButtonDblClick, CPoint(40, 40));
    Settle();
    EXPECT_EQ(owner->Values(OIP_TN_ACTIVATE), (std::vector<LPARAM>{0}));
    EXPECT_EQ(Selection(), (std::vector<bool>{true, false, false, false}));
}

TEST_F(ThumbnailCtrl, RightClickIsReportedInStripCoordinatesAndHoverOnEveryMove)
{
    strip = MakeStrip(*owner);
    Fill(3);
    COIPThumbnailButton* cell = CellOf(1);  // its top-left corner at (200, 0)
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->cellLeft, 200);
    Click(cell, CPoint(10, 12), Qt::NoModifier, Qt::RightButton);
    Settle();
    EXPECT_EQ(owner->Values(OIP_TN_RCLICK), (std::vector<LPARAM>{1}));
    // The cell's left edge at 200 plus 10 gives 210, and its top edge is 0, so y stays 12.
    EXPECT_EQ(strip->GetLastRightClickPoint(), CPoint(210, 12));
    // Released outside the cell: nothing.
    SendMouse(cell, QEvent::MouseButtonPress, CPoint(10, 12), Qt::RightButton);
    SendMouse(cell, QEvent::MouseButtonRelease, CPoint(-50, 12), Qt::RightButton);
    Settle();
    // received was not cleared, so the single entry is still the one from the first right click.
    EXPECT_EQ(owner->Values(OIP_TN_RCLICK).size(), 1u);

    owner->received.clear();
    SendMouse(cell, QEvent::MouseMove, CPoint(20, 20), Qt::NoButton);
    SendMouse(cell, QEvent::MouseMove, CPoint(21, 20), Qt::NoButton);
    SendMouse(CellOf(0), QEvent::MouseMove, CPoint(5, 5), Qt::NoButton);
    Settle();
    // Two moves inside the same cell give two messages: hovering is reported per move, not once on
    // entering a cell.
    EXPECT_EQ(owner->Values(OIP_TN_HOVER), (std::vector<LPARAM>{1, 1, 0}));
    // With a button held it is no hover.
    owner->received.clear();
    SendMouse(cell, QEvent::MouseButtonPress, CPoint(20, 20));
    SendMouse(cell, QEvent::MouseMove, CPoint(22, 20), Qt::LeftButton);
    SendMouse(cell, QEvent::MouseButtonRelease, CPoint(-30, 20));  // outside, drags off: nothing
    Settle();
    EXPECT_TRUE(owner->received.empty());
    // The empty fourth cell ignores the mouse.
    Click(strip->GetCell(3), CPoint(10, 10));
    Settle();
    EXPECT_TRUE(owner->received.empty());
}

TEST_F(ThumbnailCtrl, SelectNextAndPreviousStopAtTheEndsAndStillPost)
{
    strip = MakeStrip(*owner);
    // With no entries there is nothing to select, and the call returns false.
    EXPECT_FALSE(strip->SelectNext());
    Fill(6);
    // With nothing selected yet, stepping back selects entry 0.
    EXPECT_TRUE(strip->SelectPrevious());
    EXPECT_EQ(strip->GetFirstSelected(), 0);
    EXPECT_TRUE(strip->SelectPrevious());
    EXPECT_EQ(strip->GetFirstSelected(), 0);
    // Seven steps from entry 0: five reach entry 5, and the last two stay there but still succeed
    // and post.
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(strip->SelectNext());
    EXPECT_EQ(strip->GetFirstSelected(), 5);
    EXPECT_EQ(strip->GetSelectedCount(), 1);
    // Six entries make 3 rows; entry 5 is in the last one, which needs position 1.
    EXPECT_EQ(strip->GetScrollPosition(), 1) << "the selection was scrolled into view";
    Settle();
    // Two zeros from SelectPrevious, then 1 to 5, then two more fives from the steps at the end.
    EXPECT_EQ(owner->Values(OIP_TN_SELCHANGE), (std::vector<LPARAM>{0, 0, 1, 2, 3, 4, 5, 5, 5}));
}

// The tip over the scroll bar names the shown range; over a cell the
// owner's callbacks give it.
TEST_F(ThumbnailCtrl, ScrollBarTipsNameTheShownRange)
{
    struct Case {
        int entries, columns, rows;
        UINT scroll;  // SB_ code applied first
        const char* tip;
    };
    // Tips count from 1. In the first case one line down skips 2 entries, so entries 2 to 5 show
    // as 3 through 6. In the second, one column moves by a single entry. In the third only one
    // entry is visible, which calls for the singular wording.
    for (const Case& c : {Case{10, 2, 2, SB_LINEDOWN, "Items 3 through 6 of 10"},
                          Case{5, 1, 4, SB_LINEDOWN, "Items 2 through 5 of 5"},
                          Case{10, 1, 1, SB_BOTTOM, "Item 10 of 10"}}) {
        strip = MakeStrip(*owner, c.columns, c.rows);
        // The callback agrees but writes no text, so the expected wording can only come from the
        // strip itself.
        strip->SetToolTipCallback([](COIPThumbnailCtrl*, int, int32_t, int32_t, CString*) { return TRUE; });
        Fill(c.entries);
        strip->SendMessage(WM_VSCROLL, c.scroll, 0);
        strip->AssignEntriesToCells();
        CRect bar;
        strip->GetScrollBar()->GetWindowRect(bar);
        // The tip's own request, at the cursor's position.
        SetCursorPos(bar.CenterPoint().x, bar.CenterPoint().y);
        NMTTDISPINFO info{};
        info.hdr.code = TTN_NEEDTEXT;
        info.hdr.idFrom = 0;
        strip->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
        ASSERT_NE(info.lpszText, nullptr) << c.tip;
        EXPECT_STREQ(info.lpszText, c.tip);
        // Destroys this strip before the next one is built. Assigning over it would create the new
        // strip first and have both on the owner for a moment.
        strip.reset();
    }
}

TEST_F(ThumbnailCtrl, CellTipsComeFromTheCallbacksWhichMayRefuse)
{
    strip = MakeStrip(*owner);
    Fill(3);
    CString text;
    CRect cell;
    // GetToolTipTextAt takes screen coordinates, which is what GetWindowRect gives, whereas
    // HitTest further down takes the strip's own.
    CellOf(2)->GetWindowRect(cell);
    EXPECT_FALSE(strip->GetToolTipTextAt(cell.CenterPoint(), &text)) << "no callback, no tip";
    strip->SetToolTipCallback([](COIPThumbnailCtrl* control, int index, int32_t key1, int32_t key2, CString* tip) {
        *tip = control->GetEntryCaption(index) + " / " + std::to_string(key1).c_str() + "," +
               std::to_string(key2).c_str();
        return TRUE;
    });
    ASSERT_TRUE(strip->GetToolTipTextAt(cell.CenterPoint(), &text));
    EXPECT_EQ(std::string(text.GetString()), "Entry 2 / 102,202");
    // The extended callback runs after the plain one and appends to its text, so both stay in
    // force. Its context value comes back unchanged, and its FALSE for entry 2 cancels the tip
    // although the first callback agreed.
    strip->SetToolTipCallbackEx(
        [](uintptr_t context, COIPThumbnailCtrl*, int index, int32_t, int32_t, CString* tip) -> BOOL {
            *tip += context == 77 ? " ok" : " wrong";
            return index != 2;
        },
        77);
    EXPECT_FALSE(strip->GetToolTipTextAt(cell.CenterPoint(), &text)) << "the second callback refused";
    CellOf(1)->GetWindowRect(cell);
    ASSERT_TRUE(strip->GetToolTipTextAt(cell.CenterPoint(), &text));
    EXPECT_EQ(std::string(text.GetString()), "Entry 1 / 101,201 ok");
    CellOf(0)->GetWindowRect(cell);
    CRect empty;
    strip->GetCell(3)->GetWindowRect(empty);
    EXPECT_FALSE(strip->GetToolTipTextAt(empty.CenterPoint(), &text)) << "a cell without an entry";
    EXPECT_EQ(strip->HitTest(250, 50), 1);
    // The strip is 400 wide, so x = 500 lies beyond every cell.
    EXPECT_EQ(strip->HitTest(500, 50), -1);
}

TEST_F(ThumbnailCtrl, ThumbnailSizeFromRectanglesAndClientArea)
{
    strip = MakeStrip(*owner);
    struct Case {
        CRect rect;
        int size;
    };
    // The size is half of the longer side and at least 128: 300 x 200 gives 150, 200 x 100 would
    // give 100 and is raised to 128, 10 x 600 gives 300. Corners in reverse order count the same.
    // A rectangle without width gives 256.
    for (const Case& c : {Case{CRect(0, 0, 300, 200), 150}, Case{CRect(0, 0, 200, 100), 128},
                          Case{CRect(10, 10, 10, 50), 256}, Case{CRect(300, 200, 0, 0), 150},
                          Case{CRect(0, 0, 256, 10), 128}, Case{CRect(0, 0, 255, 10), 128},
                          Case{CRect(0, 0, 10, 600), 300}}) {
        EXPECT_EQ(strip->SetThumbnailSizeFromRect(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom), c.size)
            << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
        EXPECT_EQ(strip->GetThumbnailSize(), c.size);
    }
    strip->SetGrid(1, 1);
    strip->SetThumbnailSizeFromClient();  // 400 - 10 = 390 across and down
    // Half of 390.
    EXPECT_EQ(strip->GetThumbnailSize(), 195);
    strip->SetGrid(2, 2);
    strip->SetThumbnailSizeFromClient();  // 190
    // Each cell is now 200 wide, less 10 is 190; half of that is 95, raised to the minimum of 128.
    EXPECT_EQ(strip->GetThumbnailSize(), 128);
    strip->SetGrid(0, 0);
    EXPECT_EQ(strip->GetCellCount(), 1) << "0 x 0 is 1 x 1";
    // Without a window there is no client area to measure, and the result is 256, as for the
    // rectangle without width, not the 64 passed here.
    COIPThumbnailCtrl windowless(1, 2, 2, TRUE, 64);
    windowless.SetThumbnailSizeFromClient();
    EXPECT_EQ(windowless.GetThumbnailSize(), 256);
}

TEST_F(ThumbnailCtrl, KeysTextsAndOutOfRangeIndexesGiveTheirNeutralValues)
{
    strip = MakeStrip(*owner);
    Fill(3);
    EXPECT_EQ(strip->FindEntry(101, 201), 1);
    // Both keys must match the same entry; 202 belongs to entry 2.
    EXPECT_EQ(strip->FindEntry(101, 202), -1);
    strip->SetEntryKeys(1, 7, 8);
    int32_t key1 = 0;
    int32_t key2 = 0;
    // The second and third arguments are the values handed back when the index is out of range, as
    // with index 3 below.
    strip->GetEntryKeys(1, -1, -2, &key1, &key2);
    EXPECT_EQ(key1, 7);
    EXPECT_EQ(key2, 8);
    strip->GetEntryKeys(3, -1, -2, &key1, &key2);
    EXPECT_EQ(key1, -1);
    EXPECT_EQ(key2, -2);
    strip->SetEntryText(0, "free");
    EXPECT_EQ(std::string(strip->GetEntryText(0).GetString()), "free");
    EXPECT_TRUE(strip->GetEntryText(9).IsEmpty());
    EXPECT_TRUE(strip->GetEntryCaption(-1).IsEmpty());
    EXPECT_EQ(strip->SetSelectedByKeys(7, 8, TRUE), 1);
    EXPECT_EQ(strip->SetSelectedByKeys(70, 8, TRUE), -1);
    EXPECT_FALSE(strip->IsSelected(5));
    strip->RemoveEntryByKeys(7, 8);
    EXPECT_EQ(strip->GetEntryCount(), 2);
    // Removing entry 1 moved the former entry 2, with its keys unchanged, down to index 1.
    EXPECT_EQ(strip->GetEntryByKeys(102, 202), strip->GetEntry(1));
    EXPECT_EQ(strip->InsertText(0, "first", 1, 1), 0);
    // An index past the end appends: three entries exist by now, so the new one gets index 3.
    EXPECT_EQ(strip->InsertText(99, "last", 2, 2), 3);
    // Inserts nothing, so "last" is still at index 3 afterwards.
    EXPECT_EQ(strip->InsertImages(0, nullptr, "none", 0, 0, FALSE, FALSE), -1);
    EXPECT_EQ(std::string(strip->GetEntryCaption(3).GetString()), "last");
    // Four entries make 3 the last valid index, so 4 is just past the end. The empty list below
    // also shows that selecting by keys earlier in this test posted nothing.
    strip->OnCellRightClicked(4, 1, 1);
    strip->OnCellClicked(4);
    Settle();
    EXPECT_TRUE(owner->received.empty());
}

}  // namespace thumbnail_ctrl_test

#include "platform/ui/static_ctrl.h"

namespace thumbnail_ctrl_test {

using namespace oip_thumbnail_test;

// The dialogs' way: the strip takes over a static placeholder and lays its
// cells out over the placeholder's rectangle at once.
TEST(ThumbnailCtrlPlaceholder, TakesOverAStaticAndLaysOutItsCells)
{
    Owner owner;
    CStatic placeholder;
    ASSERT_TRUE(placeholder.Create("", WS_CHILD | WS_VISIBLE, CRect(20, 30, 320, 230), &owner, 55));
    COIPThumbnailCtrl strip(1, 3, 2, TRUE, 128);
    // The placeholder is found by its id, 55, among the owner's children, so it must have been
    // created before this call.
    ASSERT_TRUE(strip.SubclassDlgItem(55, &owner));
    strip.SetNotifyMessage(kNotify);
    CRect rect;
    strip.GetWindowRect(rect);
    owner.ScreenToClient(rect);
    // The strip keeps the placeholder's position and size, compared in the owner's coordinates.
    EXPECT_EQ(rect, CRect(20, 30, 320, 230));
    // 3 columns by 2 rows, present before any entry is added.
    EXPECT_EQ(strip.GetCellCount(), 6);
    EXPECT_EQ(strip.AppendText("a", 1, 1), 0);
    Settle();
    Click(strip.GetCell(0), CPoint(10, 10));
    Settle();
    EXPECT_EQ(owner.Values(OIP_TN_SELCHANGE), (std::vector<LPARAM>{0}));
    // Takes the window down while the owner and the placeholder still exist.
    strip.DestroyWindow();
}

}  // namespace thumbnail_ctrl_test
