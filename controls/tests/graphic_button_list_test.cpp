/*
 * Drives a list of picture buttons with simulated mouse events and direct calls, and checks
 * commands, nested pop-ups, reordering, separators and scrolling. A click travels from the list to
 * its parent window as a posted command, so the tests have to run the event loop before they look
 * at what the parent recorded. Where nothing may arrive, they run the loop for 50 ms and then
 * check that the record has not grown. Pop-ups are lists of the same type that hang from a button
 * of another list, and a choice in the deepest one is reported by the root list.
 */
#include "controls/graphic_button_list.h"

#include <gtest/gtest.h>

#include <QImage>

#include <vector>

#include "platform/ui/ui_application.h"
#include "testsupport/event_loop.h"
#include "tooth_chart_test_support.h"

namespace graphic_button_list_test {

constexpr UINT kPicture = 180;  // 38 x 38 in the tests' resources

// Stands in for the window that owns the list and keeps the commands in the order of arrival.
class CommandWindow : public CWnd {
public:
    std::vector<std::pair<UINT, LPARAM>> commands;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // The low word of wParam is the button id and lParam the handle of the sending control.
        // Returning TRUE marks the command as handled.
        commands.emplace_back(LOWORD(wParam), lParam);
        return TRUE;
    }
};

class GraphicButtonList : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(parent.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(100, 100, 400, 600), nullptr, 0));
        // The list is 400 pixels high, which the scroll bar test and the screenshot depend on.
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 400), &parent, 70));
    }
    void TearDown() override
    {
        // The list is a child of the parent window, so it goes first.
        list.DestroyWindow();
        parent.DestroyWindow();
    }
    // An ASSERT in a helper leaves only the helper. A button that can't be added is reported as a
    // failure, but the calling test carries on.
    void AddButtons(COCTRLPGraphicButtonListCtrl& target, std::initializer_list<UINT> ids)
    {
        for (UINT id : ids)
            ASSERT_TRUE(target.AddButton(id, kPicture, "Caption", "Second line", 0, TRUE, 0, 0x800000, nullptr,
                                         nullptr, 0xFFFFFFFF));
    }
    // Entry rectangles come in screen coordinates while the mouse helpers take client coordinates,
    // hence the conversion. This works the same for the list and for its pop-ups.
    CPoint CentreOf(COCTRLPGraphicButtonListCtrl& target, int index)
    {
        CRect r = target.GetEntryScreenRect(index);
        target.ScreenToClient(&r);
        return r.CenterPoint();
    }
    void ClickEntry(COCTRLPGraphicButtonListCtrl& target, int index)
    {
        qm::test::Click(target, CentreOf(target, index));
    }
    // The ids in display order, separators included, so one comparison checks both order and
    // separators.
    std::vector<UINT> Ids(const COCTRLPGraphicButtonListCtrl& target)
    {
        std::vector<UINT> ids;
        for (int i = 0; i < target.GetCount(); ++i)
            ids.push_back(target.GetIdAt(i));
        return ids;
    }
    CommandWindow parent;
    COCTRLPGraphicButtonListCtrl list;
};

// Short name that keeps the expected id lists readable.
constexpr UINT S = COCTRLPGraphicButtonListCtrl::kSeparatorId;

TEST_F(GraphicButtonList, AClickPostsTheCommandAndOnlyOnTheSameButton)
{
    AddButtons(list, {101, 102});
    // Makes sure that the computed centre really hits the entry; otherwise the clicks below would
    // prove nothing.
    ASSERT_EQ(list.HitTest(CentreOf(list, 1)), 1);
    ClickEntry(list, 0);
    ASSERT_TRUE(qm::test::RunUntil([&] { return !parent.commands.empty(); }));
    EXPECT_EQ(parent.commands[0], std::make_pair(101u, reinterpret_cast<LPARAM>(list.GetSafeHwnd())));
    // Pressed on one, released on the other: nothing.
    qm::test::SendMouse(list, QEvent::MouseButtonPress, CentreOf(list, 0));
    qm::test::SendMouse(list, QEvent::MouseButtonRelease, CentreOf(list, 1));
    // The condition is never true, so this simply runs the event loop for 50 ms and gives an
    // unwanted command time to arrive.
    qm::test::RunUntil([] { return false; }, 50);
    EXPECT_EQ(parent.commands.size(), 1u);
    // Disabled buttons and separators report nothing.
    list.EnableButton(102, FALSE);
    ClickEntry(list, 1);
    // Calls the reporting step directly, because these ids have to be refused there too and not
    // just by the mouse handling.
    list.Notify(S);
    list.Notify(COCTRLPGraphicButtonListCtrl::kNoEntry);
    qm::test::RunUntil([] { return false; }, 50);
    EXPECT_EQ(parent.commands.size(), 1u);
    // Index 7 is past the two entries and gives kNoEntry instead of failing.
    EXPECT_EQ(list.GetIdAt(7), COCTRLPGraphicButtonListCtrl::kNoEntry);
}

