/*
 * Creates the ui layer's controls as children of one recording parent window and checks what they
 * return, what state they hold and which messages they send up. The fixture gives each test a new
 * Parent; the test then acts on its controls through their methods, window messages or Qt events
 * and searches parent.notes for what arrived. Program calls and user actions are kept apart,
 * because several controls notify for the second only. Notes pile up during a test, so a check
 * that a message is absent has to stand before the action that sends it.
 */
#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>

#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_box.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/progress_ctrl.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/slider_ctrl.h"
#include "platform/ui/spin_button_ctrl.h"
#include "platform/ui/tab_ctrl.h"
#include "platform/ui/tree_ctrl.h"
#include "ui_test_support.h"

namespace controls_test {

// A parent that records what its controls tell it.
class Parent : public CWnd {
public:
    // id is the control's dialog id, or 0 for a scroll message without a bar. value stays 0 for
    // commands and for notifications that OnNotify does not decode.
    struct Note {
        UINT message;
        UINT id;
        UINT code;
        int value;  // position, item, or new item data
    };
    // In order of arrival, so back() is the latest message.
    std::vector<Note> notes;
    // The answer to each WM_NOTIFY. Nonzero vetoes a change where the control asks first, as with
    // UDN_DELTAPOS and TCN_SELCHANGING. It stays in force until a test sets it back to 0.
    LRESULT refuse = 0;

    BOOL OnCommand(WPARAM wp, LPARAM lp) override
    {
        // The handle must lead back to a window with the id packed into wp, so a control that
        // sends a wrong pair fails in whichever test it is used.
        EXPECT_EQ(CWnd::FromHandle(reinterpret_cast<HWND>(lp))->GetDlgCtrlID(), LOWORD(wp));
        notes.push_back({WM_COMMAND, LOWORD(wp), HIWORD(wp), 0});
        return TRUE;
    }
    BOOL OnNotify(WPARAM, LPARAM lp, LRESULT* result) override
    {
        // The larger notification structures begin with an NMHDR. Its code is read first because
        // it decides which structure lp may be cast to.
        auto* header = reinterpret_cast<NMHDR*>(lp);
        int value = 0;
        // Row and new state share one number: row * 10, plus 1 if uNewState is nonzero. Row 1
        // becoming selected gives 11; row 2 losing its state gives 20.
        if (header->code == LVN_ITEMCHANGED)
            value = reinterpret_cast<NMLISTVIEW*>(lp)->iItem * 10 + (reinterpret_cast<NMLISTVIEW*>(lp)->uNewState ? 1 : 0);
        else if (header->code == TVN_SELCHANGED)
            value = static_cast<int>(reinterpret_cast<NMTREEVIEW*>(lp)->itemNew.lParam);
        else if (header->code == UDN_DELTAPOS)
            value = reinterpret_cast<NMUPDOWN*>(lp)->iDelta;
        // Recorded whatever the answer will be, so a vetoed change still leaves its note.
        notes.push_back({WM_NOTIFY, static_cast<UINT>(header->idFrom), header->code, value});
        EXPECT_EQ(CWnd::FromHandle(header->hwndFrom)->GetDlgCtrlID(), static_cast<int>(header->idFrom));
        *result = refuse;
        return TRUE;
    }
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override
    {
        // bar is used only as a CWnd to read its id, since a slider arrives here too and is no
        // scroll bar. The cast through SHORT brings back the sign of a 16-bit position: 0xFFFF is
        // recorded as -1.
        notes.push_back({WM_HSCROLL, bar ? static_cast<UINT>(reinterpret_cast<CWnd*>(bar)->GetDlgCtrlID()) : 0, code,
                         static_cast<int>(static_cast<SHORT>(pos))});
    }
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override
    {
        // Spin buttons report through this handler as well as vertical scroll bars.
        notes.push_back({WM_VSCROLL, bar ? static_cast<UINT>(reinterpret_cast<CWnd*>(bar)->GetDlgCtrlID()) : 0, code,
                         static_cast<int>(static_cast<SHORT>(pos))});
    }
    // Ignores value, order and how often the message came; tests that depend on those read notes
    // directly.
    bool Has(UINT message, UINT id, UINT code) const
    {
        for (const Note& n : notes)
            if (n.message == message && n.id == id && n.code == code)
                return true;
        return false;
    }
};

// Controls are locals of the test body, so they are destroyed before the parent member they were
// created on.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs its application object before the first widget is made. If the window then
        // fails to open, the ASSERT below keeps the test body from running.
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(parent.CreateEx(0, "", "Controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 300),
                                    nullptr, 0));
    }
    Parent parent;
    // Controls of one test lie on top of each other. That does no harm, because events are sent
    // straight to a widget and not routed by screen position.
    const CRect r{0, 0, 150, 100};
};

