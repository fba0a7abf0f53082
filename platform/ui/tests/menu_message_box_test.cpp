/*
 * Checks a Win32 and MFC style layer that runs on Qt: menus, message boxes, the message pump,
 * window classes and scroll bars. The fixture gives each test its own popup owner window, which
 * receives the update and command handlers. Hooks play the user's part, so a popup or message box
 * returns its answer without real input. Where work arrives through the message queue, RunUntil
 * pumps until a counter shows it has happened, so a check placed before it sees the older state.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_pump.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/wnd_class.h"
#include "ui_test_support.h"

namespace menu_message_box_test {

constexpr UINT ID_OPEN = 40001;
constexpr UINT ID_SAVE = 40002;
constexpr UINT ID_GRID = 40003;
constexpr UINT ID_ZOOM = 40004;

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(owner.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    }
    void TearDown() override
    {
        // The hooks are set through free functions and so outlast a test, while the lambdas
        // capture that test's locals by reference. One left in place would reach into a finished
        // stack frame.
        qm::platform::ui::SetMenuChoiceHook(nullptr);
        qm::platform::ui::SetMessageBoxHook(nullptr);
    }
    CWnd owner;
};

TEST_F(MenuTest, ItemsAreAddedFoundCheckedAndRemoved)
{
    CMenu menu, sub;
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(sub.CreatePopupMenu());
    EXPECT_TRUE(menu.AppendMenu(MF_STRING, ID_OPEN, "&Open"));
    EXPECT_TRUE(menu.AppendMenu(MF_SEPARATOR));
    EXPECT_TRUE(sub.AppendMenu(MF_STRING, ID_ZOOM, "Zoom"));
    // Detach makes sub give up its handle, so the local object no longer destroys the submenu when
    // it goes out of scope. The parent menu owns it from here on.
    EXPECT_TRUE(menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), "View"));
    // Inserting at position 0 shifts the rest: Save is 0, Open 1, the separator 2 and View 3. The
    // positions used below depend on this.
    EXPECT_TRUE(menu.InsertMenu(0, MF_BYPOSITION | MF_STRING, ID_SAVE, "Save"));
    EXPECT_EQ(menu.GetMenuItemCount(), 4);
    EXPECT_EQ(menu.GetMenuItemID(0), ID_SAVE);
    EXPECT_EQ(menu.GetMenuItemID(2), 0u);                      // separator
    EXPECT_EQ(menu.GetMenuItemID(3), static_cast<UINT>(-1));   // submenu
    // A position past the end also gives 0, so an ID of 0 does not prove that there is a separator
    // there.
    EXPECT_EQ(menu.GetMenuItemID(9), 0u);

    // By command, items of submenus are found too.
    EXPECT_EQ(menu.CheckMenuItem(ID_ZOOM, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    // CheckMenuItem returns the state before the call: the line above got MF_UNCHECKED while
    // setting the check, so this one gets MF_CHECKED while clearing it.
    EXPECT_EQ(menu.CheckMenuItem(ID_ZOOM, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(menu.EnableMenuItem(ID_OPEN, MF_GRAYED), MF_ENABLED);
    EXPECT_TRUE(menu.GetMenuState(ID_OPEN, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_EQ(menu.CheckMenuItem(12345, MF_CHECKED), MF_ERROR);
    CString text;
    menu.GetMenuString(1, text, MF_BYPOSITION);
    EXPECT_EQ(text, CString("&Open"));
    ASSERT_NE(menu.GetSubMenu(3), nullptr);
    EXPECT_EQ(menu.GetSubMenu(3)->GetMenuItemID(0), ID_ZOOM);

    // The raw handle has to be read before DeleteMenu, since the lookup afterwards needs a value
    // and the CMenu pointer can no longer be used.
    const HMENU subHandle = menu.GetSubMenu(3)->GetSafeHmenu();
    EXPECT_TRUE(menu.DeleteMenu(3, MF_BYPOSITION));
    EXPECT_EQ(CMenu::FromHandle(subHandle), nullptr);  // deleted with its item
    // Later items move down after each deletion, so position 0 is always the next one. Three
    // passes remove Save, Open and the separator.
    while (menu.GetMenuItemCount() > 0)
        menu.DeleteMenu(0, MF_BYPOSITION);
    EXPECT_EQ(menu.GetMenuItemCount(), 0);
    const HMENU handle = menu.GetSafeHmenu();
    EXPECT_TRUE(menu.DestroyMenu());
    EXPECT_EQ(CMenu::FromHandle(handle), nullptr);
    CMenu view;
    // A destroyed handle is refused, so a stale value cannot be wrapped again.
    EXPECT_FALSE(view.Attach(handle));
}

TEST_F(MenuTest, CommandUiRunsBeforeThePopupAndTheChoiceIsPosted)
{
    bool canSave = false;
    // canSave is captured by reference, so flipping the flag is enough for the next popup to show
    // another state.
    owner.MapUpdateCommandUI(ID_SAVE, [&](CCmdUI* ui) { ui->Enable(canSave); });
    owner.MapUpdateCommandUI(ID_GRID, [&](CCmdUI* ui) {
        ui->SetCheck(1);
        ui->SetText("Hide grid");
    });
    owner.MapUpdateCommandUI(ID_ZOOM, [&](CCmdUI* ui) { ui->Enable(FALSE); });
    int saves = 0;
    owner.MapCommand(ID_SAVE, [&] { ++saves; });

    CMenu menu, sub;
    menu.CreatePopupMenu();
    sub.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, ID_SAVE, "Save");
    menu.AppendMenu(MF_STRING, ID_GRID, "Show grid");
    sub.AppendMenu(MF_STRING, ID_ZOOM, "Zoom");
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), "View");

    UINT seenSave = 0, seenGrid = 0, seenZoom = 0;
    CString gridText;
    // The hook sees the menu after the update handlers have run. Its return value is the chosen
    // command, with 0 for no choice.
    qm::platform::ui::SetMenuChoiceHook([&](CMenu& shown) {
        seenSave = shown.GetMenuState(ID_SAVE, MF_BYCOMMAND);
        seenGrid = shown.GetMenuState(ID_GRID, MF_BYCOMMAND);
        seenZoom = shown.GetMenuState(ID_ZOOM, MF_BYCOMMAND);
        shown.GetMenuString(ID_GRID, gridText, MF_BYCOMMAND);
        // With canSave false, Save is grayed and the hook gives 0. Once it is true, the hook gives
        // ID_SAVE.
        return (seenSave & MF_GRAYED) ? 0u : ID_SAVE;
    });
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 10, 10, &owner), 0);
    EXPECT_TRUE(seenSave & MF_GRAYED);
    EXPECT_TRUE(seenGrid & MF_CHECKED);
    EXPECT_TRUE(seenZoom & MF_GRAYED);  // submenus are updated too
    EXPECT_EQ(gridText, CString("Hide grid"));

    canSave = true;
    // TPM_RETURNCMD hands the ID back to the caller and sends no command, which is why saves is
    // still 0 on the next line.
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 10, 10, &owner), static_cast<BOOL>(ID_SAVE));
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(menu.TrackPopupMenu(TPM_LEFTALIGN, 10, 10, &owner));
    ASSERT_TRUE(RunUntil([&] { return saves == 1; }));  // posted as WM_COMMAND
}

TEST_F(MenuTest, MessageBoxesAreAnsweredByTheHookOrTheirDefaultButton)
{
    std::vector<qm::platform::ui::MessageBoxRequest> asked;
    qm::platform::ui::SetMessageBoxHook([&](const qm::platform::ui::MessageBoxRequest& r) {
        asked.push_back(r);
        return IDNO;
    });
    EXPECT_EQ(MessageBox(owner.GetSafeHwnd(), "Delete?", "Images", MB_YESNO | MB_ICONQUESTION), IDNO);
    // AfxMessageBox takes no caption, so the application name set here is what the second request
    // shows as its caption.
    AfxSetAppName("Quillmoss test");
    // The hook's answer is passed through as it is, even though a box with only an OK button has
    // no No.
    EXPECT_EQ(AfxMessageBox("Saved", MB_OK | MB_ICONINFORMATION), IDNO);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, "Delete?");
    EXPECT_EQ(asked[0].caption, "Images");
    EXPECT_EQ(asked[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(asked[1].caption, "Quillmoss test");

    qm::platform::ui::SetMessageBoxHook(nullptr);
    // Offscreen and unanswered: the default button, never a hang.
    EXPECT_EQ(MessageBox(nullptr, "Continue?", nullptr, MB_YESNOCANCEL | MB_DEFBUTTON2), IDNO);
    // Without an MB_DEFBUTTON flag the first button is the default, here Retry.
    EXPECT_EQ(MessageBox(nullptr, "Retry?", "x", MB_RETRYCANCEL), IDRETRY);
    // OK and Cancel are only two buttons, so asking for the third as default ends at Cancel.
    EXPECT_EQ(qm::platform::ui::DefaultMessageBoxButton(MB_OKCANCEL | MB_DEFBUTTON3), IDCANCEL);
}

// Counts paints and posted messages.
class CountingWnd : public CWnd {
public:
    int paints = 0;
    int posted = 0;
    int doubleClicks = 0;
    int presses = 0;
    void OnPaint() override
    {
        ++paints;
        QPainter painter(GetWidget());
    }
    void OnLButtonDblClk(UINT, CPoint) override { ++doubleClicks; }
    void OnLButtonDown(UINT, CPoint) override { ++presses; }
    LRESULT WindowProc(UINT message, WPARAM wp, LPARAM lp) override
    {
        // Counts the message and still passes it on, so the base class goes on dispatching to the
        // overrides above.
        if (message == WM_APP + 9)
            ++posted;
        return CWnd::WindowProc(message, wp, lp);
    }
};

TEST_F(MenuTest, ThePumpHandlesMessagesButLeavesPaintPending)
{
    CountingWnd w;
    ASSERT_TRUE(w.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 60, 60), nullptr, 0));
    // The paint caused by showing the window must be over before the baseline is taken, or it
    // could be mistaken for the one Invalidate asks for.
    ASSERT_TRUE(RunUntil([&] { return w.paints > 0; }));
    const int paints = w.paints;
    // Invalidating before posting means a paint is already pending while the pump runs, so an
    // unchanged count shows it was held back.
    w.Invalidate();
    w.PostMessage(WM_APP + 9);
    w.PostMessage(WM_APP + 9);
    qm::platform::ui::PumpMessagesWithoutPainting();
    EXPECT_EQ(w.posted, 2);
    EXPECT_EQ(w.paints, paints);
    ASSERT_TRUE(RunUntil([&] { return w.paints > paints; }));  // the paint still comes
}

TEST_F(MenuTest, WindowClassesAreRegisteredOnceAndGiveDoubleClicks)
{
    WNDCLASS wc{};
    wc.style = CS_OWNDC;  // no CS_DBLCLKS
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.lpszClassName = "TestNoDoubleClicks";
    EXPECT_NE(RegisterClass(&wc), 0);
    // Registering the same name twice yields 0, whereas AfxRegisterClass accepts the duplicate.
    EXPECT_EQ(RegisterClass(&wc), 0);
    EXPECT_TRUE(AfxRegisterClass(&wc));  // already there counts as done
    WNDCLASS found{};
    EXPECT_TRUE(GetClassInfo(AfxGetInstanceHandle(), "TestNoDoubleClicks", &found));
    EXPECT_EQ(found.style, CS_OWNDC);
    EXPECT_STREQ(found.lpszClassName, "TestNoDoubleClicks");
    EXPECT_FALSE(GetClassInfo(AfxGetInstanceHandle(), "NoSuchClass", &found));

    CountingWnd plain, classed;
    // AnyClass was not registered here, yet the window is created and gets double clicks. A class
    // registered without CS_DBLCLKS receives a second press instead.
    ASSERT_TRUE(plain.CreateEx(0, "AnyClass", "", WS_POPUP, CRect(0, 0, 20, 20), nullptr, 0));
    ASSERT_TRUE(classed.CreateEx(0, "TestNoDoubleClicks", "", WS_POPUP, CRect(0, 0, 20, 20), nullptr, 0));
    for (CountingWnd* w : {&plain, &classed}) {
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        // sendEvent delivers at once, so the counters can be read without pumping.
        QCoreApplication::sendEvent(w->GetWidget(), &dbl);
    }
    EXPECT_EQ(plain.doubleClicks, 1);
    EXPECT_EQ(classed.doubleClicks, 0);
    EXPECT_EQ(classed.presses, 1);
}

TEST_F(MenuTest, OwnScrollBarsTakeRangesAndLeaveTheClientArea)
{
    CWnd w;
    ASSERT_TRUE(w.CreateEx(0, "", "", WS_POPUP | WS_VSCROLL, CRect(0, 0, 200, 100), nullptr, 0));
    CRect client;
    w.GetClientRect(client);
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    EXPECT_EQ(client, CRect(0, 0, 200 - bar, 100));
    // The limit is nMax - nPage + 1, so 999 - 100 + 1 = 900, and the requested position 2000 is
    // cut down to it.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 999, 100, 2000, 0};
    w.SetScrollInfo(SB_VERT, &info);
    EXPECT_EQ(w.GetScrollLimit(SB_VERT), 900);
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 900);  // clamped to the limit
    // SetScrollPos returns the previous position, 900, and not the new one.
    EXPECT_EQ(w.SetScrollPos(SB_VERT, 10), 900);
    SCROLLINFO back{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    w.GetScrollInfo(SB_VERT, &back);
    EXPECT_EQ(back.nMax, 999);
    EXPECT_EQ(back.nPage, 100u);
    EXPECT_EQ(back.nPos, 10);
    // Showing the horizontal bar after creation sets its style bit and shortens the client area by
    // the same thickness that the vertical bar takes from the width.
    w.ShowScrollBar(SB_HORZ, TRUE);
    EXPECT_TRUE(w.GetStyle() & WS_HSCROLL);
    w.GetClientRect(client);
    EXPECT_EQ(client, CRect(0, 0, 200 - bar, 100 - bar));
    w.ShowScrollBar(SB_BOTH, FALSE);
    w.GetClientRect(client);
    EXPECT_EQ(client, CRect(0, 0, 200, 100));
}

}  // namespace menu_message_box_test
