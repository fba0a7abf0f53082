// The dialog base: translation, program icon, background, the opening size
// as the minimum, the modal run after a modeless Create, and the command-UI
// pass over pop-up menus.
#include <gtest/gtest.h>

#include <QIcon>
#include <QPalette>
#include <QImage>
#include <QWidget>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "controls/dialog_base.h"
#include "dialog_test_support.h"
#include "platform/ui/button.h"
#include "platform/ui/dc.h"
#include "platform/ui/icon.h"
#include "platform/ui/menu.h"
#include "utility/translator.h"

namespace dialog_base_test {

using qm::test::ClickCentre;
using qm::test::Soon;

// CreateControls gives the window this size, and the tests expect the same size as the dialog's
// minimum.
constexpr int kWidth = 300;
constexpr int kHeight = 200;

// A dialog that opens kWidth by kHeight with an OK, a Cancel and a labelled button.
class SampleDialog : public COCTRLPDialog {
public:
    CButton ok, cancel, apply;
    // Set this only for a dialog made with new, since PostNcDestroy then deletes the object.
    bool deleteOnDestroy = false;
    explicit SampleDialog(CWnd* parent = nullptr) : COCTRLPDialog(400, parent)
    {
        SetTemplateCaption("Settings");
        SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
    }

protected:
    void CreateControls() override
    {
        ok.Create("OK", WS_CHILD | WS_VISIBLE, CRect(10, 160, 90, 185), this, IDOK);
        cancel.Create("Cancel", WS_CHILD | WS_VISIBLE, CRect(100, 160, 180, 185), this, IDCANCEL);
        apply.Create("Apply", WS_CHILD | WS_VISIBLE, CRect(190, 160, 270, 185), this, 1005);
        // The size is that of the whole window. SWP_NOMOVE makes the two zeros for the position
        // count for nothing.
        SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER);
    }
    // This is the last call a window object gets after its window is gone, so the object may
    // delete itself here.
    void PostNcDestroy() override
    {
        if (deleteOnDestroy)
            delete this;
    }
};

class DialogBaseTest : public ::testing::Test {
protected:
    void SetUp() override { qm::platform::ui::EnsureApplication(); }
};

// One sizing message: the side being dragged, the rectangle the drag proposes and the rectangle
// expected back.
struct SizingCase {
    UINT side;
    CRect proposed;
    CRect expected;
};

TEST_F(DialogBaseTest, ASideDraggedBelowTheMinimumKeepsTheOppositeEdge)
{
    SampleDialog dialog;
    ASSERT_TRUE(dialog.Create(400));
    ASSERT_EQ(dialog.initialRect.Width(), kWidth);
    ASSERT_EQ(dialog.initialRect.Height(), kHeight);
    // Each proposal is 100 by 50: too narrow and too low.
    const CRect small(500, 400, 600, 450);
    // The edge opposite the dragged one stays. For WMSZ_LEFT the right edge remains at 600, so the
    // left one becomes 600 - 300 = 300. In the direction that isn't dragged, the right or bottom
    // edge stays: the same case keeps the bottom at 450 and moves the top to 450 - 200 = 250.
    const SizingCase cases[] = {
        {WMSZ_LEFT, small, CRect(300, 250, 600, 450)},
        {WMSZ_RIGHT, small, CRect(500, 250, 800, 450)},
        {WMSZ_TOP, small, CRect(300, 250, 600, 450)},
        {WMSZ_BOTTOM, small, CRect(300, 400, 600, 600)},
        {WMSZ_TOPLEFT, small, CRect(300, 250, 600, 450)},
        {WMSZ_TOPRIGHT, small, CRect(500, 250, 800, 450)},
        {WMSZ_BOTTOMLEFT, small, CRect(300, 400, 600, 600)},
        {WMSZ_BOTTOMRIGHT, small, CRect(500, 400, 800, 600)},
        // Large enough in one direction: only the other one is corrected.
        {WMSZ_BOTTOMLEFT, CRect(0, 0, 400, 20), CRect(0, 0, 400, 200)},
        {WMSZ_TOP, CRect(0, 0, 50, 500), CRect(-250, 0, 50, 500)},
        // Large enough: unchanged.
        {WMSZ_TOPLEFT, CRect(0, 0, 301, 201), CRect(0, 0, 301, 201)},
    };
    for (const SizingCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " proposed " << c.proposed.left << ","
                                        << c.proposed.top << "," << c.proposed.right << "," << c.proposed.bottom);
        // The handler writes its correction through the pointer, so it gets a copy and the table
        // stays as it is.
        RECT rect = c.proposed;
        dialog.SendMessage(WM_SIZING, c.side, reinterpret_cast<LPARAM>(&rect));
        EXPECT_EQ(CRect(rect), c.expected);
    }
}