// Stands for a user's key press. sendEvent delivers at once and needs no focus, so the widget has
// handled the key when this returns.
void Key(CWnd& control, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(control.GetWidget(), &press);
}

TEST_F(ControlsTest, ButtonsReportClicksAndRadioGroupsClearEachOther)
{
    CButton push, check, radio1, radio2, radio3, manual;
    ASSERT_TRUE(push.Create("Go", WS_CHILD | WS_VISIBLE, r, &parent, 10));
    ASSERT_TRUE(check.Create("Check", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, r, &parent, 11));
    // WS_GROUP opens a radio group that lasts until the next control with WS_GROUP: radio1 and
    // radio2 form one, radio3 starts another.
    ASSERT_TRUE(radio1.Create("One", WS_CHILD | WS_GROUP | BS_AUTORADIOBUTTON, r, &parent, 12));
    ASSERT_TRUE(radio2.Create("Two", WS_CHILD | BS_AUTORADIOBUTTON, r, &parent, 13));
    ASSERT_TRUE(radio3.Create("Other group", WS_CHILD | WS_GROUP | BS_AUTORADIOBUTTON, r, &parent, 14));
    ASSERT_TRUE(manual.Create("Manual", WS_CHILD | BS_CHECKBOX, r, &parent, 15));

    push.Click();
    EXPECT_TRUE(parent.Has(WM_COMMAND, 10, BN_CLICKED));
    EXPECT_EQ(push.GetCheck(), BST_UNCHECKED);

    check.Click();
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(&parent, 11), static_cast<UINT>(BST_CHECKED));
    manual.Click();  // a manual box only reports
    EXPECT_EQ(manual.GetCheck(), BST_UNCHECKED);
    EXPECT_TRUE(parent.Has(WM_COMMAND, 15, BN_CLICKED));

    // Checked before the clicks in the first group, so that its state at the end shows that
    // clearing stops at the group border.
    radio3.SetCheck(BST_CHECKED);
    radio1.Click();
    radio2.Click();
    EXPECT_EQ(radio1.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(radio2.GetCheck(), BST_CHECKED);
    EXPECT_EQ(radio3.GetCheck(), BST_CHECKED);  // another group
    EXPECT_EQ(GetCheckedRadioButton(&parent, 12, 13), 13);
    CheckRadioButton(&parent, 12, 13, 12);
    EXPECT_EQ(GetCheckedRadioButton(&parent, 12, 13), 12);
    // Counts every note from ids 12 and 13, whatever its code. The two come from radio1.Click()
    // and radio2.Click(); radio1 losing its check when radio2 is clicked adds none.
    size_t setChecks = 0;
    for (const auto& n : parent.notes)
        setChecks += n.id == 12 || n.id == 13 ? 1 : 0;
    EXPECT_EQ(setChecks, 2u);  // SetCheck and CheckRadioButton send nothing
}

TEST_F(ControlsTest, EditsReportChangesAndLimitOnlyTyping)
{
    CEdit edit, multi;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, r, &parent, 20));
    ASSERT_TRUE(multi.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, r, &parent, 21));
    edit.SetWindowText("hello");
    EXPECT_TRUE(parent.Has(WM_COMMAND, 20, EN_CHANGE));
    // The limit of 3 does not cut the 17 characters the program sets next.
    edit.SetLimitText(3);
    edit.SetWindowText("longer than three");
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, CString("longer than three"));
    // The end is exclusive: 0 to 6 covers "longer", so ReplaceSel swaps that word and leaves "
    // than three" in place.
    edit.SetSel(0, 6);
    int start = -1, end = -1;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 6);
    edit.ReplaceSel("shorter");
    edit.GetWindowText(text);
    EXPECT_EQ(text, CString("shorter than three"));

    // Three lines joined by two CR LF pairs; both characters of each pair must come back.
    multi.SetWindowText("a\r\nb\r\nc");
    EXPECT_EQ(multi.GetLineCount(), 3);
    multi.GetWindowText(text);
    EXPECT_EQ(text, CString("a\r\nb\r\nc"));
    EXPECT_TRUE(parent.Has(WM_COMMAND, 21, EN_CHANGE));
}

