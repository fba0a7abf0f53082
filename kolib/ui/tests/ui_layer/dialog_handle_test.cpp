// Ko::DialogHandle over the UI layer's dialog manager, as library dialogs
// and the main program run it: end codes of modal runs driven by real clicks
// and keys, modeless windows run modally, WM_QUIT in that loop, child
// dialogs, a second run of one object, the layout metrics, and a process
// without a window system.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QVariant>
#include <QWidget>

#include <cstdlib>
#include <functional>

#include "Ko/Window.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/button.h"
#include "platform/ui/gdi_font.h"
#include "platform/ui/posted_messages.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/window_procedure.h"
#include "platform/ui/wnd.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/mouse_events.h"

namespace dialog_handle_test {

// The edit control that key presses are sent to. It must differ from IDOK (1) and IDCANCEL (2),
// which the dialog treats as its ending commands.
constexpr int kEditId = 1000;

// A dialog that counts its callbacks and can refuse to start or to cancel. The window handle and
// endCode come from the base class, and the tests read them to see where a run stands.
class TestDialog : public Ko::DialogHandle {
public:
    // Makes OnInitDialog return false, after which ShowModal is expected to return -1.
    bool refuseInit = false;
    bool refuseCancel = false;
    int oks = 0;
    int cancels = 0;
    int destroyed = 0;
    // Optional hook called from OnInitDialog, when the window and its controls exist. It stays
    // set, so a later run of the same object calls it again.
    std::function<void(TestDialog&)> atInit;