TEST_F(DialogBaseTest, TheOpeningSizeIsTheSmallestAUserDragGives)
{
    SampleDialog dialog;
    ASSERT_TRUE(dialog.Create(400));
    // This resizes the widget itself and sends no WM_SIZING from the test, so the minimum has to
    // hold on this path too.
    dialog.GetWidget()->resize(120, 90);  // the user drags the frame
    CRect window;
    dialog.GetWindowRect(window);
    EXPECT_EQ(window.Width(), kWidth);
    EXPECT_EQ(window.Height(), kHeight);
    // A new minimum from the derived dialog.
    dialog.SetMinimumSize(CSize(200, 150));
    // The same request as before now stops at 200 by 150, which shows that the new minimum has
    // replaced the opening size.
    dialog.GetWidget()->resize(120, 90);
    dialog.GetWindowRect(window);
    EXPECT_EQ(window.Width(), 200);
    EXPECT_EQ(window.Height(), 150);
    // Dragging the bottom right corner keeps the top left one at (0, 0), so 10 by 10 grows to 200
    // by 150.
    RECT rect{0, 0, 10, 10};
    dialog.SendMessage(WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&rect));
    EXPECT_EQ(CRect(rect), CRect(0, 0, 200, 150));
}

TEST_F(DialogBaseTest, WithoutTheRuleTheDialogShrinksBelowItsOpeningSize)
{
    SampleDialog dialog;
    // The rule is switched off before Create. Both paths are then tried again, the sizing message
    // and the widget's own resize.
    dialog.enforceMinimumSize = FALSE;
    ASSERT_TRUE(dialog.Create(400));
    RECT rect{0, 0, 10, 10};
    dialog.SendMessage(WM_SIZING, WMSZ_TOPLEFT, reinterpret_cast<LPARAM>(&rect));
    EXPECT_EQ(CRect(rect), CRect(0, 0, 10, 10));
    dialog.GetWidget()->resize(120, 90);
    CRect window;
    dialog.GetWindowRect(window);
    EXPECT_LT(window.Width(), kWidth);
    EXPECT_LT(window.Height(), kHeight);
}

// Translation callback: writes the German text into the caller's buffer, cut to its size if need
// be. A text it doesn't know is copied unchanged, which is why "OK" stays "OK".
int GermanTexts(const char* text, char* buffer, int size)
{
    const char* german = std::strcmp(text, "Settings") == 0 ? "Einstellungen"
                         : std::strcmp(text, "Apply") == 0  ? "Anwenden"
                                                            : text;
    std::snprintf(buffer, static_cast<size_t>(size), "%s", german);
    return 0;
}

TEST_F(DialogBaseTest, TheCaptionAndTheControlsAreTranslatedWhenTheDialogOpens)
{
    OSPGetTranslator().SetCallback(GermanTexts);
    SampleDialog dialog;
    const BOOL created = dialog.Create(400);
    // The callback is taken out before the result is checked, because a failing ASSERT leaves the
    // test at once and later tests would still get German texts.
    OSPGetTranslator().SetCallback(nullptr);
    ASSERT_TRUE(created);
    CString text;
    dialog.GetWindowText(text);
    EXPECT_EQ(text, CString("Einstellungen"));
    dialog.apply.GetWindowText(text);
    EXPECT_EQ(text, CString("Anwenden"));
    dialog.ok.GetWindowText(text);
    EXPECT_EQ(text, CString("OK"));
}