TEST_F(GraphicButtonList, APopUpOfAPopUpClosesTheWholeChainAndTheRootPostsOnce)
{
    ASSERT_TRUE(list.AddButtonWithSubList(10, kPicture, "Open", "", 0, TRUE, 0, 0, nullptr, nullptr, 0xFFFFFFFF));
    // The sub-list object exists as soon as its button is added, so it can be filled beforehand.
    // Its window appears when the button is clicked.
    COCTRLPGraphicButtonListCtrl* first = list.GetSubList(10);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->AddButtonWithSubList(20, kPicture, "Deeper", "", 0, TRUE, 0, 0, nullptr, nullptr, 0xFFFFFFFF));
    COCTRLPGraphicButtonListCtrl* second = first->GetSubList(20);
    ASSERT_NE(second, nullptr);
    AddButtons(*second, {30, 31});
    // The search goes down through nested lists: id 31 is two levels below the root.
    EXPECT_EQ(list.FindListOfId(31), second);

    ClickEntry(list, 0);
    ASSERT_TRUE(first->GetSafeHwnd());
    EXPECT_TRUE(first->isPopup);
    EXPECT_EQ(first->ownerList, &list);
    ClickEntry(*first, 0);
    ASSERT_TRUE(second->GetSafeHwnd());
    ClickEntry(*second, 1);
    // Checked before the event loop runs: the list that was clicked closes within the click
    // itself. The first pop-up is checked only after the loop has run.
    EXPECT_FALSE(second->GetSafeHwnd());
    ASSERT_TRUE(qm::test::RunUntil([&] { return !parent.commands.empty(); }));
    qm::test::RunUntil([] { return false; }, 50);
    EXPECT_FALSE(first->GetSafeHwnd());
    // Three lists take part in the choice, yet the parent may receive one command only. The extra
    // 50 ms above would reveal a second.
    ASSERT_EQ(parent.commands.size(), 1u);
    EXPECT_EQ(parent.commands[0].first, 31u);

    // A release outside a pop-up cancels it: nothing is posted.
    ClickEntry(list, 0);
    ASSERT_TRUE(first->GetSafeHwnd());
    // Client coordinates of the pop-up, so negative values lie outside it.
    qm::test::SendMouse(*first, QEvent::MouseButtonPress, CPoint(-50, -50));
    qm::test::SendMouse(*first, QEvent::MouseButtonRelease, CPoint(-50, -50));
    qm::test::RunUntil([] { return false; }, 50);
    EXPECT_FALSE(first->GetSafeHwnd());
    EXPECT_EQ(parent.commands.size(), 1u);
}

TEST_F(GraphicButtonList, APopUpStaysOpenWhileItsOwnPopUpHasTheFocus)
{
    // As the user clicks, with the events (the focus moving to each new
    // pop-up) delivered between the clicks.
    ASSERT_TRUE(list.AddButtonWithSubList(10, kPicture, "Open", "", 0, TRUE, 0, 0, nullptr, nullptr, 0xFFFFFFFF));
    COCTRLPGraphicButtonListCtrl* first = list.GetSubList(10);
    ASSERT_TRUE(first->AddButtonWithSubList(20, kPicture, "Deeper", "", 0, TRUE, 0, 0, nullptr, nullptr, 0xFFFFFFFF));
    COCTRLPGraphicButtonListCtrl* second = first->GetSubList(20);
    AddButtons(*second, {30, 31});
    ClickEntry(list, 0);
    // Lets the focus change caused by the new pop-up be delivered before the next click. Without
    // this pause the test would not notice a pop-up that closes on losing the focus.
    qm::test::RunUntil([] { return false; }, 50);
    ASSERT_TRUE(first->GetSafeHwnd());
    ClickEntry(*first, 0);
    qm::test::RunUntil([] { return false; }, 50);
    ASSERT_TRUE(first->GetSafeHwnd()) << "the first pop-up closed when the second took the focus";
    ASSERT_TRUE(second->GetSafeHwnd());
    ClickEntry(*second, 1);
    ASSERT_TRUE(qm::test::RunUntil([&] { return !parent.commands.empty(); }));
    qm::test::RunUntil([] { return false; }, 50);
    EXPECT_FALSE(first->GetSafeHwnd());
    ASSERT_EQ(parent.commands.size(), 1u);
    EXPECT_EQ(parent.commands[0].first, 31u);

    // A release outside every pop-up still cancels the whole chain.
    ClickEntry(list, 0);
    qm::test::RunUntil([] { return false; }, 50);
    ClickEntry(*first, 0);
    qm::test::RunUntil([] { return false; }, 50);
    ASSERT_TRUE(second->GetSafeHwnd());
    qm::test::SendMouse(*second, QEvent::MouseButtonPress, CPoint(-500, -500));
    qm::test::SendMouse(*second, QEvent::MouseButtonRelease, CPoint(-500, -500));
    // Waits up to 500 ms for the first pop-up to close. The result is not needed here because the
    // checks below look at both windows.
    qm::test::RunUntil([&] { return !first->GetSafeHwnd(); }, 500);
    EXPECT_FALSE(second->GetSafeHwnd());
    EXPECT_FALSE(first->GetSafeHwnd());
    EXPECT_EQ(parent.commands.size(), 1u);
}

