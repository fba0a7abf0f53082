/*
 * Checks the helpers that add, find and select list box items by the data value attached to them.
 * The same test runs on a single-selection and an extended-selection list, because the two are
 * queried through different calls. Null list boxes are covered separately.
 */
#include "utility_ui/list_box_functions.h"

#include <gtest/gtest.h>

#include "platform/ui/list_box.h"
#include "platform/ui/ui_application.h"

namespace list_box_functions_test {

class ListBoxFunctions : public ::testing::TestWithParam<DWORD> {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(parent.CreateEx(0, "QmHost", "host", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 200), nullptr, 0));
        // The parameter is added to the style bits: 0 leaves a single-selection list. LBS_SORT
        // makes the position of a new item depend on its text.
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_SORT | GetParam(), CRect(0, 0, 150, 60), &parent, 7));
    }
    void TearDown() override { parent.DestroyWindow(); }
    // Gives the index of the one selected item in either mode; with extended selection, none or
    // several selected items give -1.
    int Selected() const
    {
        if (GetParam() == 0)
            return list.GetCurSel();
        int items[4] = {};
        return list.GetSelCount() == 1 && list.GetSelItems(4, items) == 1 ? items[0] : -1;
    }
    CWnd parent;
    CListBox list;
};

TEST_P(ListBoxFunctions, ItemsAreFoundAndSelectedByTheirData)
{
    EXPECT_EQ(OSPListBoxAddItem(&list, "Mandible", 30), 0);
    EXPECT_EQ(OSPListBoxAddItem(&list, "Canine", 10), 0);  // sorted in front
    for (int i = 0; i < 20; ++i) {
        CString text;
        text.Format("Tooth %02d", i);
        OSPListBoxAddItem(&list, text, 100 + static_cast<DWORD_PTR>(i));
    }
    ASSERT_EQ(list.GetCount(), 22);
    EXPECT_EQ(list.GetItemData(0), 10u);
    // Mandible was added at index 0 and moved to 1 when Canine was sorted in before it, while its
    // data value stayed with it.
    EXPECT_EQ(OSPListBoxFindItemData(&list, 30), 1);
    EXPECT_EQ(OSPListBoxFindItemData(&list, 999), -1);

    // Data 115 belongs to "Tooth 15", which stands at index 17 after Canine, Mandible and Tooth 00
    // to 14. The list is only 60 high, so the item has to be scrolled to.
    EXPECT_TRUE(OSPListBoxSelectItemData(&list, 115));
    EXPECT_EQ(Selected(), OSPListBoxFindItemData(&list, 115));
    EXPECT_EQ(list.GetTopIndex(), Selected());  // scrolled to the top

    EXPECT_FALSE(OSPListBoxSelectItemData(&list, 999));
    EXPECT_EQ(list.GetSelCount() > 0 ? Selected() : list.GetCurSel(), -1);  // the selection was cleared

    // With 22 items the last valid index is 21, so 22 is refused and returned as the count, while
    // a valid index returns 0.
    EXPECT_EQ(OSPListBoxSelect(&list, 22), 22);  // beyond the items: the count
    EXPECT_EQ(OSPListBoxSelect(&list, 1), 0);
    EXPECT_EQ(Selected(), 1);
    OSPListBoxClearSelection(&list);
    EXPECT_EQ(Selected(), -1);
}

TEST(ListBoxFunctionsWithoutList, MissingListBoxesAreHarmless)
{
    EXPECT_EQ(OSPListBoxAddItem(nullptr, "x", 1), -1);
    EXPECT_EQ(OSPListBoxFindItemData(nullptr, 1), -1);
    EXPECT_EQ(OSPListBoxSelect(nullptr, 0), 0);
    EXPECT_FALSE(OSPListBoxSelectItemData(nullptr, 1));
    OSPListBoxClearSelection(nullptr);
}

// The first value gives the single-selection list, the second the extended one.
INSTANTIATE_TEST_SUITE_P(Selection, ListBoxFunctions, ::testing::Values(DWORD{0}, LBS_EXTENDEDSEL));

}  // namespace list_box_functions_test