TEST_F(DialogBaseTest, TheProgramIconComesFromTheProgramFileUnlessTheDialogHasOne)
{
    SampleDialog dialog;
    ASSERT_TRUE(dialog.Create(400));
    // No icon was set before Create, so a non-null one here was loaded by the dialog. The same
    // handle then serves as large icon, small icon and drag icon.
    ASSERT_NE(dialog.icon, nullptr);
    EXPECT_EQ(dialog.GetIcon(TRUE), dialog.icon);
    EXPECT_EQ(dialog.GetIcon(FALSE), dialog.icon);
    QImage picture;
    ASSERT_TRUE(qm::ui::IconPicture(dialog.icon, &picture));
    EXPECT_EQ(picture.size(), QSize(16, 16));
    EXPECT_EQ(picture.pixel(8, 8), qRgb(0xFF, 0xCC, 0x00));  // the resource's yellow centre
    EXPECT_FALSE(dialog.GetWidget()->windowIcon().isNull());
    EXPECT_EQ(reinterpret_cast<HICON>(dialog.SendMessage(WM_QUERYDRAGICON)), dialog.icon);

    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(qRgb(255, 0, 0));
    HICON own = qm::ui::CreateIconFromImage(red);
    SampleDialog withIcon;
    // The icon is set before Create, which has to keep it and not put the program's icon in its
    // place.
    withIcon.icon = own;
    ASSERT_TRUE(withIcon.Create(400));
    EXPECT_EQ(withIcon.icon, own);
    EXPECT_EQ(withIcon.GetIcon(TRUE), own);
    withIcon.DestroyWindow();
    // The test made this icon and destroys it itself, after the window that used it is gone.
    DestroyIcon(own);
}

TEST_F(DialogBaseTest, TheProgramBackgroundIsPaintedOnEraseWhenAsked)
{
    qm::test::ProgramBackgrounds backgrounds;
    struct Case {
        BOOL erase;
        int index;
        COLORREF expected;  // OSP_NO_COLOR: the dialog's own colour
    };
    // OSP_NO_COLOR: the dialog's own colour; kFromSet: what the set draws for the
    // default entry (its tile when bitmap 136 is among the resources).
    constexpr COLORREF kFromSet = 0xFE000000;
    // Index -1 takes the set's default entry and 2 a given one. The last case keeps index 2 but
    // turns erasing off, so the flag has to win over the index.
    for (const Case& c : {Case{TRUE, -1, kFromSet},
                          Case{TRUE, 2, qm::test::ProgramBackgrounds::kTitleColour},
                          Case{FALSE, 2, OSP_NO_COLOR}}) {
        SCOPED_TRACE(c.index);
        SampleDialog dialog;
        dialog.eraseBackground = c.erase;
        dialog.backgroundIndex = c.index;
        ASSERT_TRUE(dialog.Create(400));
        const QImage shown = qm::test::Snapshot(dialog);
        QRgb expected = 0;
        // What the default entry looks like depends on the resources, so the expected colour is
        // found by letting the set draw into an off-screen bitmap of the client's size. kFromSet
        // has its top byte set, which RGB never does, so no real colour can be taken for it.
        if (c.expected == kFromSet) {
            CRect client;
            dialog.GetClientRect(&client);
            CDC dc;
            ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
            CBitmap canvas;
            ASSERT_TRUE(canvas.CreateCompatibleBitmap(&dc, client.Width(), client.Height()));
            CBitmap* old = dc.SelectObject(&canvas);
            // A marker colour goes down first. If the pixel still has it after DrawDefault,
            // nothing was drawn there and the comparison would mean nothing.
            dc.FillSolidRect(client, RGB(1, 2, 3));
            ASSERT_TRUE(OSPGetBackgroundSet().DrawDefault(&dialog, &dc));
            const COLORREF drawn = dc.GetPixel(150, 50);
            // The old bitmap goes back in before canvas is destroyed, since a bitmap shouldn't be
            // deleted while it is selected. It also comes before the ASSERT, which may leave the
            // function.
            dc.SelectObject(old);
            ASSERT_NE(drawn, RGB(1, 2, 3));
            expected = qm::test::ColourRgb(drawn);
        } else {
            expected = c.expected == OSP_NO_COLOR ? dialog.GetWidget()->palette().window().color().rgb()
                                                  : qm::test::ColourRgb(c.expected);
        }
        // The point (150, 50) lies well above the buttons, which start at 160, so it shows the
        // dialog's background.
        EXPECT_EQ(shown.pixel(150, 50), expected);
    }
}

// A window that stands for the program's main window, and an owner.
class PlainWindow : public CWnd {
public:
    BOOL Make(const char* title)
    {
        return CreateEx(0, "", title, WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, 0);
    }
};

// One way to end a modal run, with the value RunModalLoop has to return for it.
struct WayOut {
    const char* name;
    std::function<void(SampleDialog&)> end;
    int expected;
};