TEST_F(GraphicButtonList, DraggingReordersAndADropBehindItselfMakesASeparator)
{
    AddButtons(list, {1, 2, 3});
    list.allowReorder = TRUE;
    list.separatorsOnDrop = TRUE;
    // Button 1 dropped on button 2 (right behind itself): a separator of 5.
    qm::test::SendMouse(list, QEvent::MouseButtonPress, CentreOf(list, 0));
    // Dragging starts with a move while the button is held, and both the picture and its window
    // exist from then on.
    qm::test::SendMouse(list, QEvent::MouseMove, CentreOf(list, 1));
    EXPECT_TRUE(list.dragging);
    // The button's picture follows the pointer, held at its centre.
    ASSERT_NE(list.dragImage, nullptr);
    EXPECT_EQ(list.dragImage->GetImageSize(), CSize(38, 38));
    ASSERT_NE(list.dragWindow, nullptr);
    EXPECT_TRUE(list.dragWindow->IsWindowVisible());
    CPoint pointer = CentreOf(list, 1);
    list.ClientToScreen(&pointer);
    CRect shown;
    list.dragWindow->GetWindowRect(&shown);
    // Half of the 38-pixel picture is 19, so its top left corner lies 19 pixels left of and above
    // the pointer.
    EXPECT_EQ(shown.TopLeft(), CPoint(pointer.x - 19, pointer.y - 19));
    qm::test::SendMouse(list, QEvent::MouseButtonRelease, CentreOf(list, 1));
    EXPECT_FALSE(list.dragging);
    // The drag window and picture last only as long as the drag, and both pointers are null again
    // after the release.
    EXPECT_EQ(list.dragWindow, nullptr);
    EXPECT_EQ(list.dragImage, nullptr);
    // The separator it made stood at the start, so it went again as redundant.
    EXPECT_EQ(Ids(list), (std::vector<UINT>{1, 2, 3}));

    // The arguments are the index of the entry and the index of the entry it goes in front of,
    // with -1 for the end. Putting entry 1 in front of entry 2 leaves it in place, which is what
    // turns the drop into a separator before it.
    list.MoveEntry(1, 2);  // 2 right behind itself, in the middle
    EXPECT_EQ(Ids(list), (std::vector<UINT>{1, S, 2, 3}));
    EXPECT_EQ(list.entries[1]->separatorSize, 5);
    // Indexes count separators: in 1, S, 2, 3 the index 3 is button 3, which moves to the front.
    // The next call sends it back to the end with -1.
    list.MoveEntry(3, 0);
    EXPECT_EQ(Ids(list), (std::vector<UINT>{3, 1, S, 2}));
    list.MoveEntry(0, -1);
    EXPECT_EQ(Ids(list), (std::vector<UINT>{1, S, 2, 3}));
    list.separatorsOnDrop = FALSE;
    list.MoveEntry(3, -1);  // the last one behind itself: nothing
    EXPECT_EQ(Ids(list), (std::vector<UINT>{1, S, 2, 3}));
}

TEST_F(GraphicButtonList, RemovingButtonsDropsSeparatorsLeftAtTheEnds)
{
    AddButtons(list, {1});
    list.AddSeparator(4, 0);
    AddButtons(list, {2});
    list.AddSeparator(4, 0);
    list.AddSeparator(4, 0);
    AddButtons(list, {3});
    // The list is 1, S, 2, S, S, 3 here. Without button 3 both separators behind 2 would end the
    // list, so both go. Removing button 1 then drops the separator that would come first.
    list.RemoveButton(3);
    EXPECT_EQ(Ids(list), (std::vector<UINT>{1, S, 2}));
    list.RemoveButton(1);
    EXPECT_EQ(Ids(list), (std::vector<UINT>{2}));
    list.RemoveButton(99);  // no such id
    EXPECT_EQ(list.GetCount(), 1);
    // An unknown id gives 0 and an empty name, so callers can't tell it from a button whose data
    // is 0.
    EXPECT_EQ(list.GetButtonData(99), 0u);
    EXPECT_TRUE(list.GetButtonName(99).IsEmpty());
}

