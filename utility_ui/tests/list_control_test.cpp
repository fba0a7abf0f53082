#include "utility_ui/list_control.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QWidget>

#include "background_test_support.h"
#include "platform/ui/list_ctrl.h"

namespace list_control_test {

class ListControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        top = drawing_test::MakeTopLevel(CRect(0, 0, 600, 300));
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 500, 250), top.get(), 10));
    }

    // Rows with their texts in column 0 and item data 100, 101, ...
    void Fill(std::initializer_list<const char*> texts)
    {
        for (const char* text : texts) {
            const int index = list.InsertItem(list.GetItemCount(), text);
            list.SetItemData(index, 100 + static_cast<DWORD_PTR>(index));
        }
    }

    int Width(const char* text) const
    {
        return QFontMetrics(list.GetWidget()->font()).horizontalAdvance(QString::fromUtf8(text));
    }

    std::unique_ptr<CWnd> top;
    CListCtrl list;
};

TEST_F(ListControls, ColumnsTakeTheWidthOfTheirWidestText)
{
    list.InsertColumn(0, "Id");
    list.InsertColumn(1, "A header wider than every item");
    Fill({"abcdefghijklmnopqrstuvwxyz", "abc"});
    list.SetItemText(0, 1, "short");
    EXPECT_EQ(OSPListGetColumnCount(&list), 2);

    OSPListAutoSizeColumn(&list, 1, 0, 30);
    EXPECT_EQ(list.GetColumnWidth(1), Width("A header wider than every item") + 20);
    OSPListAutoSizeColumn(&list, 0, 0, 30);
    EXPECT_EQ(list.GetColumnWidth(0), Width("abcdefghijklmnopqrstuvwxyz") + 30 + 20);

    // Item texts count their first three characters only; the header is
    // then the widest.
    OSPListAutoSizeColumn(&list, 0, 0, 0, 3);
    EXPECT_EQ(list.GetColumnWidth(0), std::max(Width("Id"), Width("abc")) + 20);
    // Only the first items count with an item limit; the minimum wins.
    list.SetItemText(1, 0, "a much longer text than the first one");
    OSPListAutoSizeColumn(&list, 0, 0, 0, -1, 1);
    EXPECT_EQ(list.GetColumnWidth(0), Width("abcdefghijklmnopqrstuvwxyz") + 20);
    OSPListAutoSizeColumns(&list, 1000, 5);
    EXPECT_EQ(list.GetColumnWidth(0), 1025);
    EXPECT_EQ(list.GetColumnWidth(1), 1020);

    // A column that does not exist is left alone.
    OSPListAutoSizeColumn(&list, 2, 0, 0);
    EXPECT_EQ(OSPListGetColumnCount(&list), 2);
}

TEST_F(ListControls, SizingAListWithoutColumnsChangesNothing)
{
    EXPECT_EQ(OSPListGetColumnCount(&list), 0);
    OSPListAutoSizeColumns(&list, 50, 0);
    EXPECT_EQ(OSPListGetColumnCount(&list), 0);
    OSPListAutoSizeColumns(nullptr, 50, 0);
    EXPECT_EQ(OSPListGetColumnCount(nullptr), 0);
}

TEST_F(ListControls, SelectionByItemData)
{
    list.InsertColumn(0, "Name");
    Fill({"a", "b", "c", "d"});
    EXPECT_EQ(OSPListGetSelectedIndex(&list), -1);
    // Focus without selection is no selection.
    list.SetItemState(2, LVIS_FOCUSED, LVIS_FOCUSED);
    EXPECT_EQ(OSPListGetSelectedData(&list, 7), 7u);

    EXPECT_TRUE(OSPListSelectByData(&list, 102));
    EXPECT_EQ(OSPListGetSelectedIndex(&list), 2);
    EXPECT_EQ(OSPListGetSelectedData(&list, 7), 102u);
    EXPECT_TRUE(OSPListIsItemSelected(&list, 2));
    EXPECT_FALSE(OSPListIsItemSelected(&list, 4));
    EXPECT_EQ(list.GetItemState(2, LVIS_FOCUSED), LVIS_FOCUSED);

    OSPListSelectItem(&list, 0);
    OSPListSelectItem(&list, 9);  // beyond the items: nothing happens
    EXPECT_EQ(OSPListGetSelectedCount(&list), 2);
    OSPItemDataArray data;
    EXPECT_EQ(OSPListGetSelectedDataArray(&list, data), 2);
    EXPECT_EQ(OSPListGetSelectedDataArray(&list, data), 4);  // appended, not emptied
    EXPECT_EQ(data[0], 100u);
    EXPECT_EQ(data[1], 102u);

    EXPECT_FALSE(OSPListSelectByData(&list, 555));
    EXPECT_EQ(OSPListGetSelectedCount(&list), 0);
    EXPECT_EQ(OSPListFindByData(&list, 103), 3);
    EXPECT_EQ(OSPListFindByData(&list, 555), -1);
    EXPECT_EQ(OSPListGetSelectedData(nullptr, 9), 9u);
}

TEST_F(ListControls, StylesChecksAndDeletingEverything)
{
    list.InsertColumn(0, "Name");
    list.InsertColumn(1, "Size");
    Fill({"a", "b", "c"});
    OSPListSetFullRowSelect(&list);
    OSPListSetCheckBoxes(&list);
    EXPECT_EQ(list.GetExtendedStyle() & (LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES),
              LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    OSPListCheckAll(&list);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(list.GetCheck(i));
    OSPListUncheckAll(&list);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(list.GetCheck(i));

    OSPListDeleteAll(&list);
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(OSPListGetColumnCount(&list), 0);
}

}  // namespace list_control_test