TEST_F(DialogBaseTest, ARunThatDisabledOthersEnablesThemAgainHoweverItEnds)
{
    PlainWindow mainWindow, owner;
    ASSERT_TRUE(mainWindow.Make("Main"));
    ASSERT_TRUE(owner.Make("Owner"));
    mainWindow.ShowWindow(SW_SHOW);
    owner.ShowWindow(SW_SHOW);
    // The run has to disable the main window as well as the owner, so the program needs one here.
    // The pointer is reset at the end because it points to a local object.
    AfxSetMainWnd(&mainWindow);
    const WayOut ways[] = {
        {"OK", [](SampleDialog& d) { ClickCentre(d.ok); }, IDOK},
        {"Cancel", [](SampleDialog& d) { ClickCentre(d.cancel); }, IDCANCEL},
        {"EndModalLoop", [](SampleDialog& d) { d.EndModalLoop(41); }, 41},
        {"destroyed", [](SampleDialog& d) { d.DestroyWindow(); }, -1},
    };
    for (const WayOut& way : ways) {
        SCOPED_TRACE(way.name);
        SampleDialog dialog(&owner);
        ASSERT_TRUE(dialog.Create(400, &owner));
        bool othersDisabled = false, dialogEnabled = false;
        // RunModalLoop returns only when the run is over, so the look at the other windows is
        // queued to happen inside it. The states are noted before the run is ended, because ending
        // it enables the windows again.
        Soon([&] {
            othersDisabled = !owner.IsWindowEnabled() && !mainWindow.IsWindowEnabled();
            dialogEnabled = dialog.IsWindowEnabled() != FALSE;
            way.end(dialog);
        });
        EXPECT_EQ(dialog.RunModalLoop(TRUE), way.expected);
        EXPECT_TRUE(othersDisabled);
        EXPECT_TRUE(dialogEnabled);
        EXPECT_TRUE(owner.IsWindowEnabled());
        EXPECT_TRUE(mainWindow.IsWindowEnabled());
        // After "destroyed" there is no window left to ask. In the other three cases the window
        // still exists and only has to be hidden.
        if (dialog.GetSafeHwnd()) {
            EXPECT_FALSE(dialog.IsWindowVisible());
        }
    }
    // The dialog deletes itself when destroyed: the run touches only what is left.
    auto* selfDeleting = new SampleDialog(&owner);
    // The object has to come from new, because it deletes itself during the run. From then on the
    // pointer is dead, so only the two other windows are checked.
    selfDeleting->deleteOnDestroy = true;
    ASSERT_TRUE(selfDeleting->Create(400, &owner));
    // The handle is taken beforehand and copied into the lambda, which finds the window through
    // it.
    const HWND handle = selfDeleting->GetSafeHwnd();
    Soon([handle] { CWnd::FromHandle(handle)->DestroyWindow(); });
    EXPECT_EQ(selfDeleting->RunModalLoop(TRUE), -1);
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_TRUE(mainWindow.IsWindowEnabled());
    AfxSetMainWnd(nullptr);
}

TEST_F(DialogBaseTest, ARunThatDisablesNothingLeavesEverythingAsItWas)
{
    PlainWindow owner, alreadyDisabledMain;
    ASSERT_TRUE(owner.Make("Owner"));
    ASSERT_TRUE(alreadyDisabledMain.Make("Main"));
    // The main window is disabled before either run, so that the second one can show that it is
    // left that way.
    alreadyDisabledMain.EnableWindow(FALSE);
    AfxSetMainWnd(&alreadyDisabledMain);
    {
        SampleDialog dialog(&owner);
        ASSERT_TRUE(dialog.Create(400, &owner));
        bool ownerEnabledInRun = false;
        Soon([&] {
            ownerEnabledInRun = owner.IsWindowEnabled() != FALSE;
            dialog.EndModalLoop(7);
        });
        // With FALSE the run leaves the owner enabled and the dialog visible when it ends, unlike
        // the runs with TRUE.
        EXPECT_EQ(dialog.RunModalLoop(FALSE), 7);
        EXPECT_TRUE(ownerEnabledInRun);
        EXPECT_TRUE(dialog.IsWindowVisible());
    }
    {
        // A window that was disabled before the run is not enabled by it.
        SampleDialog dialog(&owner);
        ASSERT_TRUE(dialog.Create(400, &owner));
        Soon([&] { dialog.EndModalLoop(8); });
        EXPECT_EQ(dialog.RunModalLoop(TRUE), 8);
        EXPECT_TRUE(owner.IsWindowEnabled());
        // A run enables again only what it disabled itself. The owner was enabled before and comes
        // back, while the main window was already disabled and stays so.
        EXPECT_FALSE(alreadyDisabledMain.IsWindowEnabled());
    }
    AfxSetMainWnd(nullptr);
}