TEST_F(ControlsTest, ComboBoxesKeepItemsDataAndReportOnlyUserChoices)
{
    CComboBox sorted, plain;
    ASSERT_TRUE(sorted.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT, r, &parent, 30));
    ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, r, &parent, 31));
    // AddString returns the index where the text landed. "Apple" goes before "pear", then "banana"
    // between them, which gives Apple, banana, pear.
    EXPECT_EQ(sorted.AddString("pear"), 0);
    EXPECT_EQ(sorted.AddString("Apple"), 0);
    EXPECT_EQ(sorted.AddString("banana"), 1);
    EXPECT_EQ(sorted.GetCurSel(), CB_ERR);
    // Wider than 32 bits, so item data that was cut to an int would fail the next check.
    EXPECT_EQ(sorted.SetItemData(1, 0xDEADBEEFCAFEull), 0);
    EXPECT_EQ(sorted.GetItemData(1), 0xDEADBEEFCAFEull);
    // FindString matches the start of a text, ignores case and begins after the given index; -1
    // therefore begins at item 0. From 1 it tries "pear" and then wraps to "Apple".
    EXPECT_EQ(sorted.FindString(-1, "BAN"), 1);
    EXPECT_EQ(sorted.FindString(1, "a"), 0);  // wraps past the end
    EXPECT_EQ(sorted.FindStringExact(-1, "ban"), CB_ERR);
    EXPECT_EQ(sorted.SetCurSel(7), CB_ERR);
    EXPECT_EQ(sorted.GetCurSel(), CB_ERR);
    EXPECT_EQ(sorted.SetCurSel(0), 0);
    EXPECT_FALSE(parent.Has(WM_COMMAND, 30, CBN_SELCHANGE));
    CString text;
    // The return value is the length of the text, or CB_ERR for an index past the last item.
    EXPECT_EQ(sorted.GetLBText(2, text), 4);
    EXPECT_EQ(text, CString("pear"));
    EXPECT_EQ(sorted.GetLBText(3, text), CB_ERR);

    Key(sorted, Qt::Key_Down);  // the user picks the next item
    EXPECT_EQ(sorted.GetCurSel(), 1);
    EXPECT_TRUE(parent.Has(WM_COMMAND, 30, CBN_SELCHANGE));
    // DeleteString returns how many items are left, 2 of 3 here.
    EXPECT_EQ(sorted.DeleteString(0), 2);
    EXPECT_EQ(sorted.DeleteString(5), CB_ERR);

    plain.AddString("z");
    plain.AddString("a");
    plain.GetLBText(1, text);
    EXPECT_EQ(text, CString("a"));  // unsorted keeps the order
    // CBS_DROPDOWN has an edit field, so its text need not be an item of the list.
    plain.SetWindowText("typed");
    plain.GetWindowText(text);
    EXPECT_EQ(text, CString("typed"));
}

TEST_F(ControlsTest, ListBoxesSelectFindAndReportClicks)
{
    CListBox list, multi;
    // LBS_NOTIFY makes a list box send LBN_SELCHANGE; multi is created without it.
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY, r, &parent, 40));
    ASSERT_TRUE(multi.Create(WS_CHILD | WS_VISIBLE | LBS_MULTIPLESEL, r, &parent, 41));
    for (const char* s : {"one", "two", "three"}) {
        list.AddString(s);
        multi.AddString(s);
    }
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetCurSel(), LB_ERR);
    // A prefix search from the top: "two" at 1 is met before "three" at 2.
    EXPECT_EQ(list.SelectString(-1, "t"), 1);
    EXPECT_EQ(list.GetCurSel(), 1);
    EXPECT_EQ(list.SetSel(0), LB_ERR);  // single selection
    EXPECT_FALSE(parent.Has(WM_COMMAND, 40, LBN_SELCHANGE));

    // In a Qt item view the viewport receives the mouse events, and visualItemRect is in viewport
    // coordinates, so the centre can be used unchanged.
    auto* widget = qobject_cast<QListWidget*>(list.GetWidget());
    const QRect itemRect = widget->visualItemRect(widget->item(2));
    QMouseEvent press(QEvent::MouseButtonPress, itemRect.center(), widget->viewport()->mapToGlobal(itemRect.center()),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget->viewport(), &press);
    EXPECT_EQ(list.GetCurSel(), 2);
    EXPECT_TRUE(parent.Has(WM_COMMAND, 40, LBN_SELCHANGE));

    EXPECT_EQ(multi.SetSel(0), 0);
    EXPECT_EQ(multi.SetSel(2), 0);
    EXPECT_EQ(multi.GetSelCount(), 2);
    int items[4] = {};
    // The 4 is the room in the array; the result is the number of indexes written, in ascending
    // order.
    EXPECT_EQ(multi.GetSelItems(4, items), 2);
    EXPECT_EQ(items[0], 0);
    EXPECT_EQ(items[1], 2);
    // Index -1 addresses all items at once.
    multi.SetSel(-1, FALSE);
    EXPECT_EQ(multi.GetSelCount(), 0);
}

