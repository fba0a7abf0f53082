// The tree view with a header over 50,000 rows of five columns, driven by
// real mouse events: sorted insertion, header sorting, hit zones, column
// resizing, the column menu and every notification reaching the dialog.
#include "controls/tree_view.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/ui/dc.h"
#include "platform/ui/menu.h"
#include "tooth_chart_test_support.h"
#include "tree_test_support.h"
#include "utility_ui/image_list.h"

namespace tree_view_test {

using qm::test::AsHandle;
using qm::test::TreeParent;

// Drives a tree view, made of a header tree above a body tree, from creation through filling,
// sorting, resizing and hiding columns to notifications and scrolling. Most tests call Fill, which
// inserts numbered rows in shuffled order, then click at positions computed from the header row's
// current widths. Results are read from the view, from its two trees and from the notices that the
// parent window collected. Notices are posted, so tests let them arrive and clear the list before
// the action under test, and wait again before they read it.
constexpr int kRows = 50000;

// Column 2 is missing on every seventh row; column 1 has many ties.
std::string CellText(int row, int column)
{
    // Row 8 gives "group 8", "value 352" (8 * 7919 = 63352), "date 2026-9" and "note 8". The
    // largest product, 49999 * 7919, is below 400 million and fits an int. Numbers are not padded,
    // so these columns order as text, not by number.
    switch (column) {
    case 1: return "group " + std::to_string(row % 13);
    case 2: return "value " + std::to_string((row * 7919) % 1000);
    case 3: return "date 2026-" + std::to_string(1 + row % 12);
    default: return "note " + std::to_string(row % 97);
    }
}

class TreeView : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(parent.CreateEx(0, "", "Tree view", WS_POPUP | WS_VISIBLE, CRect(0, 0, 640, 420), nullptr, 0));
        ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 630, 410), &parent, 7));
    }
    void TearDown() override
    {
        // The hook outlives a test unless it is cleared, and one of the hooks refers to local
        // variables of its test.
        qm::platform::ui::SetMenuChoiceHook(nullptr);
        view.DestroyWindow();
        parent.DestroyWindow();
    }

    // The dialogs' way of filling a view.
    void Fill(int rows, bool sortedInsert)
    {
        // A failed ASSERT in here ends Fill but not the test that called it.
        view.ResetColumns();
        // The header must be switched on before the columns go in, because root columns are kept
        // in the header tree.
        ASSERT_TRUE(view.SetStyle(OCTRLP_TVVS_HEADER, 0, 0, 0));
        ASSERT_TRUE(view.SetStyle(OCTRLP_TVVS_SORTHEADER, 0, 0, 0));
        view.BeginUpdate();
        const char* captions[] = {"Name", "Group", "Value", "Date", "Note"};
        for (int column = 0; column < 5; ++column)
            ASSERT_TRUE(view.InsertColumn(column, TVI_ROOT, captions[column], -1));
        std::vector<int> order(static_cast<size_t>(rows));
        for (int i = 0; i < rows; ++i)
            order[static_cast<size_t>(i)] = i;
        // The fixed seed gives the same shuffle on each run. Shuffled input makes TVI_SORT do real
        // work; with TVI_LAST the rows stay in this mixed order.
        std::shuffle(order.begin(), order.end(), std::mt19937(11));
        for (int row : order) {
            char name[32];
            // Padding to five digits makes text order equal to number order: "Patient 00009" comes
            // before "Patient 00010".
            std::snprintf(name, sizeof name, "Patient %05d", row);
            HTREEITEM item = view.InsertItem(name, TVI_ROOT, sortedInsert ? TVI_SORT : TVI_LAST);
            for (int column = 1; column < 5; ++column)
                if (column != 2 || row % 7 != 0)
                    view.SetItemText(item, column, CellText(row, column).c_str());
            view.SetItemData(item, static_cast<DWORD>(row), 0);
        }
        view.EndUpdate();
        // Comes last, because the columns were inserted without a width of their own (-1) and
        // fitting needs the texts in place.
        view.FitColumnWidths(TVI_ROOT, -1, FALSE, TRUE, FALSE);
    }
    COCTRLPTreeCtrl& Body() { return view.GetBodyTree(); }
    COCTRLPTreeCtrl& Header() { return view.GetHeaderTree(); }
    // Looked up anew on each call, since switching the header off and on replaces its row. Use it
    // while the header has its row.
    COCTRLPTreeItem* HeaderRow() { return Header().GetRoot()->firstChild; }
    // Left edge of a column in the header row (row coordinates).
    int ColumnLeft(int column)
    {
        // The first column's width is kept in the row itself and the others in linked cells.
        // ColumnLeft(3) is therefore the first width plus those of columns 1 and 2, with hidden
        // cells left out. Meant for columns from 1 up, as column 0 has no cell to stop at.
        COCTRLPTreeItem* row = HeaderRow();
        int left = row->firstColumnWidth;
        for (COCTRLPTreeSubItem* cell = row->firstCell; cell && cell->column != column; cell = cell->next)
            if (cell->state & OCTRLP_TREE_CELL_SHOWN)
                left += cell->width;
        return left;
    }
    // Follows the siblings at the top level in their current order, without their children. A
    // missing cell adds an empty string, so index i means the same row for each column asked for.
    std::vector<std::string> TopTexts(int column, int limit)
    {
        std::vector<std::string> texts;
        for (HTREEITEM at = view.GetChildItem(TVI_ROOT); at && static_cast<int>(texts.size()) < limit;
             at = view.GetNextSiblingItem(at))
            texts.push_back(view.GetItemText(at, column).GetString());
        return texts;
    }
    TreeParent parent;
    COCTRLPTreeViewCtrl view;
};