// Records each command-UI update; handlers may change the menu.
class MenuDialog : public SampleDialog {
public:
    std::vector<UINT> updated;
    // Registers an update handler that notes the ID first and then runs the extra step, so a visit
    // is on record even if that step removes the item. The handler keeps a pointer to this dialog.
    void Handle(UINT id, std::function<void(CCmdUI*)> extra = nullptr)
    {
        MapUpdateCommandUI(id, [this, id, extra](CCmdUI* ui) {
            updated.push_back(id);
            if (extra)
                extra(ui);
        });
    }
};

// The handler of changingId applies the change to the menu while the walk is under way.
// expectedUpdates lists the IDs that must be updated, in order.
struct MenuChange {
    const char* name;
    UINT changingId;
    std::function<void(CMenu&)> change;
    std::vector<UINT> expectedUpdates;
};

TEST_F(DialogBaseTest, HandlersThatRemoveOrAddItemsMakeTheWalkSkipAndRepeatNone)
{
    // The menu starts as 101, 102, a separator, 103, 104, 105. Position 2 is the separator's
    // place, so 110 lands right after 102 and is visited next. 111 goes in at position 0, behind
    // the walk, so it gets no update, and 103 isn't repeated although it moved down by one.
    const MenuChange changes[] = {
        {"nothing", 102, [](CMenu&) {}, {101, 102, 103, 104, 105}},
        {"removes itself", 102, [](CMenu& m) { m.DeleteMenu(102, MF_BYCOMMAND); }, {101, 102, 103, 104, 105}},
        {"removes an earlier item", 103, [](CMenu& m) { m.DeleteMenu(101, MF_BYCOMMAND); },
         {101, 102, 103, 104, 105}},
        {"removes the next item", 102, [](CMenu& m) { m.DeleteMenu(103, MF_BYCOMMAND); }, {101, 102, 104, 105}},
        {"removes itself and the next", 102,
         [](CMenu& m) {
             // Both the current item and the one due next are gone, so the walk has to go on with
             // 104.
             m.DeleteMenu(102, MF_BYCOMMAND);
             m.DeleteMenu(103, MF_BYCOMMAND);
         },
         {101, 102, 104, 105}},
        {"removes the first two from the last", 105,
         [](CMenu& m) {
             // Removing two items moves 105 from position 5 to position 3 while it is being
             // updated. It must still be visited once only.
             m.DeleteMenu(101, MF_BYCOMMAND);
             m.DeleteMenu(102, MF_BYCOMMAND);
         },
         {101, 102, 103, 104, 105}},
        {"adds an item after itself", 102, [](CMenu& m) { m.InsertMenu(2, MF_BYPOSITION | MF_STRING, 110, "New"); },
         {101, 102, 110, 103, 104, 105}},
        {"adds an item before itself", 103,
         [](CMenu& m) { m.InsertMenu(0, MF_BYPOSITION | MF_STRING, 111, "First"); }, {101, 102, 103, 104, 105}},
    };
    for (const MenuChange& change : changes) {
        SCOPED_TRACE(change.name);
        MenuDialog dialog;
        ASSERT_TRUE(dialog.Create(400));
        CMenu popup;
        ASSERT_TRUE(popup.CreatePopupMenu());
        for (UINT id = 101; id <= 105; ++id) {
            popup.AppendMenu(MF_STRING, id, "Item");
            if (id == 102)
                popup.AppendMenu(MF_SEPARATOR);
        }
        // The change is made once only. Should the walk visit the item again, that shows up as a
        // repeated ID in the record and not as a second change.
        bool changed = false;
        // 110 and 111 get handlers too, although they aren't in the menu yet, so that a visit to
        // an inserted item is recorded.
        for (UINT id : {101u, 102u, 103u, 104u, 105u, 110u, 111u})
            dialog.Handle(id, [&, id](CCmdUI*) {
                if (id == change.changingId && !changed) {
                    changed = true;
                    change.change(popup);
                }
            });
        // The message is sent directly, so the whole walk is done when the call returns. The low
        // word stands for the menu's position and FALSE says it isn't the window menu.
        dialog.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup.GetSafeHmenu()), MAKELONG(0, FALSE));
        EXPECT_EQ(dialog.updated, change.expectedUpdates);
    }
}

