// Windows that destroy (and delete) themselves from inside their own
// handlers, as MFC code does: popups closing on a click or Esc, modeless
// dialogs ending in OnCancel, children going on a notification.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/wnd.h"
#include "ui_test_support.h"

namespace wnd_destroy_test {

// Each test builds a window that ends inside one of its own handlers, fires the trigger, and then
// checks what is left. The windows write into a Record on the test's stack, because by then the
// C++ object may be deleted. Handles and QPointers are fetched before the trigger for the same
// reason. The checks run in two stages: handles, event order and destructor counts directly after
// the trigger, then RunEventLoop(), after which the Qt widgets must be gone too. Handlers that
// destroy their window copy what they still need into locals before calling DestroyWindow().
constexpr UINT kCloseMessage = WM_APP + 7;
constexpr UINT kButtonId = 1201;
constexpr UINT_PTR kTimerId = 5;

// Runs what the event loop has pending, widgets waiting for deletion included.
void RunEventLoop()
{
    // processEvents() alone does not deliver deferred deletions when no event loop is running, so
    // they are sent explicitly afterwards. Without the second call, the QPointer checks could
    // still see a widget that is merely waiting to be deleted.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Both events go through sendEvent(), so the handlers have finished when this returns. The widget
// must survive the press, because it is used again to map and receive the release; the windows
// here end on the release.
void Click(QWidget* widget, QPoint at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    // The buttons argument is the state after the event, so a release of the sole pressed button
    // carries NoButton, while the press carries LeftButton.
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

void PressEscape(QWidget* widget)
{
    // The text holds character 0x1B, which equals VK_ESCAPE, the value OnChar() compares with. A
    // key event without text would have no character to pass on.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(0x1B)));
    QCoreApplication::sendEvent(widget, &key);
}

// What a window saw of its own end; kept outside the window, which may be gone.
struct Record {
    // The order of entries matters: tests compare the whole vector, so it shows which steps ran
    // inside DestroyWindow() and which came after it.
    std::vector<std::string> events;
    int destructors = 0;
    // The three flags start at the opposite of what the test expects, so a trigger that never
    // reaches Close() fails the checks instead of passing by default.
    bool isWindowAfterDestroy = true;
    bool postAfterDestroy = true;
    bool hiddenAtOnce = false;
};

enum class Trigger { LButtonUp, EscapeChar, ChildButtonClick, Timer, PostedMessage };

// The results become part of the parameterised test names, so they must be unique and hold just
// letters, digits or underscores. A new Trigger needs its own case here, or its tests get the
// empty fallback as their name.
const char* NameOf(Trigger trigger)
{
    switch (trigger) {
    case Trigger::LButtonUp: return "LButtonUp";
    case Trigger::EscapeChar: return "EscapeChar";
    case Trigger::ChildButtonClick: return "ChildButtonClick";
    case Trigger::Timer: return "Timer";
    case Trigger::PostedMessage: return "PostedMessage";
    }
    return "";
}

// A popup that destroys itself on its trigger, and deletes itself in
// PostNcDestroy when told to.
class SelfDestroyingWnd : public CWnd {
public:
    // The record is held by reference and must outlive the window, whose destructor still writes
    // to it.
    SelfDestroyingWnd(Record& record, Trigger trigger, bool deleteSelf)
        : m_record(record), m_trigger(trigger), m_deleteSelf(deleteSelf)
    {
        MapMessage(kCloseMessage, [this](WPARAM, LPARAM) {
            // The message is mapped for every trigger but closes the window for one of them. After
            // Close() the lambda returns a constant and touches nothing it captured, since `this`
            // may be deleted.
            if (m_trigger == Trigger::PostedMessage)
                Close();
            return LRESULT(0);
        });
    }
    ~SelfDestroyingWnd() override { ++m_record.destructors; }

    // As a member, the button object is destroyed together with the window object, so with
    // deleteSelf it ends while its own click is still being handled.
    CButton button;

protected:
    int OnCreate(LPCREATESTRUCT) override
    {
        // Returning -1 makes the window's creation fail, so a missing button shows up at the
        // test's CreateEx() assertion rather than later at the click.
        return button.Create("Close", WS_CHILD | WS_VISIBLE, CRect(10, 10, 90, 40), this, kButtonId) ? 0 : -1;
    }
    void OnLButtonUp(UINT, CPoint) override
    {
        if (m_trigger == Trigger::LButtonUp)
            Close();
    }
    void OnChar(UINT ch, UINT, UINT) override
    {
        if (m_trigger == Trigger::EscapeChar && ch == VK_ESCAPE)
            Close();
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // The low word of wParam is the control's id and the high word its notification code. Both
        // are compared, so other notifications from the button go to the base class.
        if (m_trigger == Trigger::ChildButtonClick && LOWORD(wParam) == kButtonId && HIWORD(wParam) == BN_CLICKED) {
            Close();
            // TRUE marks the command as handled. The base class must not be called after Close(),
            // because that would use an object that may be gone.
            return TRUE;
        }
        return CWnd::OnCommand(wParam, lParam);
    }
    void OnTimer(UINT_PTR id) override
    {
        if (m_trigger == Trigger::Timer && id == kTimerId)
            Close();
    }
    void OnDestroy() override { m_record.events.push_back("destroy"); }
    void PostNcDestroy() override
    {
        // The event is logged before `delete this`, because m_record cannot be reached through the
        // object afterwards. The delete has to be the last statement.
        m_record.events.push_back("ncdestroy");
        if (m_deleteSelf)
            delete this;
    }

private:
    // After DestroyWindow only locals are used: this window may be deleted.
    void Close()
    {
        // This binds to the test's Record itself, not to the member, so it stays usable after the
        // window object is deleted.
        Record& record = m_record;
        const HWND self = m_hWnd;
        // A QPointer turns null when its widget is deleted, so the visibility check below works
        // whether the widget is already gone or just hidden and waiting for deletion.
        const QPointer<QWidget> widget = GetWidget();
        DestroyWindow();
        record.isWindowAfterDestroy = IsWindow(self) != FALSE;
        // The global function is named explicitly, since plain PostMessage would pick the CWnd
        // member and use `this`. Posting to a destroyed handle must report failure.
        record.postAfterDestroy = ::PostMessage(self, kCloseMessage, 0, 0) != FALSE;
        record.hiddenAtOnce = !widget || !widget->isVisible();
        // Written last, so that "destroy" and "ncdestroy" standing before it prove both ran inside
        // DestroyWindow(), not later from the event loop.
        record.events.push_back("handler returns");
    }

    Record& m_record;
    Trigger m_trigger;
    bool m_deleteSelf;
};

class WndDestroyTest : public ::testing::TestWithParam<std::tuple<Trigger, bool>> {
protected:
    void SetUp() override { qm::platform::ui::EnsureApplication(); }
};

TEST_P(WndDestroyTest, AWindowDestroysItselfFromItsOwnHandler)
{
    const auto [trigger, deleteSelf] = GetParam();
    Record record;
    // A raw pointer is used because ownership depends on the parameter: with deleteSelf the window
    // frees itself, otherwise the test deletes it at the end.
    auto* window = new SelfDestroyingWnd(record, trigger, deleteSelf);
    ASSERT_TRUE(window->CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    // Everything needed after the trigger is fetched now; reading it from the window later would
    // touch a deleted object in half of the cases.
    const HWND handle = window->GetSafeHwnd();
    const HWND buttonHandle = window->button.GetSafeHwnd();
    const QPointer<QWidget> widget = window->GetWidget();
    const QPointer<QWidget> buttonWidget = window->button.GetWidget();

    switch (trigger) {
    case Trigger::LButtonUp:
        // The point lies outside the button, which covers x 10 to 90 and y 10 to 40, so the window
        // itself gets the release.
        Click(widget, QPoint(150, 60));
        break;
    case Trigger::EscapeChar:
        PressEscape(widget);
        break;
    case Trigger::ChildButtonClick:
        // The position is in the button's own coordinates. The button is 80 by 30, so (20, 10) is
        // inside it.
        Click(buttonWidget, QPoint(20, 10));
        break;
    case Trigger::Timer:
        ASSERT_EQ(window->SetTimer(kTimerId, 0), kTimerId);
        // Timers and posted messages arrive through the event loop, so the test has to pump until
        // the window has ended. The condition asks about the saved handle and leaves the window
        // object alone.
        ASSERT_TRUE(RunUntil([&] { return !IsWindow(handle); }));
        break;
    case Trigger::PostedMessage:
        ASSERT_TRUE(window->PostMessage(kCloseMessage));
        ASSERT_TRUE(RunUntil([&] { return !IsWindow(handle); }));
        break;
    }

    EXPECT_EQ(record.events, (std::vector<std::string>{"destroy", "ncdestroy", "handler returns"}));
    EXPECT_FALSE(record.isWindowAfterDestroy);
    EXPECT_FALSE(record.postAfterDestroy);
    EXPECT_TRUE(record.hiddenAtOnce);
    EXPECT_FALSE(IsWindow(buttonHandle));
    // The handle must no longer lead to any object, and a message sent to it must yield 0 without
    // reaching a handler; the event count further down confirms the latter.
    EXPECT_EQ(CWnd::FromHandle(handle), nullptr);
    EXPECT_EQ(SendMessage(handle, kCloseMessage, 0, 0), 0);
    // The C++ object is already gone here when it deletes itself, before the event loop runs. The
    // Qt widgets are checked after RunEventLoop(), as their deletion may be deferred.
    EXPECT_EQ(record.destructors, deleteSelf ? 1 : 0);

    RunEventLoop();
    EXPECT_TRUE(widget.isNull());
    EXPECT_TRUE(buttonWidget.isNull());
    EXPECT_EQ(record.events.size(), 3u) << "nothing more reaches the window";
    // An object that stays must be an empty shell: no handle, no widget, and a second
    // DestroyWindow() that reports failure. The guard is essential, as with deleteSelf the pointer
    // dangles.
    if (!deleteSelf) {
        EXPECT_EQ(window->GetSafeHwnd(), nullptr);
        EXPECT_EQ(window->GetWidget(), nullptr);
        EXPECT_FALSE(window->DestroyWindow());
        delete window;
    }
    // Exactly one destructor run in both modes rules out a leak as well as a double delete.
    EXPECT_EQ(record.destructors, 1);
}

// Five triggers times two ownership modes give ten tests, with names such as TimerAndDeletes and
// TimerAndStays.
INSTANTIATE_TEST_SUITE_P(Triggers, WndDestroyTest,
                         ::testing::Combine(::testing::Values(Trigger::LButtonUp, Trigger::EscapeChar,
                                                              Trigger::ChildButtonClick, Trigger::Timer,
                                                              Trigger::PostedMessage),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(NameOf(std::get<0>(info.param))) +
                                    (std::get<1>(info.param) ? "AndDeletes" : "AndStays");
                         });

// A parent that owns its child as a member and deletes itself: the child's
// handler destroys the parent, so the child object ends inside that handler.
class OwningParent : public CWnd {
public:
    class Child : public CWnd {
    public:
        // The parent is still being constructed here, and its m_record is not yet bound because it
        // is declared after the child. The constructor may therefore store the reference but not
        // read through it.
        explicit Child(OwningParent& parent) : m_parent(parent) {}
        ~Child() override { m_parent.m_record.events.push_back("~child"); }

    protected:
        void OnLButtonUp(UINT, CPoint) override
        {
            // Taken before the call, because DestroyWindow() on the parent deletes the parent and,
            // with it, this child. Afterwards neither `this` nor m_parent may be used.
            Record& record = m_parent.m_record;
            GetParent()->DestroyWindow();
            record.events.push_back("child handler returns");
        }
        void OnDestroy() override { m_parent.m_record.events.push_back("destroy child"); }

    private:
        OwningParent& m_parent;
    };

    explicit OwningParent(Record& record) : child(*this), m_record(record) {}
    ~OwningParent() override { ++m_record.destructors; }

    Child child;

protected:
    void OnDestroy() override { m_record.events.push_back("destroy parent"); }
    // Deleting the parent also runs the destructor of its child member, which logs "~child" while
    // the child's OnLButtonUp() is still on the stack.
    void PostNcDestroy() override { delete this; }

private:
    Record& m_record;
};

TEST(WndDestroyFromChild, AChildHandlerDestroysItsSelfDeletingParent)
{
    qm::platform::ui::EnsureApplication();
    Record record;
    auto* parent = new OwningParent(record);
    ASSERT_TRUE(parent->CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    ASSERT_TRUE(parent->child.CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 60), parent, 7));
    const HWND parentHandle = parent->GetSafeHwnd();
    const HWND childHandle = parent->child.GetSafeHwnd();
    const QPointer<QWidget> parentWidget = parent->GetWidget();
    const QPointer<QWidget> childWidget = parent->child.GetWidget();

    Click(childWidget, QPoint(5, 5));

    // The parent hears of its destruction before the child does. Both objects are then deleted
    // within DestroyWindow(), and the child's handler still gets to finish after its own object
    // has ended.
    EXPECT_EQ(record.events,
              (std::vector<std::string>{"destroy parent", "destroy child", "~child", "child handler returns"}));
    // This counts the parent's destructor; the child's is seen as the "~child" event above.
    EXPECT_EQ(record.destructors, 1);
    EXPECT_FALSE(IsWindow(parentHandle));
    EXPECT_FALSE(IsWindow(childHandle));
    RunEventLoop();
    EXPECT_TRUE(parentWidget.isNull());
    EXPECT_TRUE(childWidget.isNull());
}

// A window whose own scroll bar reports a thumb release as two messages; the
// first one's handler ends and deletes the window.
class ScrollClosingWnd : public CWnd {
public:
    explicit ScrollClosingWnd(Record& record) : m_record(record) {}
    ~ScrollClosingWnd() override { ++m_record.destructors; }

protected:
    void OnVScroll(UINT code, UINT, CScrollBar*) override
    {
        // The reference and the log entry come before DestroyWindow(), which deletes this object.
        // Nothing follows that call in the handler.
        Record& record = m_record;
        record.events.push_back("scroll " + std::to_string(code));
        if (code == SB_THUMBPOSITION)
            DestroyWindow();
    }
    void PostNcDestroy() override { delete this; }

private:
    Record& m_record;
};

TEST(WndDestroyFromChild, TheWindowsOwnScrollBarStopsReportingOnceTheWindowIsGone)
{
    qm::platform::ui::EnsureApplication();
    Record record;
    auto* window = new ScrollClosingWnd(record);
    ASSERT_TRUE(window->CreateEx(0, "", "", WS_POPUP | WS_VSCROLL, CRect(0, 0, 100, 100), nullptr, 0));
    // The scroll bar is found as a Qt child of the window's widget; WS_VSCROLL asked for it at
    // creation. The QPointer later shows whether it went with the window.
    const QPointer<QScrollBar> bar = window->GetWidget()->findChild<QScrollBar*>();
    ASSERT_FALSE(bar.isNull());
    bar->setSliderDown(true);
    bar->setSliderDown(false);  // released: SB_THUMBPOSITION, then SB_ENDSCROLL
    // A single entry means that pressing the thumb reports nothing, and that the SB_ENDSCROLL due
    // after the release is not delivered to the deleted window.
    EXPECT_EQ(record.events, std::vector<std::string>{"scroll " + std::to_string(SB_THUMBPOSITION)});
    EXPECT_EQ(record.destructors, 1);
    RunEventLoop();
    EXPECT_TRUE(bar.isNull());
}

// Messages sent to the children one after another: the first one's handler
// destroys its sibling and the parent, so nothing more is sent.
TEST(WndDestroyFromChild, SendingToDescendantsStopsAtWindowsDestroyedMeanwhile)
{
    qm::platform::ui::EnsureApplication();
    constexpr UINT kPing = WM_APP + 9;
    // Held by unique_ptr so that the first child's handler can delete the parent object. The
    // children are locals declared later; they outlive their windows and can be inspected at the
    // end.
    auto parent = std::make_unique<CWnd>();
    CWnd first, second;
    ASSERT_TRUE(parent->CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    ASSERT_TRUE(first.CreateEx(0, "", "", WS_CHILD, CRect(0, 0, 10, 10), parent.get(), 1));
    ASSERT_TRUE(second.CreateEx(0, "", "", WS_CHILD, CRect(0, 0, 10, 10), parent.get(), 2));
    int secondPings = 0;
    first.MapMessage(kPing, [&](WPARAM, LPARAM) {
        // The sibling goes first and the parent second, so the sending loop meets both a dead next
        // target and a deleted sender.
        second.DestroyWindow();
        parent.reset();
        return LRESULT(0);
    });
    second.MapMessage(kPing, [&](WPARAM, LPARAM) { return LRESULT(++secondPings); });

    // The parent is deleted inside this call, so the member function returns after its own object
    // is gone. It must not touch its members once a handler has run.
    parent->SendMessageToDescendants(kPing);
    EXPECT_EQ(parent, nullptr);
    EXPECT_EQ(secondPings, 0);
    // The first child never destroyed itself; its handle is gone because its window ended with the
    // parent's.
    EXPECT_EQ(first.GetSafeHwnd(), nullptr);
    RunEventLoop();
}

// A modeless dialog that deletes itself when Esc cancels it.
class ModelessDialog : public CDialog {
public:
    explicit ModelessDialog(Record& record) : CDialog(300), m_record(record) {}
    ~ModelessDialog() override { ++m_record.destructors; }
    CButton ok;

protected:
    void CreateControls() override
    {
        // Created with the id IDOK, so a click on it arrives as OnOK(). The button is a member and
        // ends with the dialog.
        ok.Create("OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, CRect(0, 0, 80, 24), this, IDOK);
        CDialogLayout(this).AddButtonRow(0, {&ok});
    }
    void OnCancel() override
    {
        Record& record = m_record;
        // The base class is not called: CDialog's OnCancel() would run EndDialog(), which hides a
        // modeless dialog but does not destroy it.
        DestroyWindow();
        record.events.push_back("cancelled");
    }
    void OnOK() override
    {
        Record& record = m_record;
        // If UpdateData() refuses the input, the dialog stays open. "ok" is logged either way, so
        // the test also needs the destructor count and the handle to tell that the dialog ended.
        if (UpdateData(TRUE))
            DestroyWindow();
        record.events.push_back("ok");
    }
    void PostNcDestroy() override { delete this; }

private:
    Record& m_record;
};

TEST(WndDestroyDialog, AModelessDialogEndsAndDeletesItselfOnEscapeAndOnItsOkButton)
{
    qm::platform::ui::EnsureApplication();
    // Both ways out run with a fresh Record and dialog, so the counts of one pass cannot hide a
    // failure in the other.
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Esc" : "OK button");
        Record record;
        auto* dialog = new ModelessDialog(record);
        ASSERT_TRUE(dialog->Create(300));
        const HWND handle = dialog->GetSafeHwnd();
        const QPointer<QWidget> widget = dialog->GetWidget();
        const QPointer<QWidget> okWidget = dialog->ok.GetWidget();
        if (escape)
            PressEscape(widget);
        else
            Click(okWidget, QPoint(5, 5));
        EXPECT_EQ(record.events, std::vector<std::string>{escape ? "cancelled" : "ok"});
        EXPECT_EQ(record.destructors, 1);
        EXPECT_FALSE(IsWindow(handle));
        RunEventLoop();
        EXPECT_TRUE(widget.isNull());
        EXPECT_TRUE(okWidget.isNull());
    }
}

// A modal dialog destroyed by one of its handlers while DoModal runs: the
// modal run ends, with EndDialog's result if there was one.
class DestroyedModalDialog : public CDialog {
public:
    // An endWith of 0 means that EndDialog() is not called at all, so 0 cannot be tested as a
    // result.
    DestroyedModalDialog(Record& record, int endWith, bool deleteSelf)
        : CDialog(301), m_record(record), m_endWith(endWith), m_deleteSelf(deleteSelf)
    {
    }
    ~DestroyedModalDialog() override { ++m_record.destructors; }

protected:
    BOOL OnInitDialog() override
    {
        MapMessage(kCloseMessage, [this](WPARAM, LPARAM) {
            // EndDialog() has to come first, while the dialog still exists; the result it sets
            // must survive the DestroyWindow() that follows.
            if (m_endWith)
                EndDialog(m_endWith);
            DestroyWindow();
            return LRESULT(0);
        });
        // Posted rather than sent, so the dialog finishes its initialisation and is destroyed
        // later, when the modal loop picks the message up.
        PostMessage(kCloseMessage);
        return CDialog::OnInitDialog();
    }
    void PostNcDestroy() override
    {
        if (m_deleteSelf)
            delete this;
    }

private:
    Record& m_record;
    int m_endWith;
    bool m_deleteSelf;
};

TEST(WndDestroyDialog, DestroyingAModalDialogEndsItsModalRun)
{
    qm::platform::ui::EnsureApplication();
    struct Case {
        int endWith;
        bool deleteSelf;
        INT_PTR result;
    };
    // Without EndDialog() the run yields -1; with EndDialog(IDOK) it yields IDOK. Neither result
    // may depend on whether the dialog object deletes itself.
    for (const Case& c : {Case{0, false, -1}, Case{IDOK, false, IDOK}, Case{0, true, -1}, Case{IDOK, true, IDOK}}) {
        SCOPED_TRACE(std::to_string(c.endWith) + (c.deleteSelf ? " deletes" : " stays"));
        Record record;
        auto* dialog = new DestroyedModalDialog(record, c.endWith, c.deleteSelf);
        // With deleteSelf the object is deleted while its own DoModal() is still running, so the
        // result has to come from something other than the dialog's members.
        EXPECT_EQ(dialog->DoModal(), c.result);
        EXPECT_EQ(record.destructors, c.deleteSelf ? 1 : 0);
        if (!c.deleteSelf) {
            EXPECT_EQ(dialog->GetSafeHwnd(), nullptr);
            delete dialog;
        }
        EXPECT_EQ(record.destructors, 1);
        RunEventLoop();
    }
}

}  // namespace wnd_destroy_test