TEST_F(TreeView, ACreatedViewBuildsItsTreesOnceAndLaysThemOut)
{
    ASSERT_TRUE(Body().GetSafeHwnd());
    // The body exists from creation on, but the header window appears with its style.
    EXPECT_FALSE(Header().GetSafeHwnd());
    EXPECT_EQ(Body().GetParent(), &view);
    EXPECT_EQ(view.GetChildren().size(), 1u);  // one body, not two
    ASSERT_TRUE(view.SetStyle(OCTRLP_TVVS_HEADER, 0, 0, 0));
    ASSERT_TRUE(view.InsertHeaderColumn(0, "Name", 80));
    ASSERT_TRUE(view.InsertHeaderColumn(1, "Size", 60));
    EXPECT_FALSE(view.InsertHeaderColumn(1, "Other", 60));  // an existing column keeps its caption
    EXPECT_EQ(Header().GetItemText(HeaderRow()->handle, 1), CString("Size"));
    EXPECT_EQ(view.GetColumnCount(TVI_ROOT), 2);
    CRect headerRect, bodyRect;
    Header().GetWindowRect(headerRect);
    Body().GetWindowRect(bodyRect);
    // Window rectangles come in screen coordinates; the expected positions are relative to the
    // view.
    view.ScreenToClient(headerRect);
    view.ScreenToClient(bodyRect);
    EXPECT_EQ(headerRect.TopLeft(), CPoint(0, 0));
    EXPECT_EQ(headerRect.Height(), HeaderRow()->rowHeight);
    EXPECT_EQ(bodyRect.top, headerRect.bottom);
    // The view runs from 10 to 410, so its client area is 400 high and the body fills what the
    // header leaves.
    EXPECT_EQ(bodyRect.bottom, 400);

    // Removing the header and adding it again gives a fresh one without columns.
    ASSERT_TRUE(view.SetStyle(0, 0, OCTRLP_TVVS_HEADER, 0));
    EXPECT_FALSE(Header().GetSafeHwnd());
    EXPECT_FALSE(view.InsertHeaderColumn(1, "Size", 60));  // fails quietly while off
    ASSERT_TRUE(view.SetStyle(OCTRLP_TVVS_HEADER, 0, 0, 0));
    // A header without inserted columns still counts as one column, the row's own text.
    EXPECT_EQ(view.GetColumnCount(TVI_ROOT), 1);
}

