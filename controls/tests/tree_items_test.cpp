// The tree's item model: handles, insertion, cells, deletion, navigation,
// selection, expansion, columns and sorting.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "controls/tree_control.h"
#include "platform/ui/ui_application.h"
#include "tree_test_support.h"

namespace tree_items_test {

// Every test gets a new fixture object, so handles, rows and selection start from an empty tree
// each time. The tree here has no window, since these tests call the model directly. Order and
// Children read it back through the public navigation calls, so a broken link between rows shows
// up as a wrong or short list of texts.
class TreeItems : public ::testing::Test {
protected:
    // Runs before each test body but after the tree member has been constructed, so the tree's
    // constructor cannot count on this call.
    void SetUp() override { qm::platform::ui::EnsureApplication(); }

    // Texts of every row in display order (collapsed branches included).
    std::vector<std::string> Order(HTREEITEM from = TVI_ROOT)
    {
        std::vector<std::string> texts;
        // The starting row itself is left out: with TVI_ROOT the first step gives the first
        // top-level row. Column-cell rows are part of this walk, and a null handle ends it.
        for (HTREEITEM at = tree.GetFollowingItem(from); at != nullptr; at = tree.GetFollowingItem(at))
            texts.push_back(tree.GetItemText(at).GetString());
        return texts;
    }
    // Unlike Order, this stays on one level and passes over the column-cell row, because
    // GetChildItem starts at the first ordinary child. The column picks which cell's text is
    // collected.
    std::vector<std::string> Children(HTREEITEM parent, int column = 0)
    {
        std::vector<std::string> texts;
        for (HTREEITEM at = tree.GetChildItem(parent); at != nullptr; at = tree.GetNextSiblingItem(at))
            texts.push_back(tree.GetItemText(at, column).GetString());
        return texts;
    }
    COCTRLPTreeCtrl tree;
};

TEST_F(TreeItems, HandlesComeFromACounterAndAreNeverReused)
{
    HTREEITEM a = tree.InsertItem("a");
    HTREEITEM b = tree.InsertItem("b");
    ASSERT_NE(a, nullptr);
    // Consecutive inserts give consecutive numbers, so this holds only while nothing is inserted
    // between the two rows.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b), reinterpret_cast<uintptr_t>(a) + 1);
    COCTRLPTreeItem* row = tree.Find(a);
    ASSERT_NE(row, nullptr);
    // The handle is a number dressed as a pointer, not the address of the row. Code that needs the
    // row object has to go through Find and must not cast the handle.
    EXPECT_NE(reinterpret_cast<uintptr_t>(a), reinterpret_cast<uintptr_t>(row));
    ASSERT_TRUE(tree.DeleteItem(a));
    std::vector<HTREEITEM> made;
    // A hundred inserts after the deletion give a freed handle ample chance to come back. With "b"
    // still there the count ends at 101.
    for (int i = 0; i < 100; ++i)
        made.push_back(tree.InsertItem("again"));
    EXPECT_EQ(std::find(made.begin(), made.end(), a), made.end());
    EXPECT_EQ(tree.GetCount(), 101);
}

// Runs a wide set of calls with the handle of a deleted row. Each must answer with its failure
// value and leave the tree as it was, because callers may hold handles longer than the rows live.
TEST_F(TreeItems, AStaleHandleFailsQuietlyEverywhere)
{
    HTREEITEM parent = tree.InsertItem("parent");
    HTREEITEM stale = tree.InsertItem("stale", parent);
    // The extra cell gives the row something in column 1, so the later text check covers a cell
    // that once existed and not just an absent one.
    tree.SetItemText(stale, 1, "cell");
    // Deleting the parent takes the child along, so the handle goes stale without ever being
    // passed to DeleteItem itself.
    ASSERT_TRUE(tree.DeleteItem(parent));
    HTREEITEM fresh = tree.InsertItem("fresh");
    ASSERT_NE(fresh, stale);

    // The label is printed when a check fails. The functions capture the tree and the handle by
    // reference and run later in the loop, so both must outlive the table.
    struct Case {
        const char* what;
        std::function<bool()> quiet;
    };
    // The cases share one tree and run in order, so a case that changed something would disturb
    // later ones or the final check. The expected answers differ by call: an unknown row has a
    // child count of -1, which keeps it apart from a row with 0 children, while its level reads 0
    // just like a top-level row.
    const std::vector<Case> cases = {
        {"text", [&] { return tree.GetItemText(stale).IsEmpty() && tree.GetItemText(stale, 1).IsEmpty(); }},
        {"data", [&] { return tree.GetItemData(stale) == 0; }},
        {"level", [&] { return tree.GetItemLevel(stale) == 0; }},
        {"parent", [&] { return tree.GetParentItem(stale) == nullptr; }},
        {"children", [&] { return tree.GetChildCount(stale) == -1 && tree.GetChildItem(stale) == nullptr; }},
        {"following", [&] { return tree.GetFollowingItem(stale) == nullptr; }},
        {"set text", [&] { return !tree.SetItemText(stale, 0, "x") && !tree.ChangeItemText(stale, 1, "x"); }},
        {"set data", [&] { return !tree.SetItemData(stale, 1, 2); }},
        {"check", [&] { return !tree.SetCheck(stale, TRUE, TRUE) && !tree.GetCheck(stale); }},
        {"expand", [&] { return !tree.Expand(stale, TRUE) && !tree.Collapse(stale, TRUE); }},
        {"select", [&] { return !tree.SelectOnly(stale) && tree.GetSelectedCount() == 0; }},
        {"delete", [&] { return !tree.DeleteItem(stale); }},
        {"insert under", [&] { return tree.InsertItem("x", stale) == nullptr; }},
        {"insert after", [&] { return tree.InsertItem("x", TVI_ROOT, stale) == nullptr; }},
        {"descendant", [&] { return !tree.IsDescendantOf(stale, TVI_ROOT); }},
        {"cell row", [&] { return tree.InsertCell(stale, 0, 0) == nullptr && tree.GetColumnCount(stale) == -1; }},
        {"ensure visible", [&] { return !tree.EnsureVisible(stale, TRUE); }},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.quiet()) << c.what;
    // Two of the cases tried to insert "x" and several tried to change texts. Finding just "fresh"
    // shows that none of them left a trace.
    EXPECT_EQ(Order(), std::vector<std::string>{"fresh"});
    EXPECT_EQ(tree.GetCount(), 1);
}

TEST_F(TreeItems, InsertionPositions)
{
    HTREEITEM parent = tree.InsertItem("parent");
    // The column-cell row is made before the ordinary children, so that the TVI_FIRST insert below
    // has something it must not get in front of.
    HTREEITEM cells = tree.InsertCell(parent, 0, 0);
    ASSERT_NE(cells, nullptr);
    tree.ChangeItemText(cells, 0, "caption");
    // The rows go in as b, a, c but must read a, b, c: "a" goes to the front and "c" directly
    // behind the given sibling "b".
    HTREEITEM b = tree.InsertItem("b", parent, TVI_LAST);
    tree.InsertItem("a", parent, TVI_FIRST);  // behind the column-cell row
    tree.InsertItem("c", parent, b);
    // The three ways of looking at the children differ: the display walk includes the caption row,
    // the sibling walk skips it, and the child count includes it. Three ordinary rows therefore
    // count as 4.
    EXPECT_EQ(Order(), (std::vector<std::string>{"parent", "caption", "a", "b", "c"}));
    EXPECT_EQ(Children(parent), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(tree.GetChildCount(parent), 4);  // the column-cell row counts

    HTREEITEM other = tree.InsertItem("other");
    EXPECT_EQ(tree.InsertItem("x", parent, other), nullptr);  // not a child of the parent
    EXPECT_EQ(tree.InsertItem("x", reinterpret_cast<HTREEITEM>(uintptr_t{999999})), nullptr);
    EXPECT_EQ(tree.InsertCell(parent, 0, 0), nullptr);  // one column-cell row per parent
    EXPECT_EQ(tree.InsertCell(TVI_ROOT, 0, 0), nullptr);
    EXPECT_EQ(tree.InsertCell(nullptr, 0, 0), nullptr);
    EXPECT_TRUE(tree.IsCellItem(cells));
    // The lookup works from both sides: the owning parent and an ordinary child of it lead to the
    // same column-cell row.
    EXPECT_EQ(tree.GetCellItem(parent), cells);
    EXPECT_EQ(tree.GetCellItem(b), cells);
}

TEST_F(TreeItems, SortedInsertionKeepsTheColumnRowFirstAndPutsEqualTextsBehind)
{
    HTREEITEM parent = tree.InsertItem("parent");
    HTREEITEM cells = tree.InsertCell(parent, 0, 0);
    // This text is greater than every text inserted below, so the row would drift to the end if it
    // took part in the ordering.
    tree.ChangeItemText(cells, 0, "zz caption");
    HTREEITEM first = tree.InsertItem("m", parent, TVI_SORT);
    // The data value 1 marks the earliest "m"; the rows added in the loop carry 2. Equal texts
    // could not be told apart otherwise.
    tree.SetItemData(first, 1, 0);
    for (const char* text : {"b", "m", "a", "Z", "z", "m"})
        tree.SetItemData(tree.InsertItem(text, parent, TVI_SORT), 2, 0);
    // Case-sensitive: capitals sort before small letters.
    EXPECT_EQ(Children(parent), (std::vector<std::string>{"Z", "a", "b", "m", "m", "m", "z"}));
    HTREEITEM firstM = tree.GetChildItem(parent);
    // The sorted list starts Z, a, b, so three steps from the first child land on the first of the
    // three "m" rows.
    for (int i = 0; i < 3; ++i)
        firstM = tree.GetNextSiblingItem(firstM);
    EXPECT_EQ(tree.GetItemData(firstM), 1u);  // the earliest "m" stays in front
    EXPECT_EQ(tree.GetFollowingItem(parent), cells);
}

TEST_F(TreeItems, SortedInsertionAmongManySiblingsMatchesAStableOrder)
{
    // Past a few dozen siblings the ordered index takes over; its answers
    // must be those of the plain scan, including after a deletion and after
    // a row that was not inserted in order.
    std::mt19937 random(7);
    // A plain model of the tree: text plus insertion number. The number is also stored as item
    // data, so the final comparison checks the order among equal texts as well.
    std::vector<std::pair<std::string, int>> expected;
    tree.BeginUpdate();
    for (int i = 0; i < 3000; ++i) {
        // With at most 500 different texts for 3000 rows, duplicates are certain. The fixed seed
        // gives the same sequence on every run. The order is by text, so "row 10" comes before
        // "row 2".
        const std::string text = "row " + std::to_string(random() % 500);
        HTREEITEM row = tree.InsertItem(text.c_str(), TVI_ROOT, TVI_SORT);
        tree.SetItemData(row, static_cast<DWORD>(i), 0);
        expected.emplace_back(text, i);
        // Halfway through, the first row is deleted, which an index over the siblings has to
        // notice. The model must be sorted before its front is erased, because only then is its
        // front the same row: the smallest text, and among equals the earliest inserted.
        if (i == 1500) {
            tree.DeleteItem(tree.GetChildItem(TVI_ROOT));
            std::stable_sort(expected.begin(), expected.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            expected.erase(expected.begin());
        }
    }
    tree.EndUpdate();
    // After the halfway sort, newer entries were appended behind the sorted ones. A stable sort
    // therefore still leaves equal texts in insertion order, which is what sorted insertion
    // promises.
    std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<std::string, int>> actual;
    for (HTREEITEM at = tree.GetChildItem(TVI_ROOT); at != nullptr; at = tree.GetNextSiblingItem(at))
        actual.emplace_back(tree.GetItemText(at).GetString(), static_cast<int>(tree.GetItemData(at)));
    EXPECT_EQ(actual, expected);

    // An unordered list: the new row goes in front of the first greater text.
    COCTRLPTreeCtrl plain;
    // Plain inserts append, so the list stays c, a, e, b. For "d" the scan passes "c" and "a",
    // meets "e" as the first greater text and stops there; the smaller "b" behind it is not
    // considered.
    for (const char* text : {"c", "a", "e", "b"})
        plain.InsertItem(text);
    plain.InsertItem("d", TVI_ROOT, TVI_SORT);
    std::vector<std::string> texts;
    for (HTREEITEM at = plain.GetChildItem(TVI_ROOT); at != nullptr; at = plain.GetNextSiblingItem(at))
        texts.push_back(plain.GetItemText(at).GetString());
    EXPECT_EQ(texts, (std::vector<std::string>{"c", "a", "d", "e", "b"}));
}

// SetItemText creates a cell in columns past the first and fails if one is there, while
// ChangeItemText needs an existing cell. A caller has to know which of the two applies and check
// the result.
TEST_F(TreeItems, AddingACellTwiceFailsAndKeepsTheOldText)
{
    HTREEITEM row = tree.InsertItem("row");
    EXPECT_TRUE(tree.SetItemText(row, 2, "first"));
    EXPECT_FALSE(tree.SetItemText(row, 2, "second"));
    EXPECT_EQ(tree.GetItemText(row, 2), CString("first"));
    EXPECT_TRUE(tree.ChangeItemText(row, 2, "second"));
    EXPECT_EQ(tree.GetItemText(row, 2), CString("second"));
    // Nothing was ever added in column 3, so there is no cell to change and none is created on the
    // way.
    EXPECT_FALSE(tree.ChangeItemText(row, 3, "none"));
    // Column 0 is the exception: each row has its text from the start, so SetItemText replaces it
    // instead of failing.
    EXPECT_TRUE(tree.SetItemText(row, 0, "renamed"));
    EXPECT_EQ(tree.GetItemText(row), CString("renamed"));
    tagOCTRLPTreeItemInfo info;
    info.column = 5;
    // Reading a column without a cell fails as a whole, so the result must be checked before the
    // structure is used.
    EXPECT_FALSE(tree.GetItem(OCTRLP_TIF_TEXT, &info, row));
    info.column = 0;
    EXPECT_FALSE(tree.SetItem(OCTRLP_TIF_FONT, &info, row));  // a null font fails
    // The two 32-bit halves are passed low half first: 0x89ABCDEF and 0x01234567 read back as
    // 0x0123456789ABCDEF.
    EXPECT_TRUE(tree.SetItemData(row, 0x89ABCDEF, 0x01234567));
    EXPECT_EQ(tree.GetItemData(row), 0x0123456789ABCDEFull);
    EXPECT_TRUE(tree.SetItemImage(row, 3, -1, 7));
    // Both flags are asked for in one read, so the handle and the image numbers come back
    // together. The 7 passed as expanded image has been overridden by then.
    ASSERT_TRUE(tree.GetItem(OCTRLP_TIF_IMAGES | OCTRLP_TIF_HANDLE, &info, row));
    EXPECT_EQ(info.handle, row);
    EXPECT_EQ(info.selectedImage, 3);
    EXPECT_EQ(info.expandedImage, 3);  // a selected image of -1 makes all three the image
}

// Deletes rows at different places in a nested tree and checks that the display walk still links
// up with the rows behind the removed branch. That link is easiest to lose when the removed row is
// the last of its branch and the next row lies several levels higher.
TEST_F(TreeItems, DeletionKeepsTheDisplayOrderOfWhatFollows)
{
    struct Case {
        const char* what;
        const char* remove;
        std::vector<std::string> left;
    };
    const std::vector<Case> cases = {
        {"last child with children", "b", {"a", "a1", "c", "c1", "d"}},
        {"only child", "c1", {"a", "a1", "b", "b1", "b2", "b21", "c", "d"}},
        {"deep last descendant", "b21", {"a", "a1", "b", "b1", "b2", "c", "c1", "d"}},
        {"first top-level row", "a", {"b", "b1", "b2", "b21", "c", "c1", "d"}},
    };
    for (const Case& c : cases) {
        // Each case builds its own nine-row tree, since a deletion would spoil the layout for the
        // next one.
        COCTRLPTreeCtrl t;
        HTREEITEM a = t.InsertItem("a");
        t.InsertItem("a1", a);
        HTREEITEM b = t.InsertItem("b");
        t.InsertItem("b1", b);
        HTREEITEM b2 = t.InsertItem("b2", b);
        t.InsertItem("b21", b2);
        HTREEITEM cc = t.InsertItem("c");
        t.InsertItem("c1", cc);
        t.InsertItem("d");
        HTREEITEM target = nullptr;
        // The row is looked up by its text, which works because the nine texts are all different.
        // The walk visits collapsed rows too, so "b21" is found without expanding anything.
        for (HTREEITEM at = t.GetFollowingItem(TVI_ROOT); at; at = t.GetFollowingItem(at))
            if (t.GetItemText(at) == CString(c.remove))
                target = at;
        // A deletion takes the whole branch: removing "b" also removes "b1", "b2" and "b21", so 5
        // of 9 rows remain. Removing "b21" alone must make "c" the row after "b2", two levels
        // further up.
        ASSERT_TRUE(t.DeleteItem(target)) << c.what;
        std::vector<std::string> left;
        for (HTREEITEM at = t.GetFollowingItem(TVI_ROOT); at; at = t.GetFollowingItem(at))
            left.push_back(t.GetItemText(at).GetString());
        EXPECT_EQ(left, c.left) << c.what;
        EXPECT_EQ(t.GetCount(), static_cast<int>(c.left.size())) << c.what;
    }
    // The root is a fixed place and not a row, so it cannot be deleted.
    EXPECT_FALSE(tree.DeleteItem(TVI_ROOT));
}

TEST_F(TreeItems, NavigationAndLevels)
{
    HTREEITEM top = tree.InsertItem("top");
    HTREEITEM mid = tree.InsertItem("mid", top);
    HTREEITEM low = tree.InsertItem("low", mid);
    // Levels count from the top-level rows, which are 0. The root also answers 0, so the level
    // alone does not tell the two apart.
    EXPECT_EQ(tree.GetItemLevel(top), 0);
    EXPECT_EQ(tree.GetItemLevel(low), 2);
    EXPECT_EQ(tree.GetItemLevel(TVI_ROOT), 0);
    EXPECT_EQ(tree.GetParentItem(top), TVI_ROOT);
    EXPECT_EQ(tree.GetParentItem(low), mid);
    EXPECT_EQ(tree.GetParentItem(TVI_ROOT), nullptr);
    // The distance counts steps up the parent chain: low to mid to top is 2, and one more step
    // reaches the root, giving 3.
    int distance = 0;
    EXPECT_TRUE(tree.IsDescendantOf(low, top, &distance));
    EXPECT_EQ(distance, 2);
    EXPECT_TRUE(tree.IsDescendantOf(low, TVI_ROOT, &distance));
    EXPECT_EQ(distance, 3);
    EXPECT_FALSE(tree.IsDescendantOf(top, low));
    EXPECT_TRUE(tree.ItemHasChildren(mid));
    EXPECT_FALSE(tree.ItemHasChildren(low));
}

TEST_F(TreeItems, RangeSelectionAndNestedDeselection)
{
    std::vector<HTREEITEM> rows;
    for (const char* text : {"0", "1", "2", "3", "4"})
        rows.push_back(tree.InsertItem(text));
    HTREEITEM child = tree.InsertItem("2a", rows[2]);
    // Row "2" is opened so that "2a" lies among the displayed rows between "1" and "3" and falls
    // into the range.
    tree.Expand(rows[2], FALSE);
    // The first call makes row "3" the anchor. The second selects everything between the anchor
    // and row "1", which lies above it, so the range must work upwards as well.
    tree.ChangeSelection(tree.Find(rows[3]), TRUE, FALSE);
    tree.ChangeSelection(tree.Find(rows[1]), FALSE, TRUE);  // from the anchor back up
    std::vector<std::string> selected;
    for (HTREEITEM at = tree.GetFirstSelectedItem(); at; at = tree.GetNextSelectedItem(at))
        selected.push_back(tree.GetItemText(at).GetString());
    EXPECT_EQ(selected, (std::vector<std::string>{"1", "2", "2a", "3"}));
    tree.DeselectNestedItems(TVI_ROOT);
    // Four rows were selected. "2a" is dropped because its parent is selected too, so the walk now
    // goes from "2" straight to "3".
    EXPECT_EQ(tree.GetSelectedCount(), 3);  // "2a" lay under the selected "2"
    EXPECT_EQ(tree.GetNextSelectedItem(rows[2]), rows[3]);
    (void)child;
    // Null is a valid request to select nothing and succeeds, unlike a stale handle, which fails.
    EXPECT_TRUE(tree.SelectOnly(nullptr));
    EXPECT_EQ(tree.GetSelectedCount(), 0);
}

TEST_F(TreeItems, ChecksExpansionAndSingleExpand)
{
    HTREEITEM a = tree.InsertItem("a");
    HTREEITEM a1 = tree.InsertItem("a1", a);
    HTREEITEM a11 = tree.InsertItem("a11", a1);
    HTREEITEM b = tree.InsertItem("b");
    tree.InsertItem("b1", b);
    // The last argument carries the check down the whole branch, here to "a11" two levels below.
    // The second call leaves it off, so "a" is cleared while "a1" keeps its check.
    EXPECT_TRUE(tree.SetCheck(a, TRUE, TRUE));
    EXPECT_TRUE(tree.GetCheck(a11));
    EXPECT_TRUE(tree.SetCheck(a, FALSE, FALSE));
    EXPECT_TRUE(tree.GetCheck(a1));
    EXPECT_FALSE(tree.GetCheck(a));

    EXPECT_FALSE(tree.Expand(a11, FALSE));  // no children
    tree.SetStyle(OCTRLP_TVS_SINGLEEXPAND, 0);
    // Expanding with the branch flag opens "a1" as well. A row counts as shown only if every
    // ancestor is expanded, which is why "a11" is tested.
    EXPECT_TRUE(tree.Expand(a, TRUE));
    EXPECT_TRUE(COCTRLPTreeCtrl::IsShown(tree.Find(a11)));
    // Under the single-expand style, opening "b" has to close its open sibling "a".
    EXPECT_TRUE(tree.Expand(b, FALSE));
    EXPECT_FALSE(tree.Find(a)->IsExpanded());
    EXPECT_FALSE(tree.Find(a1)->IsExpanded());  // collapsed with its whole branch
    EXPECT_TRUE(tree.Find(b)->IsExpanded());
}

TEST_F(TreeItems, ColumnWidthsVisibilityAndSortState)
{
    HTREEITEM parent = tree.InsertItem("parent");
    HTREEITEM cells = tree.InsertCell(parent, OCTRLP_TREE_KIND_SORTABLE, 0);
    for (int column = 1; column <= 3; ++column)
        tree.SetItemText(cells, column, "caption");
    // Column 0 counts along with the three captions added above. Rows that are not column-cell
    // rows answer -1.
    EXPECT_EQ(tree.GetColumnCount(cells), 4);
    EXPECT_EQ(tree.GetColumnCount(parent), -1);
    struct Width {
        int column, width;
        bool applied;
    };
    // A width below the column's minimum is refused, not raised to it: column 0 refuses 11 and
    // takes 12, column 2 refuses 5 and takes 40. Column 9 does not exist and is refused whatever
    // the width.
    for (const Width& w : {Width{0, 11, false}, Width{0, 12, true}, Width{2, 5, false}, Width{2, 40, true},
                           Width{9, 40, false}}) {
        // The width of column 0 is kept in the row itself, the others in their cells. A missing
        // cell is recorded as -1, so the comparison afterwards also shows that a refused call did
        // not create one.
        const int before = w.column == 0 ? tree.Find(cells)->firstColumnWidth
                                         : tree.Find(cells)->FindCell(w.column)
                                               ? tree.Find(cells)->FindCell(w.column)->width
                                               : -1;
        EXPECT_EQ(tree.SetColumnWidth(cells, w.column, w.width) != FALSE, w.applied) << w.column << " " << w.width;
        const int after = w.column == 0 ? tree.Find(cells)->firstColumnWidth
                                        : tree.Find(cells)->FindCell(w.column)
                                              ? tree.Find(cells)->FindCell(w.column)->width
                                              : -1;
        EXPECT_EQ(after, w.applied ? w.width : before);
    }
    EXPECT_FALSE(tree.SetColumnWidth(parent, 0, 50));
    // Four columns yield only three set bits, so the mask must not be read as one bit per counted
    // column.
    EXPECT_EQ(tree.GetColumnVisibility(cells), 0x7u);
    tree.SetColumnVisibility(0x5, 0, cells);
    EXPECT_EQ(tree.GetColumnVisibility(cells), 0x5u);
    EXPECT_EQ(tree.GetColumnVisibility(parent), 0u);
    // Past 64 columns the mask says nothing: those keep their state.
    for (int column = 4; column <= 70; ++column)
        tree.SetItemText(cells, column, "more");
    // A mask of zero hides the columns it can describe, yet column 70 stays shown. A zero result
    // from GetColumnVisibility therefore does not prove that no column is visible.
    tree.SetColumnVisibility(0, 0, cells);
    EXPECT_EQ(tree.GetColumnVisibility(cells), 0u);
    EXPECT_TRUE(tree.Find(cells)->FindCell(70)->state & OCTRLP_TREE_CELL_SHOWN);
    EXPECT_EQ(tree.GetColumnCount(cells), 71);
    EXPECT_EQ(tree.GetSortState(cells), 0xFFFFFFFFFFFFFFFEull);  // -2, sign-extended
    tree.SetSortState(2, OCTRLP_TREE_SORT_DESCENDING_FLAG, cells);
    // The column sits in the low part and the descending flag in the high part of one 64-bit
    // value.
    EXPECT_EQ(tree.GetSortState(cells), 0x1000000000000002ull);
    tree.SetSortState(0, 0, cells);
    // Zero means sorted by column 0 without the descending flag. It is not the unsorted state,
    // which is the -2 seen above, so the separate mark is checked too.
    EXPECT_EQ(tree.GetSortState(cells), 0u);
    EXPECT_TRUE(tree.Find(cells)->sortMarked);
}

TEST_F(TreeItems, SortingIsStableAndPlacesRowsWithoutTheCell)
{
    // Rows "k": key of column 1 (empty: no cell); the number tells equal rows apart.
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"r0", "b"}, {"r1", nullptr}, {"r2", "a"}, {"r3", "b"}, {"r4", nullptr}, {"r5", "a"}, {"r6", "c"}};
    struct Case {
        bool ascending;
        std::vector<std::string> order;
    };
    // Rows without a cell go last when ascending and first when descending. Equal keys keep their
    // insertion order both ways: "r0" stays ahead of "r3" even in the descending list, so that
    // list is not simply the ascending one reversed.
    for (const Case& c : {Case{true, {"r2", "r5", "r0", "r3", "r6", "r1", "r4"}},
                          Case{false, {"r1", "r4", "r6", "r0", "r3", "r2", "r5"}}}) {
        COCTRLPTreeCtrl t;
        HTREEITEM nested = nullptr;
        for (const auto& [text, key] : rows) {
            HTREEITEM row = t.InsertItem(text);
            if (key)
                t.SetItemText(row, 1, key);
            if (std::string(text) == "r6")
                nested = row;
        }
        // A branch with columns of its own keeps its order.
        t.InsertCell(nested, 0, 0);
        // The nested rows start as z, y, x, with the same keys in column 1. An ascending sort that
        // wrongly entered this branch would turn them into x, y, z; in the descending case the
        // order would look the same either way.
        for (const char* text : {"z", "y", "x"})
            t.SetItemText(t.InsertItem(text, nested), 1, text);
        t.SortChildren(TVI_ROOT, c.ascending, 1, nullptr);
        std::vector<std::string> order;
        for (HTREEITEM at = t.GetChildItem(TVI_ROOT); at; at = t.GetNextSiblingItem(at))
            order.push_back(t.GetItemText(at).GetString());
        EXPECT_EQ(order, c.order) << (c.ascending ? "ascending" : "descending");
        std::vector<std::string> nestedOrder;
        for (HTREEITEM at = t.GetChildItem(nested); at; at = t.GetNextSiblingItem(at))
            nestedOrder.push_back(t.GetItemText(at).GetString());
        EXPECT_EQ(nestedOrder, (std::vector<std::string>{"z", "y", "x"}));
        // The display order follows the sibling order.
        std::vector<std::string> display;
        // The full walk also meets the nested rows and the column-cell row, so only rows directly
        // under the root are kept for the comparison.
        for (HTREEITEM at = t.GetFollowingItem(TVI_ROOT); at; at = t.GetFollowingItem(at))
            if (t.GetParentItem(at) == TVI_ROOT)
                display.push_back(t.GetItemText(at).GetString());
        EXPECT_EQ(display, c.order);
    }
}

TEST_F(TreeItems, SortingWithAComparisonFunctionAndNestedLevels)
{
    HTREEITEM a = tree.InsertItem("a");
    HTREEITEM b = tree.InsertItem("b");
    // The data values run against the texts: "a" holds 2 and "b" holds 1. The outcome shows
    // whether the comparison function received the data or the text.
    tree.SetItemData(a, 2, 0);
    tree.SetItemData(b, 1, 0);
    for (DWORD value : {3u, 1u, 2u})
        tree.SetItemData(tree.InsertItem(std::to_string(value).c_str(), a), value, 0);
    // The function is given the item data of two rows. The children of "a" are reordered as well,
    // since that branch has no columns of its own.
    tree.SortChildren(TVI_ROOT, TRUE, 0, [](ULONGLONG x, ULONGLONG y) { return x < y ? -1 : x > y ? 1 : 0; });
    EXPECT_EQ(Order(), (std::vector<std::string>{"b", "a", "1", "2", "3"}));
    // Without a function the texts decide. Descending gives b, a on the top level, as before,
    // while the nested rows turn round to 3, 2, 1.
    tree.SortChildren(TVI_ROOT, FALSE, 0, nullptr);
    EXPECT_EQ(Order(), (std::vector<std::string>{"b", "a", "3", "2", "1"}));
}

TEST_F(TreeItems, FittingWidensColumnsToTheirWidestCell)
{
    HTREEITEM parent = tree.InsertItem("parent");
    HTREEITEM cells = tree.InsertCell(parent, 0, 0);
    tree.SetItemText(cells, 1, "c");
    HTREEITEM shortRow = tree.InsertItem("x", parent);
    HTREEITEM longRow = tree.InsertItem("a much longer first column text", parent);
    tree.SetItemText(shortRow, 1, "y");
    tree.SetItemText(longRow, 1, "a far wider second column text than the caption");
    tree.Expand(parent, FALSE);
    // Widths are measured during layout, so this has to run before the caption's width is read as
    // the starting value.
    tree.RecalcLayout();
    const int captionWidth = tree.Find(cells)->FindCell(1)->width;
    // The -1 stands for no single column: both the first column and column 1 are fitted, as the
    // checks below show.
    tree.FitColumnWidths(parent, -1, FALSE, FALSE, FALSE);
    EXPECT_EQ(tree.Find(cells)->FindCell(1)->width, tree.Find(longRow)->FindCell(1)->width);
    EXPECT_GT(tree.Find(cells)->FindCell(1)->width, captionWidth);
    EXPECT_EQ(tree.Find(cells)->firstColumnWidth, tree.Find(longRow)->width);
    // A row under columns takes its width from the columns, so the short row is as wide as the
    // column-cell row despite its short texts.
    EXPECT_EQ(tree.GetRowWidth(tree.Find(shortRow)), tree.GetRowWidth(tree.Find(cells)));
}

TEST_F(TreeItems, ExpandingWidensTheColumnsUnderTheSwitch)
{
    struct Case {
        DWORD style;
        bool widened;
    };
    for (const Case& c : {Case{0, false}, Case{OCTRLP_TVS_FITONEXPAND, true}}) {
        COCTRLPTreeCtrl t;
        t.SetStyle(c.style, 0);
        HTREEITEM owner = t.InsertItem("owner");
        HTREEITEM cells = t.InsertCell(owner, 0, 0);
        t.SetItemText(cells, 1, "c");
        // A starting width of 20 pixels is far less than the row's text needs, so any widening on
        // expansion is plain to see. Without the style the width must stay.
        t.SetColumnWidth(cells, 1, 20);
        t.SetItemText(t.InsertItem("row", owner), 1, "a cell text far wider than twenty pixels");
        ASSERT_TRUE(t.Expand(owner, FALSE));
        EXPECT_EQ(t.Find(cells)->FindCell(1)->width > 20, c.widened) << c.style;
    }
}

}  // namespace tree_items_test