TEST_F(GraphicButtonList, TheScrollBarComesAndGoesWithHiddenEntries)
{
    AddButtons(list, {1, 2});
    // The layout pass works out which entries fit and updates moreBelow and the scroll bar, so it
    // runs before these are checked.
    list.PlaceEntries();
    EXPECT_FALSE(list.moreBelow);
    EXPECT_FALSE(list.HasScrollBar());
    // The wheel distance is in the high word of wParam; -120 is one notch towards the user, that
    // is down.
    list.SendMessage(WM_MOUSEWHEEL, MAKELONG(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(list.firstVisible, 0);  // all shown: the wheel does not scroll

    for (UINT id = 3; id <= 20; ++id)
        AddButtons(list, {id});
    list.PlaceEntries();
    EXPECT_TRUE(list.moreBelow);
    EXPECT_TRUE(list.HasScrollBar());
    // With entries hidden, one notch moves the list by one entry.
    list.SendMessage(WM_MOUSEWHEEL, MAKELONG(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(list.firstVisible, 1);
    list.Scroll(SB_TOP, 0);
    EXPECT_EQ(list.firstVisible, 0);
    list.Scroll(SB_LINEDOWN, 0);
    EXPECT_EQ(list.firstVisible, 1);
    list.Scroll(SB_LINEUP, 0);
    // The second step up starts at 0 already and must not go below it.
    list.Scroll(SB_LINEUP, 0);
    EXPECT_EQ(list.firstVisible, 0);

    for (UINT id = 3; id <= 20; ++id)
        list.RemoveButton(id);
    list.PlaceEntries();
    EXPECT_FALSE(list.HasScrollBar());
    // Forces the bar even though the two remaining entries fit.
    list.alwaysShowScrollBar = TRUE;
    list.PlaceEntries();
    EXPECT_TRUE(list.HasScrollBar());
}

TEST_F(GraphicButtonList, PopupHolderFillsAndShowsItsSubList)
{
    COCTRLPGraphicButtonPopup popup;
    ASSERT_TRUE(popup.Create(&parent, CRect(0, 0, 150, 300), WS_CHILD, 71));
    // Creating the holder again is allowed and reports success.
    EXPECT_TRUE(popup.Create(&parent, CRect(0, 0, 150, 300), WS_CHILD, 71));
    COCTRLPGraphicButtonListCtrl* menu = popup.GetList();
    ASSERT_NE(menu, nullptr);
    AddButtons(*menu, {5, 6});
    popup.ShowAt(300, 200);
    ASSERT_TRUE(menu->GetSafeHwnd());
    EXPECT_TRUE(menu->IsWindowVisible());
    CRect r;
    menu->GetWindowRect(&r);
    // The list opens 4 pixels to the left of the given point.
    EXPECT_EQ(r.left, 300 - 4);
    popup.Destroy();
    // After Destroy the holder has no list any more, so the menu pointer must not be used from
    // here on.
    EXPECT_EQ(popup.GetList(), nullptr);
}

TEST_F(GraphicButtonList, Screenshot)
{
    list.background.SetColor(RGB(245, 248, 252));
    ASSERT_TRUE(list.AddButton(1, kPicture, "Acquire", "From the sensor", 0, TRUE, RGB(0, 0, 128), RGB(80, 80, 80),
                               nullptr, nullptr, RGB(255, 255, 255)));
    ASSERT_TRUE(list.AddButton(2, kPicture, "Import", "Files or DICOMDIR", 0, TRUE, RGB(0, 0, 128), RGB(80, 80, 80),
                               nullptr, nullptr, RGB(255, 255, 255)));
    list.AddSeparator(4, 0);
    ASSERT_TRUE(list.AddButtonWithSubList(3, kPicture, "Export", "To a folder or a server", 0, TRUE, RGB(0, 0, 128),
                                          RGB(80, 80, 80), nullptr, nullptr, RGB(255, 255, 255)));
    ASSERT_TRUE(list.AddButton(4, kPicture, "Print", "Not set up", 0, FALSE, RGB(0, 0, 128), RGB(80, 80, 80), nullptr,
                               nullptr, RGB(255, 255, 255)));
    list.SetButtonBackground(2, RGB(225, 235, 250));
    // Set by hand to draw the first button as if the mouse were over it, without a mouse event.
    list.hotIndex = 0;
    ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(&list, qm::test::ScreenshotPath("graphic-button-list.png")));
    // Reads the saved file back, so the test fails if it was not written or can't be decoded.
    const QImage shot(QString::fromStdString(qm::test::ScreenshotPath("graphic-button-list.png")));
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(QColor(shot.pixel(100, 395)), QColor(245, 248, 252));  // below the entries
}

}  // namespace graphic_button_list_test