TEST_F(TreeView, FiftyThousandSortedRowsSortByAHeaderClickWithoutAPressToTheDialog)
{
    Fill(kRows, true);
    ASSERT_EQ(Body().GetCount(), kRows);
    // TVI_SORT kept the names in order.
    std::vector<std::string> names = TopTexts(0, kRows);
    ASSERT_EQ(names.size(), static_cast<size_t>(kRows));
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(names.front(), "Patient 00000");

    // Notices left over from filling must arrive before the list is cleared, or they would be
    // counted against the click.
    parent.Settle();
    parent.notices.clear();
    // A click on the "Value" caption sorts ascending: rows without the cell last.
    const int y = HeaderRow()->rowHeight / 2;
    // Twelve pixels in is past the strip at the left edge that belongs to the column border, so
    // the press sorts instead of starting a resize.
    qm::test::LeftClick(Header(), CPoint(ColumnLeft(2) + 12, y));
    parent.Settle();
    EXPECT_FALSE(parent.Has(OCTRLP_TVN_PRESSED));
    EXPECT_FALSE(parent.Has(OCTRLP_TVN_RELEASED));
    EXPECT_EQ(view.GetSortState(TVI_ROOT), 2u);
    std::vector<std::string> values = TopTexts(2, kRows);
    const auto firstEmpty = std::find(values.begin(), values.end(), std::string());
    // Rows 0, 7, up to 49994 lack the cell: (50000 + 6) / 7 rounds up to 7143 rows.
    EXPECT_EQ(std::distance(firstEmpty, values.end()), (kRows + 6) / 7);
    EXPECT_TRUE(std::all_of(firstEmpty, values.end(), [](const std::string& s) { return s.empty(); }));
    EXPECT_TRUE(std::is_sorted(values.begin(), firstEmpty));
    // Equal values keep their earlier (name) order.
    std::vector<std::string> sortedNames = TopTexts(0, kRows);
    // The rows were in name order before, so rising names among equal values prove the sort
    // stable. The rows without a value count as equal too.
    for (size_t i = 1; i < values.size(); ++i) {
        if (values[i] == values[i - 1]) {
            ASSERT_LT(sortedNames[i - 1], sortedNames[i]) << i;
        }
    }

    // A second click on the same column sorts descending: rows without the cell first.
    qm::test::LeftClick(Header(), CPoint(ColumnLeft(2) + 12, y));
    // The low part still names column 2, and the high bit now set marks the descending direction.
    EXPECT_EQ(view.GetSortState(TVI_ROOT), 0x1000000000000002ull);
    values = TopTexts(2, kRows);
    EXPECT_TRUE(std::all_of(values.begin(), values.begin() + (kRows + 6) / 7, [](auto& s) { return s.empty(); }));
    EXPECT_TRUE(std::is_sorted(values.begin() + (kRows + 6) / 7, values.end(), std::greater<>()));
    sortedNames = TopTexts(0, kRows);
    // Equal values keep rising names here too. Simply reversing the ascending list would turn them
    // round and fail.
    for (size_t i = 1; i < values.size(); ++i) {
        if (values[i] == values[i - 1]) {
            ASSERT_LT(sortedNames[i - 1], sortedNames[i]) << i;
        }
    }
    parent.Settle();
    EXPECT_FALSE(parent.Has(OCTRLP_TVN_PRESSED));

    // The page still paints after the sort.
    const QImage shot = qm::test::Paint(view);
    EXPECT_FALSE(shot.isNull());
}