    void CreateTemplate(Ko::DialogTemplate& out, DWORD style, HWND) override
    {
        // Only the exact style WS_CHILD gives a frameless child page. Any other value gives a
        // popup with a caption and a system menu.
        const DWORD frame = style == WS_CHILD ? WS_CHILD : WS_POPUP | WS_CAPTION | WS_SYSMENU;
        out = Ko::DialogTemplate(u"Runtime \u00e4", frame | DS_SETFONT, 0, nullptr, 4, 4, 160, 80);
        out.AddControl(u"Static", u"Patient name:", WS_CHILD | WS_VISIBLE, 0, 7, 9, 50, 9, 0xFFFF);
        out.AddControl(u"Edit", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, WS_EX_CLIENTEDGE, 60, 7, 93, 14, kEditId);
        out.AddControl(u"msctls_progress32", nullptr, WS_CHILD | WS_VISIBLE, 0, 7, 30, 146, 9, 1001);
        // The default button style is what lets Enter in the edit control press OK, as the
        // EnterPressesOk case expects.
        out.AddControl(u"Button", u"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 48, 60, 50, 14,
                       IDOK);
        out.AddControl(u"Button", u"Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 103, 60, 50, 14, IDCANCEL);
    }
    bool OnInitDialog() override
    {
        if (atInit)
            atInit(*this);
        // The hook above has run by now, even when the start is refused.
        return !refuseInit;
    }
    void OnDestroy() override { ++destroyed; }
    bool OnOK() override
    {
        ++oks;
        return true;
    }
    bool OnCancel() override
    {
        // Counted before the answer, so a refused cancel still shows up: EscRefusedThenOk expects
        // one cancel and one OK.
        ++cancels;
        return !refuseCancel;
    }

    // Needs a live window, because the result of FromHandle is used unchecked. Not to be called
    // before the window is created or after it is destroyed.
    CWnd* Item(int id) const { return CWnd::FromHandle(window)->GetDlgItem(id); }
    // Clicks the middle of the control through its widget, so the command arrives the way a user's
    // click would send it.
    void ClickItem(int id) const
    {
        CWnd* button = Item(id);
        CRect r;
        button->GetClientRect(r);
        qm::test::Click(*button, r.CenterPoint());
    }
    // Sends a key press straight to the control's widget, whichever control has the focus. It is
    // handled before this returns.
    void Key(int id, Qt::Key key) const
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(Item(id)->GetWidget(), &press);
    }
    // Runs the action from inside the modal run, once it has started.
    void WhenRunning(std::function<void(TestDialog&)> action)
    {
        // The action is copied into both lambdas because they outlive this call. The message is
        // posted, not sent, so it waits in the queue until the modal loop fetches it. By then the
        // owner is disabled and the action sees a run in progress.
        atInit = [action](TestDialog& self) {
            // Mapped on the window, so each new window needs it again, which atInit takes care of.
            // The dialog is held by reference and must outlive its window.
            CWnd::FromHandle(self.window)->MapMessage(WM_APP + 7, [&self, action](WPARAM, LPARAM) {
                action(self);
                return LRESULT(0);
            });
            PostMessage(self.window, WM_APP + 7, 0, 0);
        };
    }
};

class DialogHandleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(owner.CreateEx(0, "", "Owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 500, 400), nullptr, 0));
    }
    CWnd owner;
};

TEST_F(DialogHandleTest, ModalRunsEndWithTheCodeOfTheirFirstEnd)
{
    enum class Act { Ok, Cancel, EscRefusedThenOk, EnterPressesOk, InitRefused, SecondOk, CloseBox };
    // One way of ending a run, with the code expected both from ShowModal and in endCode, and how
    // often OnOK and OnCancel must have been called.
    struct Case {
        Act act;
        int expected;
        int oks, cancels;
    };
    // Codes are 1 for OK, 2 for Cancel and -1 for a refused start. SecondOk reads {1, 2, 0}: both
    // clicks reach OnOK, but the first has already fixed the code. The close box counts as a
    // cancel.
    const Case cases[] = {{Act::Ok, 1, 1, 0},          {Act::Cancel, 2, 0, 1},        {Act::EscRefusedThenOk, 1, 1, 1},
                          {Act::EnterPressesOk, 1, 1, 0}, {Act::InitRefused, -1, 0, 0}, {Act::SecondOk, 1, 2, 0},
                          {Act::CloseBox, 2, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.act));
        TestDialog dialog;
        bool ownerDisabled = false;
        dialog.refuseInit = c.act == Act::InitRefused;
        dialog.refuseCancel = c.act == Act::EscRefusedThenOk;
        if (!dialog.refuseInit)
            dialog.WhenRunning([&](TestDialog& self) {
                // Has to be read inside the run, since the owner is enabled again by the time
                // ShowModal returns.
                ownerDisabled = !owner.IsWindowEnabled();
                switch (c.act) {
                case Act::Ok: self.ClickItem(IDOK); break;
                case Act::Cancel: self.ClickItem(IDCANCEL); break;
                case Act::EscRefusedThenOk:
                    self.Key(kEditId, Qt::Key_Escape);
                    // An endCode of 0 means the run has not ended. The refused Escape must leave
                    // it so, with the window still there for the OK that follows.
                    EXPECT_EQ(self.endCode, 0);
                    EXPECT_TRUE(IsWindow(self.window));
                    self.ClickItem(IDOK);
                    break;
                case Act::EnterPressesOk: self.Key(kEditId, Qt::Key_Return); break;
                case Act::SecondOk:
                    // Both clicks happen within one message handler. The second looks its button
                    // up again, so the window must survive the first OK until control is back in
                    // the loop.
                    self.ClickItem(IDOK);
                    self.ClickItem(IDOK);
                    break;
                case Act::CloseBox: CWnd::FromHandle(self.window)->GetWidget()->close(); break;
                case Act::InitRefused: break;
                }
            });
        EXPECT_EQ(dialog.ShowModal(owner.GetSafeHwnd()), c.expected);
        EXPECT_EQ(dialog.endCode, c.expected);
        EXPECT_EQ(dialog.oks, c.oks);
        EXPECT_EQ(dialog.cancels, c.cancels);
        // OnDestroy comes exactly once per window, also when the start was refused.
        EXPECT_EQ(dialog.destroyed, 1);
        EXPECT_EQ(dialog.window, nullptr);
        EXPECT_TRUE(owner.IsWindowEnabled());
        // A refused start gets no action, so ownerDisabled was never recorded for it.
        if (!dialog.refuseInit) {
            EXPECT_TRUE(ownerDisabled);
        }
    }
}