TEST_F(ControlsTest, ListControlsHoldRowsAndReportSelectionChanges)
{
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, r, &parent, 50));
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 80);
    list.InsertColumn(1, "Size", LVCFMT_RIGHT, 40);
    // InsertItem returns the row the item got. "a" at 0 pushes "b" to 1, and 99 lies past the end,
    // so "c" is appended as row 2.
    EXPECT_EQ(list.InsertItem(0, "b"), 0);
    EXPECT_EQ(list.InsertItem(0, "a"), 0);
    EXPECT_EQ(list.InsertItem(99, "c"), 2);
    list.SetItemText(2, 1, "3 KB");
    EXPECT_EQ(list.GetItemText(2, 1), CString("3 KB"));
    EXPECT_EQ(list.GetItemText(1, 0), CString("b"));
    list.SetItemData(1, 77);
    EXPECT_EQ(list.FindItemByData(77), 1);

    list.InsertColumn(0, "First");  // texts move right
    EXPECT_EQ(list.GetItemText(2, 2), CString("3 KB"));
    list.DeleteColumn(0);
    EXPECT_EQ(list.GetItemText(2, 1), CString("3 KB"));

    // Drops what building the list sent, so that notes[0] below belongs to the first SetItemState.
    parent.notes.clear();
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(list.GetSelectedCount(), 2u);
    std::vector<int> selected;
    // GetNextSelectedItem returns the row at p and moves p on; p becomes null after the last
    // selected row and ends the loop.
    for (POSITION p = list.GetFirstSelectedItemPosition(); p;)
        selected.push_back(list.GetNextSelectedItem(p));
    EXPECT_EQ(selected, (std::vector<int>{1, 2}));
    // The search begins after the given row, so row 2 does not find itself.
    EXPECT_EQ(list.GetNextItem(1, LVNI_SELECTED), 2);
    EXPECT_EQ(list.GetNextItem(2, LVNI_SELECTED), -1);
    ASSERT_GE(parent.notes.size(), 2u);
    EXPECT_EQ(parent.notes[0].code, LVN_ITEMCHANGED);
    EXPECT_EQ(parent.notes[0].value, 11);  // item 1, now selected
    list.DeleteItem(0);
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_FALSE(list.DeleteItem(5));

    // The check boxes come with LVS_EX_CHECKBOXES, so the style is set before the first SetCheck.
    list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    list.SetCheck(1);
    EXPECT_TRUE(list.GetCheck(1));
    EXPECT_FALSE(list.GetCheck(0));
}

TEST_F(ControlsTest, TreeControlsBuildNavigateAndReportSelection)
{
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, r, &parent, 60));
    HTREEITEM root = tree.InsertItem("Root");
    // Created in the order b, a, c but placed a, b, c: b goes last by default, TVI_FIRST puts a
    // ahead of it, and c is inserted after b.
    HTREEITEM b = tree.InsertItem("b", root);
    HTREEITEM a = tree.InsertItem("a", root, TVI_FIRST);
    HTREEITEM c = tree.InsertItem("c", root, b);
    ASSERT_TRUE(root && a && b && c);
    EXPECT_EQ(tree.GetCount(), 4u);
    EXPECT_EQ(tree.GetRootItem(), root);
    EXPECT_EQ(tree.GetChildItem(root), a);
    EXPECT_EQ(tree.GetNextSiblingItem(a), b);
    EXPECT_EQ(tree.GetNextSiblingItem(b), c);
    EXPECT_EQ(tree.GetNextSiblingItem(c), nullptr);
    EXPECT_EQ(tree.GetParentItem(c), root);
    EXPECT_TRUE(tree.ItemHasChildren(root));
    EXPECT_EQ(tree.GetItemText(c), CString("c"));

    // Set before the selection, because TVN_SELCHANGED carries the new item's data and OnNotify
    // records it. Unlike the combo and list boxes, the tree also notifies when the program
    // selects.
    tree.SetItemData(b, 42);
    tree.SelectItem(b);
    EXPECT_EQ(tree.GetSelectedItem(), b);
    ASSERT_FALSE(parent.notes.empty());
    EXPECT_EQ(parent.notes.back().code, TVN_SELCHANGED);
    EXPECT_EQ(parent.notes.back().value, 42);

    EXPECT_TRUE(tree.Expand(root, TVE_EXPAND));
    EXPECT_TRUE(tree.GetItemState(root, TVIS_EXPANDED));
    EXPECT_TRUE(tree.DeleteItem(b));
    EXPECT_EQ(tree.GetCount(), 3u);
    // A deleted item's handle is refused, not followed.
    EXPECT_FALSE(tree.SetItemText(b, "gone"));
    EXPECT_EQ(tree.GetItemText(b), CString());
    EXPECT_EQ(tree.InsertItem("x", b), nullptr);
}