TEST_F(TreeView, HitZonesLieAtTheirPixels)
{
    view.SetStyle(OCTRLP_TVVS_HEADER | OCTRLP_TVS_LINESATROOT | OCTRLP_TVS_HASBUTTONS | OCTRLP_TVS_CHECKBOXES, 0, 0,
                  0);
    COSPImageList images;
    ASSERT_TRUE(images.Create(16, 16, OSP_ILC_COLOR8, 0, 1));
    CBitmap strip;
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    ASSERT_TRUE(strip.CreateCompatibleBitmap(&screen, 16, 16));
    ASSERT_EQ(images.Add(&strip, 0xFF00FF), 0);
    ASSERT_TRUE(view.SetImageList(&images));
    view.InsertHeaderColumn(0, "Name", -1);
    view.InsertHeaderColumn(1, "Size", -1);
    HTREEITEM row = view.InsertItem("Row");
    view.SetItemImage(row, 0, -1, -1);
    view.SetItemText(row, 1, "12 kB");
    view.InsertItem("child", row);
    view.FitColumnWidths(TVI_ROOT, -1, FALSE, TRUE, FALSE);
    const int firstEnd = HeaderRow()->firstColumnWidth;
    COCTRLPTreeItem* item = Body().Find(row);
    const int mid = item->rowHeight / 2;
    // Offset 17 (lines at root); button centred in the step left of it;
    // then 4, the 11-pixel check box, the gap of 3, the 16-pixel image, 4.
    const int label = 17 + 4 + 11 + 3 + 16 + 4;
    ASSERT_EQ(item->labelRect.left, label);
    struct Case {
        int x, zone, column;
    };
    const int labelEnd = label + item->labelRect.Width();
    // Zones seen here: 16 the button, 32 the check box, 2 the image, 1 a text, 0 nothing in
    // particular. The second column's text is hit at 6 pixels in, while 2 pixels in is still its
    // empty margin.
    for (const Case& c : {Case{8, 16, 0}, Case{26, 32, 0}, Case{17 + 4 + 11 + 3 + 8, 2, 0}, Case{label + 2, 1, 0},
                          Case{labelEnd + 2, 0, 0}, Case{firstEnd + 6, 1, 1}, Case{firstEnd + 2, 0, 1}}) {
        tagOCTRLPTreeHitInfo hit;
        ASSERT_EQ(Body().HitTest(c.x, mid, &hit), row) << c.x;
        EXPECT_EQ(hit.zone, c.zone) << c.x;
        EXPECT_EQ(hit.column, c.column) << c.x;
        EXPECT_EQ(hit.top, 0);
        EXPECT_EQ(hit.bottom, item->rowHeight);
    }
    // The header's borders: 8 within 7 pixels left of a right edge, 4 right of a left edge.
    const int hy = HeaderRow()->rowHeight / 2;
    const int sizeRight = firstEnd + HeaderRow()->FindCell(1)->width;
    struct HeaderCase {
        int x, zone, column;
    };
    // The strip left of a border is firstEnd - 7 to firstEnd - 1 and belongs to column 0; firstEnd
    // - 8 is just outside. From firstEnd on, the pixels count for column 1, although both strips
    // serve the same border.
    for (const HeaderCase& c : {HeaderCase{firstEnd - 7, 8, 0}, HeaderCase{firstEnd - 8, 0, 0},
                                HeaderCase{firstEnd, 4, 1}, HeaderCase{firstEnd + 6, 4, 1},
                                HeaderCase{sizeRight - 1, 8, 1}, HeaderCase{6, 1, 0}}) {
        tagOCTRLPTreeHitInfo hit;
        ASSERT_NE(Header().HitTest(c.x, hy, &hit), nullptr) << c.x;
        EXPECT_EQ(hit.zone, c.zone) << c.x;
        EXPECT_EQ(hit.column, c.column) << c.x;
    }
    tagOCTRLPTreeHitInfo hit;
    EXPECT_EQ(Header().HitTest(sizeRight + 5, hy, &hit), nullptr);  // right of the row
    EXPECT_EQ(Body().HitTest(5, item->rowHeight * 5, &hit), nullptr);  // below the last row
    // The last hit reaches the dialog through the view.
    Body().HitTest(firstEnd + 6, mid, nullptr);
    // Moves the mouse over the cell, so the hit comes through the control's own event handling and
    // not from the direct calls above.
    qm::test::Mouse(Body(), QEvent::MouseMove, CPoint(firstEnd + 6, mid));
    tagOCTRLPTreeHitInfo copy;
    // The result is written into the caller's structure, and its own address comes back.
    ASSERT_EQ(view.GetColumnInfo(&copy), &copy);
    EXPECT_EQ(copy.zone, 1);
    EXPECT_EQ(copy.column, 1);
    // The button toggles, the check box checks.
    qm::test::LeftClick(Body(), CPoint(8, mid));
    EXPECT_TRUE(item->IsExpanded());
    qm::test::LeftClick(Body(), CPoint(26, mid));
    EXPECT_TRUE(view.GetCheck(row));
}