TEST_F(DialogBaseTest, ItemsAndSubMenusTakeTheirStateFromTheHandlers)
{
    MenuDialog dialog;
    ASSERT_TRUE(dialog.Create(400));
    // The three sub-menus differ in what their one item has: an update handler, only a command
    // handler, or neither.
    CMenu popup, handled, commandOnly, unhandled;
    ASSERT_TRUE(popup.CreatePopupMenu());
    for (CMenu* sub : {&handled, &commandOnly, &unhandled})
        ASSERT_TRUE(sub->CreatePopupMenu());
    handled.AppendMenu(MF_STRING, 201, "Handled");
    commandOnly.AppendMenu(MF_STRING, 202, "Command only");
    unhandled.AppendMenu(MF_STRING, 203, "Unhandled");
    popup.AppendMenu(MF_STRING, 101, "Check me");
    popup.AppendMenu(MF_STRING, 102, "Rename me");
    popup.AppendMenu(MF_STRING, 103, "No handler");
    // Detach makes the CMenu object give up its handle. The pop-up then owns the sub-menu and
    // destroys it, and without Detach both would try to.
    popup.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(handled.Detach()), "Handled sub");
    popup.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(commandOnly.Detach()), "Command sub");
    popup.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(unhandled.Detach()), "Unhandled sub");
    dialog.Handle(101, [](CCmdUI* ui) { ui->SetCheck(1); });
    dialog.Handle(102, [](CCmdUI* ui) {
        ui->SetText("Renamed");
        ui->Enable(FALSE);
    });
    // This handler runs twice, for the entry that opens the sub-menu and for the item inside it.
    // On the entry, Enable takes effect but the new text must not, so its name stays "Handled
    // sub".
    dialog.Handle(201, [](CCmdUI* ui) {
        ui->Enable(FALSE);
        ui->SetText("Not for a sub-menu entry");
    });
    // There is no update handler for 202, only a command. That is enough to keep the entry of its
    // sub-menu enabled, and it adds nothing to the record of updates.
    dialog.MapCommand(202, [] {});
    // The pop-up is shown through the layer; the test chooses nothing.
    UINT shownState[6] = {};
    CString renamed, subName;
    // The hook is called when the pop-up would be shown, after the updates, so it reads the states
    // a user would see. Returning 0 chooses nothing.
    qm::platform::ui::SetMenuChoiceHook([&](CMenu& menu) {
        for (int i = 0; i < 6; ++i)
            shownState[i] = menu.GetMenuState(static_cast<UINT>(i), MF_BYPOSITION);
        menu.GetMenuString(1, renamed, MF_BYPOSITION);
        menu.GetMenuString(3, subName, MF_BYPOSITION);
        return UINT(0);
    });
    popup.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &dialog);
    // The hook holds references to local variables, so it is removed before they go out of scope.
    qm::platform::ui::SetMenuChoiceHook(nullptr);
    // 201 once for the entry that opens its sub-menu, then inside the sub-menu.
    EXPECT_EQ(dialog.updated, (std::vector<UINT>{101, 102, 201, 201}));
    EXPECT_TRUE(shownState[0] & MF_CHECKED);
    EXPECT_TRUE(shownState[1] & MF_GRAYED);
    EXPECT_EQ(renamed, CString("Renamed"));
    EXPECT_FALSE(shownState[2] & MF_GRAYED);  // a plain item without a handler stays as it is
    EXPECT_TRUE(shownState[3] & MF_GRAYED);
    EXPECT_EQ(subName, CString("Handled sub"));
    EXPECT_NE(popup.GetSubMenu(3), nullptr);  // still a sub-menu
    EXPECT_FALSE(shownState[4] & MF_GRAYED);
    // Neither kind of handler exists for 203, so the entry of its sub-menu is greyed, while the
    // plain item 103 without a handler is left alone.
    EXPECT_TRUE(shownState[5] & MF_GRAYED);
}

}  // namespace dialog_base_test
