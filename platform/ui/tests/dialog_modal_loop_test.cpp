// A modeless dialog run modally: every way out of the run ends it with the
// right result, and the dialog object is never touched after it went.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "ui_test_support.h"

namespace dialog_modal_loop_test {

class ModelessDialog : public CDialog {
public:
    CButton ok, cancel;
    // Set only for a dialog made with new; one on the stack must leave it false, or it would be
    // deleted twice.
    bool deleteOnDestroy = false;
    ModelessDialog() : CDialog(300) { SetTemplateCaption("Modeless"); }

protected:
    void CreateControls() override
    {
        // Both buttons get the same provisional rectangle; the layout row then gives them their
        // places.
        const CRect r(0, 0, 80, 24);
        ok.Create("OK", WS_CHILD | WS_VISIBLE, r, this, IDOK);
        cancel.Create("Cancel", WS_CHILD | WS_VISIBLE, r, this, IDCANCEL);
        CDialogLayout layout(this);
        layout.AddButtonRow(0, {&ok, &cancel});
    }
    void PostNcDestroy() override
    {
        // The object is gone after this line, so no member may be touched afterwards.
        if (deleteOnDestroy)
            delete this;
    }
};

// Sends a press and a release straight to the widget. The release reports no button as held, as a
// real one would.
void ClickCentre(CWnd& control)
{
    QWidget* widget = control.GetWidget();
    const QPointF centre(widget->width() / 2.0, widget->height() / 2.0);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, centre, widget->mapToGlobal(centre), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
}

class DialogModalLoopTest : public ::testing::Test {
protected:
    void SetUp() override { qm::platform::ui::EnsureApplication(); }
    // Runs the action once the loop is running.
    static void Soon(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }
};

// One way to end a run, the result it must give, and whether the window still exists afterwards.
struct WayOut {
    const char* name;
    std::function<void(ModelessDialog&)> end;
    int expected;
    bool windowStays;
};

TEST_F(DialogModalLoopTest, EachWayOutEndsTheRunWithItsResult)
{
    // The buttons and the close box give the matching command ids, while destroying the window
    // gives -1 because no result was set.
    const WayOut ways[] = {
        {"EndModalLoop", [](ModelessDialog& d) { d.EndModalLoop(77); }, 77, true},
        {"EndDialog", [](ModelessDialog& d) { d.EndDialog(12); }, 12, true},
        {"OK button", [](ModelessDialog& d) { ClickCentre(d.ok); }, IDOK, true},
        {"Cancel button", [](ModelessDialog& d) { ClickCentre(d.cancel); }, IDCANCEL, true},
        {"close box", [](ModelessDialog& d) { d.SendMessage(WM_CLOSE); }, IDCANCEL, true},
        {"destroyed", [](ModelessDialog& d) { d.DestroyWindow(); }, -1, false},
    };
    for (const WayOut& way : ways) {
        SCOPED_TRACE(way.name);
        ModelessDialog dialog;
        ASSERT_TRUE(dialog.Create(300));
        // ContinueModal is checked before, during and after the run: it must be true only while
        // the loop is going on.
        EXPECT_FALSE(dialog.ContinueModal());
        bool sawRun = false;
        // The references to local variables hold, because the action runs inside RunModalLoop,
        // before this iteration ends.
        Soon([&] {
            sawRun = dialog.ContinueModal();
            way.end(dialog);
        });
        EXPECT_EQ(dialog.RunModalLoop(), way.expected);
        EXPECT_TRUE(sawRun);
        EXPECT_FALSE(dialog.ContinueModal());
        EXPECT_EQ(dialog.GetSafeHwnd() != nullptr, way.windowStays);
    }
}

TEST_F(DialogModalLoopTest, EndModalLoopKeepsTheWindowShownButEndDialogHidesIt)
{
    ModelessDialog dialog;
    ASSERT_TRUE(dialog.Create(300));
    Soon([&] { dialog.EndModalLoop(5); });
    EXPECT_EQ(dialog.RunModalLoop(), 5);
    EXPECT_TRUE(dialog.IsWindowVisible());
    // A second run on the same window, which also shows that a finished run can be followed by
    // another.
    Soon([&] { dialog.EndDialog(6); });
    EXPECT_EQ(dialog.RunModalLoop(), 6);
    EXPECT_FALSE(dialog.IsWindowVisible());
}

TEST_F(DialogModalLoopTest, ShowOnIdleShowsAHiddenDialog)
{
    ModelessDialog dialog;
    ASSERT_TRUE(dialog.Create(300));
    // Hidden on purpose, so that being visible during the run can only be the work of
    // MLF_SHOWONIDLE.
    dialog.ShowWindow(SW_HIDE);
    bool visibleInRun = false;
    Soon([&] {
        visibleInRun = dialog.IsWindowVisible() != FALSE;
        dialog.EndModalLoop(1);
    });
    EXPECT_EQ(dialog.RunModalLoop(MLF_SHOWONIDLE), 1);
    EXPECT_TRUE(visibleInRun);
}

TEST_F(DialogModalLoopTest, ADialogDeletedByItsDestructionDuringTheRunIsNotTouchedAgain)
{
    // Not deleted here: its destruction during the run does that through PostNcDestroy.
    auto* dialog = new ModelessDialog;
    dialog->deleteOnDestroy = true;
    ASSERT_TRUE(dialog->Create(300));
    dialog->MapMessage(WM_APP + 3, [dialog](WPARAM, LPARAM) {
        dialog->DestroyWindow();  // deletes the object
        return LRESULT(0);
    });
    // Copied out beforehand, because after the run the dialog pointer must no longer be used.
    const HWND handle = dialog->GetSafeHwnd();
    Soon([handle] { PostMessage(handle, WM_APP + 3, 0, 0); });
    // The loop has to return -1 without reading a member of the object, which was deleted while
    // the loop was still on the stack.
    EXPECT_EQ(dialog->RunModalLoop(), -1);
    EXPECT_FALSE(IsWindow(handle));
}

TEST_F(DialogModalLoopTest, ASecondRunWhileOneIsGoingOnIsRefused)
{
    ModelessDialog dialog;
    ASSERT_TRUE(dialog.Create(300));
    int inner = 0;
    Soon([&] {
        // The nested call must return at once with -1 and leave the outer run going, so that the
        // next line can still end that one with 3.
        inner = dialog.RunModalLoop();
        dialog.EndModalLoop(3);
    });
    EXPECT_EQ(dialog.RunModalLoop(), 3);
    EXPECT_EQ(inner, -1);
    ModelessDialog never;
    EXPECT_EQ(never.RunModalLoop(), -1);  // no window yet
}

}  // namespace dialog_modal_loop_test