TEST_F(TreeView, DraggingAColumnBorderResizesAndTinyWidthsAreIgnored)
{
    Fill(200, false);
    const int y = HeaderRow()->rowHeight / 2;
    const int before = HeaderRow()->FindCell(1)->width;
    const int right = ColumnLeft(1) + before;
    // Two pixels left of the edge is inside the 7-pixel strip where a drag takes hold.
    qm::test::Mouse(Header(), QEvent::MouseButtonPress, CPoint(right - 2, y));
    // The width grows by the distance moved, from right - 2 to right + 28, and does not jump to
    // the pointer.
    qm::test::Mouse(Header(), QEvent::MouseMove, CPoint(right + 28, y));
    EXPECT_EQ(HeaderRow()->FindCell(1)->width, before + 30);
    // The body's rows follow the header's columns.
    COCTRLPTreeItem* first = Body().Find(view.GetChildItem(TVI_ROOT));
    EXPECT_EQ(Body().GetRowWidth(first), Body().GetRowWidth(HeaderRow()));
    // A move that would leave 11 pixels or less is ignored; the next move
    // counts from where the mouse went.
    const int ignoredX = right + 28 - (before + 30) + 11;
    qm::test::Mouse(Header(), QEvent::MouseMove, CPoint(ignoredX, y));
    EXPECT_EQ(HeaderRow()->FindCell(1)->width, before + 30);
    qm::test::Mouse(Header(), QEvent::MouseMove, CPoint(ignoredX + 12 - (before + 30), y));
    EXPECT_EQ(HeaderRow()->FindCell(1)->width, 12);
    qm::test::Mouse(Header(), QEvent::MouseButtonRelease, CPoint(right, y));
    qm::test::Mouse(Header(), QEvent::MouseMove, CPoint(right + 100, y));
    EXPECT_EQ(HeaderRow()->FindCell(1)->width, 12);  // released: no more resizing

    // The left border of a column resizes the one before it.
    const int firstWidth = HeaderRow()->firstColumnWidth;
    // Starts right of the border, in column 1's strip, so the column to resize is the one before
    // the column hit.
    qm::test::Mouse(Header(), QEvent::MouseButtonPress, CPoint(firstWidth + 2, y));
    qm::test::Mouse(Header(), QEvent::MouseMove, CPoint(firstWidth + 12, y));
    qm::test::Mouse(Header(), QEvent::MouseButtonRelease, CPoint(firstWidth + 12, y));
    EXPECT_EQ(HeaderRow()->firstColumnWidth, firstWidth + 10);
}

TEST_F(TreeView, TheColumnMenuHidesAColumnAndTellsTheDialog)
{
    Fill(50, false);
    UINT firstState = 0;
    int entries = 0;
    // The hook takes the place of the user's choice: it sees the finished menu and returns the id
    // of the chosen entry. Ids start at column 1, so FIRST + 1 is column 2.
    qm::platform::ui::SetMenuChoiceHook([&](CMenu& menu) {
        firstState = menu.GetMenuState(0, MF_BYPOSITION);
        entries = menu.GetMenuItemCount();
        return OCTRLP_TREE_MENU_FIRST + 1;  // the third column ("Value")
    });
    parent.Settle();
    parent.notices.clear();
    const int y = HeaderRow()->rowHeight / 2;
    qm::test::Mouse(Header(), QEvent::MouseButtonPress, CPoint(10, y), Qt::RightButton);
    qm::test::Mouse(Header(), QEvent::MouseButtonRelease, CPoint(10, y), Qt::RightButton);
    parent.Settle();
    EXPECT_EQ(entries, 5);
    // The first column's entry is ticked but grayed, as that column cannot be hidden.
    EXPECT_TRUE(firstState & MF_GRAYED);
    EXPECT_TRUE(firstState & MF_CHECKED);
    // Bit n stands for column n + 1, and column 0 has no bit. Columns 1, 3 and 4 are shown, which
    // sets bits 0, 2 and 3: binary 1101, or 0xD.
    EXPECT_EQ(view.GetColumnVisibility(TVI_ROOT), 0xDu);
    // Exactly one: a right click on the header sends no press or click notices of its own.
    ASSERT_EQ(parent.notices.size(), 1u);
    EXPECT_EQ(parent.notices[0].message, OCTRLP_TVN_COLUMNSHOWN);
    EXPECT_EQ(AsHandle(parent.notices[0].wParam), HeaderRow()->handle);
    EXPECT_EQ(parent.notices[0].lParam, reinterpret_cast<LPARAM>(view.GetSafeHwnd()));
    // The hidden column takes no room in the body's rows.
    const int shown = HeaderRow()->firstColumnWidth + HeaderRow()->FindCell(1)->width +
                      HeaderRow()->FindCell(3)->width + HeaderRow()->FindCell(4)->width;
    EXPECT_EQ(Body().GetRowWidth(Body().Find(view.GetChildItem(TVI_ROOT))), shown);
    // The caption entry (column 0) cannot be chosen.
    qm::platform::ui::SetMenuChoiceHook([](CMenu&) { return 0x1000u; });
    qm::test::Mouse(Header(), QEvent::MouseButtonPress, CPoint(10, y), Qt::RightButton);
    parent.Settle();
    EXPECT_EQ(view.GetColumnVisibility(TVI_ROOT), 0xDu);
}

