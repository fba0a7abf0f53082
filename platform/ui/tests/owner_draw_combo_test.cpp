/*
 * Checks that an owner-drawn combo box routes measuring, painting, sorting and deletion of its
 * items through the virtual methods of its class. A recording subclass logs each callback and
 * attaches a heap string to every item it adds, which its delete callback frees again. That string
 * is attached after the insertion, so callbacks that run during the insertion see the raw text
 * instead. The tests create combos under a shared parent window, drive them through methods and
 * window messages, and compare the logs with the Qt widget's sizes and rendered pixels. Plain
 * combo boxes serve as the contrast for field height and deletion.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>

#include <string>
#include <vector>

#include "platform/ui/combo_box.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi_brush.h"
#include "ui_test_support.h"

namespace owner_draw_combo_test {

// An owner-drawn list whose item data are owned strings.
class RecordCombo : public CComboBox {
public:
    std::vector<UINT> measured;
    std::vector<std::string> measuredTexts;
    std::vector<DRAWITEMSTRUCT> drawn;
    std::vector<ULONG_PTR> deleted;
    int compares = 0;
    void MeasureItem(LPMEASUREITEMSTRUCT item) override
    {
        measured.push_back(item->itemID);
        measuredTexts.emplace_back(item->itemData ? reinterpret_cast<const char*>(item->itemData) : "");
        // Gives every index its own height, 20 for item 0 and 25 for item 1, so a mixed-up row
        // shows in the checks.
        item->itemHeight = 20 + 5 * item->itemID;
    }
    void DrawItem(LPDRAWITEMSTRUCT item) override
    {
        // The structure is copied because the tests read its fields after the call; the device
        // context in the copy is not used again.
        drawn.push_back(*item);
        CDC* dc = CDC::FromHandle(item->hDC);
        const bool edit = (item->itemState & ODS_COMBOBOXEDIT) != 0;
        // Green marks the selection field and blue the list rows, so one pixel tells which kind of
        // drawing reached it.
        dc->FillSolidRect(&item->rcItem, edit ? RGB(0, 160, 0) : RGB(0, 0, 200));
    }
    // The two data values differ in kind. The new item is compared while it is being added, before
    // Add has attached its string, so its value is the plain text; the item already in the list
    // holds a std::string.
    int CompareItem(LPCOMPAREITEMSTRUCT item) override
    {
        ++compares;
        const std::string a = reinterpret_cast<const char*>(item->itemData1);  // the new item's text
        const std::string b = *reinterpret_cast<const std::string*>(item->itemData2);
        return a < b ? -1 : a > b ? 1 : 0;
    }
    void DeleteItem(LPDELETEITEMSTRUCT item) override
    {
        // Logged before the delete; the tests later compare the value as a number and do not
        // follow it.
        deleted.push_back(item->itemData);
        delete reinterpret_cast<std::string*>(item->itemData);
    }
    // AddString measures the item and, with CBS_SORT, compares it before it returns, and the index
    // it gives is the sorted place. The string is attached afterwards at that index. A negative
    // index means failure, and then nothing is allocated.
    int Add(const char* text)
    {
        const int index = AddString(text);
        if (index >= 0)
            SetItemData(index, reinterpret_cast<DWORD_PTR>(new std::string(text)));
        return index;
    }
    // Needs a valid index of an item made by Add, since the data is followed without a check.
    std::string TextAt(int index) { return *reinterpret_cast<std::string*>(GetItemData(index)); }
};

class OwnerDrawCombo : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(parent.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    }
    // Runs after the test body, so combos local to the test are already destroyed when their
    // parent goes.
    void TearDown() override { parent.DestroyWindow(); }
    CWnd parent;
};

TEST_F(OwnerDrawCombo, MeasuresEachNewItemAndKeepsItsHeight)
{
    RecordCombo combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE, CRect(10, 10, 210, 200),
                             &parent, 40));
    combo.Add("first");
    combo.Add("second");
    EXPECT_EQ(combo.measured, (std::vector<UINT>{0, 1}));
    EXPECT_EQ(combo.measuredTexts, (std::vector<std::string>{"first", "second"}));  // no CBS_HASSTRINGS
    EXPECT_EQ(combo.GetItemHeight(0), 20);
    EXPECT_EQ(combo.GetItemHeight(1), 25);
    EXPECT_EQ(combo.SendMessage(CB_SETITEMHEIGHT, 1, 33), 0);
    EXPECT_EQ(combo.SendMessage(CB_GETITEMHEIGHT, 1, 0), 33);
    // The list holds two items, so index 5 is refused.
    EXPECT_EQ(combo.SetItemHeight(5, 10), CB_ERR);
    auto* qt = qobject_cast<QComboBox*>(combo.GetWidget());
    ASSERT_NE(qt, nullptr);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, 10);
    // The option offers a height of 10, but the hint must be 33, the height stored by the message
    // and not the measured 25.
    EXPECT_EQ(qt->itemDelegate()->sizeHint(option, qt->model()->index(1, 0)).height(), 33);
    // The item keeps its text; its data is only what was set.
    CString text;
    combo.GetLBText(1, text);
    EXPECT_EQ(text, CString("second"));
    EXPECT_EQ(combo.TextAt(1), "second");
}

TEST_F(OwnerDrawCombo, PaintsTheFieldAndTheListThroughDrawItem)
{
    RecordCombo combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE, CRect(10, 10, 210, 40),
                             &parent, 41));
    combo.Add("alpha");
    combo.Add("beta");
    combo.SetCurSel(1);
    QImage field(200, 30, QImage::Format_RGB32);
    combo.GetWidget()->render(&field);
    ASSERT_FALSE(combo.drawn.empty());
    // Refers into the log, so it must not be used after the log is cleared below.
    const DRAWITEMSTRUCT& edit = combo.drawn.back();
    EXPECT_TRUE(edit.itemState & ODS_COMBOBOXEDIT);
    EXPECT_EQ(edit.itemID, 1u);
    EXPECT_EQ(edit.CtlType, ODT_COMBOBOX);
    EXPECT_EQ(edit.hwndItem, combo.GetSafeHwnd());
    EXPECT_EQ(combo.TextAt(1), *reinterpret_cast<std::string*>(edit.itemData));
    EXPECT_EQ(QColor(field.pixel(20, 15)), QColor(0, 160, 0));

    combo.drawn.clear();
    combo.ShowDropDown(TRUE);
    EXPECT_TRUE(combo.SendMessage(CB_GETDROPPEDSTATE));
    QAbstractItemView* view = qobject_cast<QComboBox*>(combo.GetWidget())->view();
    QImage list(view->viewport()->size(), QImage::Format_RGB32);
    view->viewport()->render(&list);
    bool sawRow0 = false;
    for (const DRAWITEMSTRUCT& item : combo.drawn)
        if (!(item.itemState & ODS_COMBOBOXEDIT) && item.itemID == 0) {
            sawRow0 = true;
            // Item 0 was measured as 20 + 5 * 0 = 20.
            EXPECT_EQ(item.rcItem.bottom - item.rcItem.top, 20);  // the measured height
        }
    EXPECT_TRUE(sawRow0);
    EXPECT_EQ(QColor(list.pixel(5, 5)), QColor(0, 0, 200));
    combo.ShowDropDown(FALSE);
}

// Created as tall as its dropped list, as dialogs make them, the box shows
// only its selection field, as a plain one does: a field as tall as the list
// painted its item in the middle, under the controls placed below the box.
TEST_F(OwnerDrawCombo, ShowsOnlyItsSelectionFieldWhateverHeightItWasCreatedWith)
{
    RecordCombo owner;
    ASSERT_TRUE(owner.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE, CRect(10, 10, 210, 160),
                             &parent, 43));
    CComboBox plain;
    ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 40, 210, 190), &parent, 44));
    owner.Add("alpha");
    owner.SetCurSel(0);
    CRect ownerRect, plainRect;
    owner.GetWindowRect(ownerRect);
    plain.GetWindowRect(plainRect);
    // Both were created 150 high, and both must shrink to the same field height.
    EXPECT_EQ(ownerRect.Height(), plainRect.Height());
    EXPECT_LT(ownerRect.Height(), 60);
    // The field's item is painted where the field shows.
    QImage field(200, ownerRect.Height(), QImage::Format_RGB32);
    owner.GetWidget()->render(&field);
    EXPECT_EQ(QColor(field.pixel(20, ownerRect.Height() / 2)), QColor(0, 160, 0));
    // A selection field height given to the box sets its height.
    EXPECT_EQ(owner.SetItemHeight(-1, 40), 0);
    owner.GetWindowRect(ownerRect);
    EXPECT_EQ(ownerRect.Height(), 46);
}

TEST_F(OwnerDrawCombo, SortsThroughCompareItemAndAnnouncesEveryDeletion)
{
    auto combo = std::make_unique<RecordCombo>();
    ASSERT_TRUE(combo->Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_SORT,
                              CRect(10, 10, 210, 40), &parent, 42));
    for (const char* text : {"pear", "apple", "quince", "banana", "apple"})
        combo->Add(text);
    EXPECT_GT(combo->compares, 0);
    std::vector<std::string> order;
    for (int i = 0; i < combo->GetCount(); ++i)
        order.push_back(combo->TextAt(i));
    // Both entries of "apple" stay, so equal items are kept side by side and not merged.
    EXPECT_EQ(order, (std::vector<std::string>{"apple", "apple", "banana", "pear", "quince"}));

    // Fetched before the deletion, which frees the string; index 2 is "banana" in the sorted order
    // above.
    const ULONG_PTR banana = combo->GetItemData(2);
    // The result is the number of items left, 5 - 1 = 4.
    EXPECT_EQ(combo->DeleteString(2), 4);
    ASSERT_EQ(combo->deleted.size(), 1u);
    EXPECT_EQ(combo->deleted[0], banana);
    combo->SendMessage(CB_RESETCONTENT);
    // One deletion from before plus the four items that were left.
    EXPECT_EQ(combo->deleted.size(), 5u);
    EXPECT_EQ(combo->GetCount(), 0);
    combo->Add("left at the end");
    // The window is destroyed while the RecordCombo still exists, because once its destructor has
    // run the DeleteItem override can no longer be reached and the last string would stay
    // allocated.
    combo->DestroyWindow();
    EXPECT_EQ(combo->deleted.size(), 6u);  // the window's end frees the rest

    // Plain combo boxes announce nothing.
    class Plain : public CComboBox {
    public:
        int deletes = 0;
        void DeleteItem(LPDELETEITEMSTRUCT) override { ++deletes; }
    } plain;
    ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 50, 210, 80), &parent, 43));
    plain.AddString("x");
    plain.ResetContent();
    EXPECT_EQ(plain.deletes, 0);
}

}  // namespace owner_draw_combo_test