TEST_F(DialogHandleTest, AModelessWindowEndedByQueuedMessagesIsNeverShown)
{
    TestDialog dialog;
    // Creates the window hidden. The later ShowModal takes over this window and does not make a
    // second one.
    const HWND window = dialog.CreateModeless(owner.GetSafeHwnd());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(dialog.window, window);
    EXPECT_FALSE(CWnd::FromHandle(window)->IsWindowVisible());
    bool shown = false;
    CWnd::FromHandle(window)->MapMessage(WM_SHOWWINDOW, [&](WPARAM show, LPARAM) {
        // Latches, so a later hide (show = 0) cannot wipe out an earlier show.
        shown = shown || show;
        return LRESULT(0);
    });
    // The command carries the control id in the low word and the notification code in the high
    // word. Both messages are queued before the loop starts, so the dialog ends before there is a
    // reason to show it.
    PostMessage(window, WM_COMMAND, MAKELONG(IDOK, BN_CLICKED), 0);
    PostMessage(window, WM_COMMAND, MAKELONG(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(dialog.ShowModal(owner.GetSafeHwnd()), 1);
    EXPECT_FALSE(shown);
    EXPECT_EQ(dialog.oks, 2);  // the second OK is offered, and changes nothing
    // The modal run destroys the window at its end, even one that CreateModeless made.
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(dialog.window, nullptr);
    EXPECT_TRUE(owner.IsWindowEnabled());
}

TEST_F(DialogHandleTest, QuitInTheModalLoopEndsTheRunWithZeroAndTheOwnerEnabled)
{
    TestDialog dialog;
    const HWND window = dialog.CreateModeless(owner.GetSafeHwnd());
    ASSERT_NE(window, nullptr);
    bool ownerDisabled = false;
    CWnd::FromHandle(window)->MapMessage(WM_SHOWWINDOW, [&](WPARAM show, LPARAM) {
        // Quitting when the window is shown puts WM_QUIT into the loop already running. The owner
        // must be disabled by this time.
        if (show) {
            ownerDisabled = !owner.IsWindowEnabled();
            PostQuitMessage(3);
        }
        return LRESULT(0);
    });
    // The run answers 0, neither the quit code 3 nor a button's code.
    EXPECT_EQ(dialog.ShowModal(owner.GetSafeHwnd()), 0);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_FALSE(IsWindow(window));
    // Shown again, the same object gets a fresh window and a fresh run.
    dialog.WhenRunning([](TestDialog& self) { self.ClickItem(IDCANCEL); });
    // The answer 2 comes from the Cancel click. If the earlier quit still had an effect, this run
    // would end with 0 as well.
    EXPECT_EQ(dialog.ShowModal(owner.GetSafeHwnd()), 2);
}

TEST_F(DialogHandleTest, ChildDialogsLiveInTheirParentAndGoWithIt)
{
    // Declared before the host, so it is destroyed after it. The dialog object has to outlive its
    // window.
    TestDialog page;
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, "", "Host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    const HWND child = page.CreateChild(host.GetSafeHwnd());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(CWnd::FromHandle(child)->GetParent(), &host);
    EXPECT_TRUE(CWnd::FromHandle(child)->GetStyle() & WS_CHILD);
    page.ClickItem(IDOK);
    // A child page has no modal loop to leave, so OK only shows in endCode.
    EXPECT_EQ(page.endCode, 1);
    host.DestroyWindow();
    EXPECT_FALSE(IsWindow(child));
    // Destroying the parent must also reach the page object: its handle is cleared and OnDestroy
    // is called once.
    EXPECT_EQ(page.window, nullptr);
    EXPECT_EQ(page.destroyed, 1);
}

TEST_F(DialogHandleTest, LayoutMeasuresTheWindowsFontInDialogUnits)
{
    // Two sizes, so that a layout with fixed numbers could not pass both.
    for (LONG height : {-12, -20}) {
        LOGFONT description{};
        description.lfHeight = height;
        std::strcpy(description.lfFaceName, "DejaVu Sans");
        CFont font;
        ASSERT_TRUE(font.CreateFontIndirect(&description));
        CWnd window;
        ASSERT_TRUE(window.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
        window.SetFont(&font, FALSE);
        TEXTMETRIC metrics{};
        {
            // The old font is selected back before the device context goes, and the braces release
            // the context before the layout measures the window.
            CClientDC dc(&window);
            CFont* previous = dc.SelectObject(&font);
            dc.GetTextMetrics(&metrics);
            dc.SelectObject(previous);
        }
        Ko::DialogLayout layout;
        layout.Update(window.GetSafeHwnd());
        // A horizontal dialog unit is a quarter of the average character width, a vertical one an
        // eighth of the height. With a width of 7 and a height of 14, for example, the button is
        // 50 * 7 / 4 = 87.5, rounded by MulDiv to 88, by 14 * 14 / 8 = 24.5, rounded to 25.
        EXPECT_EQ(layout.ButtonSize.cx, MulDiv(50, metrics.tmAveCharWidth, 4));
        EXPECT_EQ(layout.ButtonSize.cy, MulDiv(14, metrics.tmHeight, 8));
        // Only the height is given for controls, so cx stays 0.
        EXPECT_EQ(layout.ControlHeight.cx, 0);
        EXPECT_EQ(layout.Margin.cx, MulDiv(7, metrics.tmAveCharWidth, 4));
        EXPECT_EQ(layout.LabelGap.cy, MulDiv(3, metrics.tmHeight, 8));
        EXPECT_EQ(layout.textMetrics.tmHeight, metrics.tmHeight);
    }
}

TEST_F(DialogHandleTest, WithoutAWindowSystemRunsFailWithNotSupported)
{
    QApplication* application = qobject_cast<QApplication*>(QApplication::instance());
    const QVariant saved = application->property(qm::platform::kWindowResolverProperty);
    // An invalid QVariant removes the property, which stands for a process without a window
    // system. It belongs to the whole application, so it is put back before the checks.
    application->setProperty(qm::platform::kWindowResolverProperty, QVariant());
    TestDialog dialog;
    const int modal = dialog.ShowModal(nullptr);
    // Read at once, before CreateModeless can replace it. A refused start also returns -1, so only
    // this code tells the two apart.
    const HRESULT modalError = Ko::Error()->GetCode();
    const HWND modeless = dialog.CreateModeless(nullptr);
    application->setProperty(qm::platform::kWindowResolverProperty, saved);
    EXPECT_EQ(modal, -1);
    EXPECT_EQ(modalError, HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(modeless, nullptr);
}

TEST_F(DialogHandleTest, DrawsATemplateDialogForTheDocumentation)
{
    qm::test::TempFolder temp("ko-dialog-shot");
    const char* docs = std::getenv("QM_UI_DOC_DIR");
    const std::string path = (docs && *docs ? std::string(docs) : temp.path().string()) + "/kolib-template-dialog.png";
    TestDialog dialog;
    const HWND window = dialog.CreateModeless(owner.GetSafeHwnd());
    ASSERT_NE(window, nullptr);
    CWnd::FromHandle(dialog.Item(kEditId)->GetSafeHwnd())->SetWindowText("Doe^Jane");
    // CreateModeless leaves the window hidden, and no modal run shows it here.
    CWnd::FromHandle(window)->ShowWindow(SW_SHOW);
    ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(CWnd::FromHandle(window), path));
    const QImage image(QString::fromStdString(path));
    EXPECT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 100);
    // Without a modal run nothing else ends this window, so the test destroys it while the dialog
    // object still exists.
    DestroyWindow(window);
}

}  // namespace dialog_handle_test