TEST_F(TreeView, EveryNotificationReachesTheDialogWithTheHandleAndTheView)
{
    Fill(20, false);
    HTREEITEM first = view.GetChildItem(TVI_ROOT);
    HTREEITEM second = view.GetNextSiblingItem(first);
    // The second row needs a child, or a double click would have nothing to expand or collapse.
    HTREEITEM child = view.InsertItem("child", second);
    ASSERT_NE(child, nullptr);
    COCTRLPTreeItem* row = Body().Find(second);
    const int y = row->rowHeight + row->rowHeight / 2;  // the second row
    parent.Settle();
    parent.notices.clear();
    qm::test::LeftClick(Body(), CPoint(30, y));
    // Qt sends a double click in place of the second press, so a release follows it as after a
    // normal press.
    qm::test::Mouse(Body(), QEvent::MouseButtonDblClick, CPoint(30, y));  // expands
    qm::test::Mouse(Body(), QEvent::MouseButtonRelease, CPoint(30, y));
    qm::test::Mouse(Body(), QEvent::MouseButtonDblClick, CPoint(30, y));  // collapses
    qm::test::Mouse(Body(), QEvent::MouseButtonRelease, CPoint(30, y));
    qm::test::Mouse(Body(), QEvent::MouseButtonPress, CPoint(30, y), Qt::RightButton);
    qm::test::Mouse(Body(), QEvent::MouseButtonRelease, CPoint(30, y), Qt::RightButton);
    qm::platform::ui::SetMenuChoiceHook([](CMenu&) { return OCTRLP_TREE_MENU_FIRST; });
    // The press alone opens the menu, and the hook answers with column 1, which produces the
    // column notice.
    qm::test::Mouse(Header(), QEvent::MouseButtonPress, CPoint(5, 5), Qt::RightButton);
    // Posted notices arrive when the loop gets to them, later on a busy machine.
    qm::test::RunUntil(
        [&] {
            for (UINT message = OCTRLP_TVN_PRESSED; message <= OCTRLP_TVN_RELEASED; ++message)
                if (!parent.Has(message))
                    return false;
            return true;
        },
        10000);
    const LPARAM viewHandle = reinterpret_cast<LPARAM>(view.GetSafeHwnd());
    for (UINT message = OCTRLP_TVN_PRESSED; message <= OCTRLP_TVN_RELEASED; ++message) {
        bool seen = false;
        for (const auto& notice : parent.notices) {
            if (notice.message != message)
                continue;
            seen = true;
            EXPECT_EQ(notice.lParam, viewHandle) << std::hex << message;
            // Hiding a column concerns the header row; the other notices concern the row that was
            // clicked.
            const HTREEITEM expected = message == OCTRLP_TVN_COLUMNSHOWN ? HeaderRow()->handle : second;
            EXPECT_EQ(AsHandle(notice.wParam), expected) << std::hex << message;
        }
        EXPECT_TRUE(seen) << std::hex << message;
    }
    // A press, then the selection: the press is posted after the selection was handled.
    const std::vector<UINT> messages = parent.Messages();
    // Guards the begin() + 3 below, which needs three elements.
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(std::vector<UINT>(messages.begin(), messages.begin() + 3),
              (std::vector<UINT>{OCTRLP_TVN_SELCHANGED, OCTRLP_TVN_PRESSED, OCTRLP_TVN_RELEASED}));
}