TEST_F(ControlsTest, SlidersAndScrollBarsReportToTheParent)
{
    CSliderCtrl slider;
    CScrollBar bar;
    ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_HORZ, r, &parent, 70));
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, r, &parent, 71));
    slider.SetRange(0, 50);
    slider.SetPos(10);
    EXPECT_EQ(slider.GetPos(), 10);
    // One line step is 5, so the step below moves the slider from 10 to 15.
    slider.SetLineSize(5);
    qobject_cast<QSlider*>(slider.GetWidget())->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // Waits for the note instead of expecting it at once; notes.back() is read only when it is
    // there.
    ASSERT_TRUE(RunUntil([&] { return parent.Has(WM_HSCROLL, 70, TB_LINEDOWN); }));
    EXPECT_EQ(parent.notes.back().value, 15);  // the new position
    EXPECT_EQ(slider.GetPos(), 15);

    // Range 0 to 99, page 10, position 20. The page must fit into the range, so the highest
    // position is 99 - 10 + 1 = 90, while GetScrollRange still gives 99.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 20, 0};
    bar.SetScrollInfo(&info);
    EXPECT_EQ(bar.GetScrollLimit(), 90);
    int low = 0, high = 0;
    bar.GetScrollRange(&low, &high);
    EXPECT_EQ(high, 99);
    qobject_cast<QScrollBar*>(bar.GetWidget())->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_TRUE(parent.Has(WM_VSCROLL, 71, SB_PAGEDOWN));
    EXPECT_EQ(bar.GetScrollPos(), 20);  // the parent moves the thumb, not the bar
    // Returns the position before the call and holds the new one at the limit: 500 becomes 90.
    EXPECT_EQ(bar.SetScrollPos(500), 20);
    EXPECT_EQ(bar.GetScrollPos(), 90);
}