TEST_F(TreeView, AHandleFromANotificationOfADeletedRowFailsQuietly)
{
    Fill(10, false);
    COCTRLPTreeItem* row = Body().Find(view.GetChildItem(TVI_ROOT));
    // Copied now, because the row object must not be touched once the row is deleted.
    const CString name = row->text;
    parent.Settle();
    parent.notices.clear();
    qm::test::LeftClick(Body(), CPoint(20, row->rowHeight / 2));
    parent.Settle();
    ASSERT_FALSE(parent.notices.empty());
    const HTREEITEM noticed = AsHandle(parent.notices.front().wParam);
    ASSERT_EQ(view.GetItemText(noticed), name);
    // The dialog deletes the row and makes others before it reads the handle.
    Body().DeleteItem(noticed);
    // Many new rows make it likely that freed storage is used again. The old handle must not lead
    // to one of them.
    for (int i = 0; i < 50; ++i)
        view.InsertItem("new row", TVI_ROOT, TVI_FIRST);
    EXPECT_TRUE(view.GetItemText(noticed).IsEmpty());
    EXPECT_EQ(view.GetItemData(noticed), 0u);
    EXPECT_FALSE(view.SetItemText(noticed, 0, "overwritten"));
    EXPECT_FALSE(view.SelectOnly(noticed));
    // The click had selected the row, so deleting it must also take it out of the selection count.
    EXPECT_EQ(view.GetSelectedCount(), 0);
    for (HTREEITEM at = view.GetChildItem(TVI_ROOT); at; at = view.GetNextSiblingItem(at))
        EXPECT_NE(view.GetItemText(at), CString("overwritten"));
}

TEST_F(TreeView, TakingOverAPlaceholderBuildsTheTreesOnce)
{
    CWnd placeholder;
    ASSERT_TRUE(placeholder.Create("", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &parent, 42));
    COCTRLPTreeViewCtrl attached;
    // The view takes over a window that already exists instead of making its own, and the body
    // tree has to be built on this path too.
    ASSERT_TRUE(attached.SubclassDlgItem(42, &parent));
    EXPECT_TRUE(attached.GetBodyTree().GetSafeHwnd());
    EXPECT_EQ(attached.GetChildren().size(), 1u);
    HTREEITEM row = attached.InsertItem("row");
    EXPECT_EQ(attached.GetItemText(row), CString("row"));
    // Done before TearDown, which destroys the parent after these local objects are gone.
    attached.DestroyWindow();
}