TEST_F(ControlsTest, ProgressSpinAndTabControls)
{
    CProgressCtrl progress;
    ASSERT_TRUE(progress.Create(WS_CHILD | WS_VISIBLE, r, &parent, 80));
    progress.SetRange32(0, 100);
    EXPECT_EQ(progress.SetPos(95), 0);
    // The default step is 10: 95 + 10 = 105 passes the top of 100 and wraps to 5. StepIt returns
    // the old position, as SetPos does, but SetPos clamps instead of wrapping.
    EXPECT_EQ(progress.StepIt(), 95);
    EXPECT_EQ(progress.GetPos(), 5);  // wrapped past the top
    EXPECT_EQ(progress.SetPos(500), 5);
    EXPECT_EQ(progress.GetPos(), 100);

    CSpinButtonCtrl spin;
    CEdit buddy;
    ASSERT_TRUE(buddy.Create(WS_CHILD | WS_VISIBLE, r, &parent, 81));
    // UDS_SETBUDDYINT makes the spin button write its position into the buddy's text.
    ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT, r, &parent, 82));
    spin.SetBuddy(&buddy);
    spin.SetRange32(0, 3);
    spin.SetPos(2);
    CString text;
    buddy.GetWindowText(text);
    EXPECT_EQ(text, CString("2"));
    // A step first asks the parent with UDN_DELTAPOS; if that is not refused, the position moves
    // and WM_VSCROLL reports it.
    spin.Step(+1);
    EXPECT_EQ(spin.GetPos(), 3);
    EXPECT_TRUE(parent.Has(WM_NOTIFY, 82, UDN_DELTAPOS));
    EXPECT_TRUE(parent.Has(WM_VSCROLL, 82, SB_THUMBPOSITION));
    spin.Step(+1);
    EXPECT_EQ(spin.GetPos(), 3);  // stays at the end without UDS_WRAP
    // The step goes down because 3 is the top: without the veto it would give 2.
    parent.refuse = 1;
    spin.Step(-1);
    EXPECT_EQ(spin.GetPos(), 3);  // the parent refused
    parent.refuse = 0;

    CTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, r, &parent, 83));
    tabs.InsertItem(0, "General");
    tabs.InsertItem(1, "Advanced");
    // The first tab inserted is selected without a call. SetCurSel below returns the index that
    // was selected before.
    EXPECT_EQ(tabs.GetCurSel(), 0);
    EXPECT_EQ(tabs.SetCurSel(1), 0);
    EXPECT_FALSE(parent.Has(WM_NOTIFY, 83, TCN_SELCHANGE));
    // Acting on the inner tab bar goes round SetCurSel, so the change counts as the user's and is
    // put to the parent.
    auto* bar = tabs.GetWidget()->findChild<QTabBar*>();
    parent.refuse = 1;
    bar->setCurrentIndex(0);  // as a click or key would
    EXPECT_EQ(tabs.GetCurSel(), 1);
    EXPECT_TRUE(parent.Has(WM_NOTIFY, 83, TCN_SELCHANGING));
    EXPECT_FALSE(parent.Has(WM_NOTIFY, 83, TCN_SELCHANGE));
    parent.refuse = 0;
    // The veto put the bar back on tab 1, so this is a real change again; Qt reports nothing when
    // the index stays the same.
    bar->setCurrentIndex(0);
    EXPECT_EQ(tabs.GetCurSel(), 0);
    EXPECT_TRUE(parent.Has(WM_NOTIFY, 83, TCN_SELCHANGE));
    EXPECT_EQ(tabs.GetItemText(1), CString("Advanced"));
}

TEST_F(ControlsTest, TabsInsertedByMessageTakeUtf16Texts)
{
    CTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, r, &parent, 84));
    const HWND handle = tabs.GetSafeHwnd();
    struct Case {
        WPARAM index;
        UINT mask;
        std::u16string text;
        LRESULT answer;
        const char* utf8;  // the tab's text as the layer gives it
    };
    // The order matters, as each index refers to the tabs left by the cases before. The second
    // text is appended as tab 1, the third takes tab 1 and pushes it to 2, and the empty tab goes
    // in front of all. The UTF-8 literal is split after \x9C because the "b" that follows would be
    // read as another hex digit.
    const Case cases[] = {
        {0, TCIF_TEXT, u"Allgemein", 0, "Allgemein"},
        {99, TCIF_TEXT, u"\u00DCbersicht", 1, "\xC3\x9C" "bersicht"},  // past the end: appended
        {1, TCIF_TEXT, u"\u65E5\u672C", 1, "\xE6\x97\xA5\xE6\x9C\xAC"},
        {0, 0, u"ignored", 0, ""},  // no TCIF_TEXT: an empty tab
    };
    for (const Case& c : cases) {
        // pszText is not const, so each case gets a writable copy that lives until the message has
        // been handled.
        std::u16string text = c.text;
        TCITEMW item{};
        item.mask = c.mask;
        item.pszText = text.data();
        EXPECT_EQ(::SendMessage(handle, TCM_INSERTITEMW, c.index, reinterpret_cast<LPARAM>(&item)), c.answer)
            << c.utf8;
        // The answer is the index the tab got, and so also the place to read its text back.
        EXPECT_EQ(tabs.GetItemText(static_cast<int>(c.answer)), CString(c.utf8));
    }
    EXPECT_EQ(tabs.GetItemCount(), 4);
    EXPECT_EQ(::SendMessage(handle, TCM_INSERTITEMW, 0, 0), -1);
    TCITEMW negative{TCIF_TEXT, 0, 0, nullptr, 0, 0, 0};
    // An index past the end appends, but -1 is refused, although as a WPARAM it is the largest
    // value there is.
    EXPECT_EQ(::SendMessage(handle, TCM_INSERTITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&negative)), -1);
    EXPECT_EQ(tabs.GetItemCount(), 4);
    // Inserting in front of the selected tab is no selection change for the parent.
    EXPECT_FALSE(parent.Has(WM_NOTIFY, 84, TCN_SELCHANGE));
}

}  // namespace controls_test