TEST_F(TreeView, ScrollBarsEnablingFontsAndNestedColumns)
{
    Fill(300, false);
    // Without scroll bars the body no longer scrolls; with them back it does.
    ASSERT_TRUE(view.SetStyle(OCTRLP_TVVS_NOSCROLL, 0, 0, 0));
    EXPECT_FALSE(Body().GetStyle() & (WS_VSCROLL | WS_HSCROLL));
    // One notch down, which would move the body if scrolling were on.
    qm::test::Wheel(Body(), CPoint(50, 50), -120);
    EXPECT_EQ(Body().GetScrollPosition(SB_VERT), 0);
    ASSERT_TRUE(view.SetStyle(0, 0, OCTRLP_TVVS_NOSCROLL, 0));
    EXPECT_TRUE(Body().GetStyle() & WS_VSCROLL);
    qm::test::Wheel(Body(), CPoint(50, 50), -120);
    EXPECT_GT(Body().GetScrollPosition(SB_VERT), 0);
    // The header follows the body's horizontal position.
    Body().SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
    // Unless the two positions agree, captions and columns drift apart.
    EXPECT_EQ(Header().GetScrollPosition(SB_HORZ), Body().GetScrollPosition(SB_HORZ));

    ASSERT_TRUE(view.Enable(FALSE));
    EXPECT_FALSE(Body().IsWindowEnabled());
    EXPECT_FALSE(Header().IsWindowEnabled());
    view.Enable(TRUE);
    EXPECT_TRUE(Header().IsWindowEnabled());

    LOGFONT big{};
    big.lfHeight = -24;
    const int headerHeight = HeaderRow()->rowHeight;
    ASSERT_TRUE(view.SetFont(&big));
    EXPECT_GT(HeaderRow()->rowHeight, headerHeight);
    CRect headerRect;
    Header().GetWindowRect(headerRect);
    // The header window must grow with its row, not just the row inside it.
    EXPECT_EQ(headerRect.Height(), HeaderRow()->rowHeight);
    EXPECT_FALSE(view.SetFont(nullptr));

    // A branch with columns of its own: captions through the view, widths aligned on fitting.
    HTREEITEM branch = view.GetChildItem(TVI_ROOT);
    // InsertCell adds a row under the branch whose cells serve as column captions for it.
    HTREEITEM cells = view.InsertCell(branch, 0, 0);
    ASSERT_NE(cells, nullptr);
    // The branch is an ordinary row, so columns are refused there; they belong to the column-cell
    // row returned above.
    EXPECT_FALSE(view.InsertColumn(1, branch, "Not a column row", 40));
    ASSERT_TRUE(view.InsertColumn(0, cells, "Series", 90));
    ASSERT_TRUE(view.InsertColumn(1, cells, "Modality", 70));
    EXPECT_FALSE(view.InsertColumn(1, cells, "Again", 70));
    EXPECT_EQ(view.GetItemText(cells, 1), CString("Modality"));
    EXPECT_EQ(Body().Find(cells)->FindCell(1)->width, 70);
    // Gives fitting a reason to widen the second column beyond its 70 pixels.
    view.SetItemText(view.InsertItem("series 1", branch), 1, "a modality text wider than seventy pixels");
    view.Expand(branch, FALSE);
    view.FitColumnWidths(TVI_ROOT, -1, FALSE, TRUE, FALSE);
    // Aligned: the nested column-cell row's columns are as wide as the header's, position by position.
    EXPECT_EQ(Body().Find(cells)->firstColumnWidth, HeaderRow()->firstColumnWidth);
    EXPECT_EQ(Body().Find(cells)->FindCell(1)->width, HeaderRow()->FindCell(1)->width);
    // Equal widths alone could also mean that nothing was fitted; growing past 70 shows that the
    // long text was measured.
    EXPECT_GT(Body().Find(cells)->FindCell(1)->width, 70);
}

TEST_F(TreeView, Screenshot)
{
    Fill(60, true);
    view.SetStyle(OCTRLP_TVS_ALTERNATEROWS | OCTRLP_TVS_COLUMNLINES | OCTRLP_TVS_FULLROWSELECT |
                      OCTRLP_TVS_LINESATROOT | OCTRLP_TVS_HASBUTTONS | OCTRLP_TVS_HASLINES,
                  0, 0, 0);
    HTREEITEM second = view.GetNextSiblingItem(view.GetChildItem(TVI_ROOT));
    HTREEITEM nested = view.InsertItem("Series 1", second);
    view.SetItemText(nested, 1, "CT");
    view.InsertItem("Series 2", second);
    // Sorting by column 1 reorders the rows. The handle in second stays valid, but the lookups by
    // position below find other rows than before.
    view.SetSortState(1, 0, TVI_ROOT);
    view.Expand(second, FALSE);
    view.FitColumnWidths(TVI_ROOT, -1, FALSE, TRUE, FALSE);
    view.SelectOnly(view.GetNextSiblingItem(view.GetNextSiblingItem(view.GetChildItem(TVI_ROOT))));
    view.SetItemTextColor(view.GetChildItem(TVI_ROOT), -1, RGB(160, 0, 0));
    const std::string path = qm::test::ScreenshotPath("tree-view.png");
    ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(&parent, path));
    // Loads the file again to prove that it holds a readable picture; its contents are not
    // compared.
    EXPECT_FALSE(QImage(QString::fromStdString(path)).isNull());
}

}  // namespace tree_view_test
