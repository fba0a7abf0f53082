// Enter, Esc and Tab typed in a dialog: a control that takes every key its
// PreTranslateMessage is offered keeps them only when it asks for them
// (WM_GETDLGCODE); otherwise Esc still cancels, Enter still presses the
// default button and Tab still moves the focus, as the dialog manager does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/async_key_state.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "testsupport/counting_dialog.h"
#include "ui_test_support.h"

namespace dialog_key_routing_test {

constexpr int IDC_CONTAINER = 500;
constexpr int IDC_TAKER = 501;
constexpr int IDC_NEXT = 502;

// Takes every key message offered to its PreTranslateMessage, its own and
// its children's, noting the key downs; answers WM_GETDLGCODE with `wants`.
class KeyTaker : public CWnd {
public:
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message != WM_KEYDOWN && msg->message != WM_KEYUP && msg->message != WM_CHAR)
            return CWnd::PreTranslateMessage(msg);
        if (msg->message == WM_KEYDOWN)
            taken.push_back(static_cast<UINT>(msg->wParam));
        return TRUE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_GETDLGCODE)
            return wants;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    LRESULT wants = 0;
    std::vector<UINT> taken;
};

// The taker (inside a container that takes every key as well), an edit
// after it, OK (the default button) and Cancel.
class KeysDialog : public qm::test::CountingDialog {
public:
    KeysDialog()
    {
        SetTemplateCaption("Keys");
        SetTemplateStyle(WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU);
    }
    KeyTaker container, taker;
    CEdit next;
    CButton ok, cancel;

protected:
    void CreateControls() override
    {
        MoveWindow(0, 0, 240, 160);
        container.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(5, 5, 120, 60), this, IDC_CONTAINER);
        taker.Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(5, 5, 100, 45), &container, IDC_TAKER);
        next.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(5, 70, 120, 90), this, IDC_NEXT);
        ok.Create("OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(5, 100, 60, 125), this, IDOK);
        cancel.Create("Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(65, 100, 120, 125), this, IDCANCEL);
    }
};

enum class Outcome { Cancelled, DefaultPressed, FocusMoved, KeptByTheControl };

const char* NameOf(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Cancelled: return "cancelled";
    case Outcome::DefaultPressed: return "default button pressed";
    case Outcome::FocusMoved: return "focus moved";
    default: return "kept by the control";
    }
}

// What one key click on the focused taker came to.
Outcome Observed(const KeysDialog& dialog)
{
    if (dialog.cancelCalls == 1 && dialog.okCalls == 0 && !dialog.IsWindowVisible())
        return Outcome::Cancelled;
    if (dialog.okCalls == 1 && dialog.cancelCalls == 0 && !dialog.IsWindowVisible())
        return Outcome::DefaultPressed;
    if (dialog.okCalls + dialog.cancelCalls == 0 && dialog.IsWindowVisible() && CWnd::GetFocus() == &dialog.next)
        return Outcome::FocusMoved;
    return Outcome::KeptByTheControl;
}

class DialogKeyRoutingTest : public ::testing::Test {
protected:
    void SetUp() override { qm::platform::ui::EnsureApplication(); }
};

TEST_F(DialogKeyRoutingTest, DialogKeysPassAControlThatTakesEveryKeyUnlessItAsksForThem)
{
    const struct {
        LRESULT wants;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Outcome expected;
    } cases[] = {
        {0, Qt::Key_Escape, Qt::NoModifier, Outcome::Cancelled},
        {0, Qt::Key_Return, Qt::NoModifier, Outcome::DefaultPressed},
        {0, Qt::Key_Enter, Qt::KeypadModifier, Outcome::DefaultPressed},
        {0, Qt::Key_Tab, Qt::NoModifier, Outcome::FocusMoved},
        // Ctrl+Tab is a property sheet's key, no dialog key: offered as any other.
        {0, Qt::Key_Tab, Qt::ControlModifier, Outcome::KeptByTheControl},
        {0, Qt::Key_A, Qt::NoModifier, Outcome::KeptByTheControl},
        {DLGC_WANTALLKEYS, Qt::Key_Escape, Qt::NoModifier, Outcome::KeptByTheControl},
        {DLGC_WANTALLKEYS, Qt::Key_Return, Qt::NoModifier, Outcome::KeptByTheControl},
        {DLGC_WANTALLKEYS, Qt::Key_Tab, Qt::NoModifier, Outcome::KeptByTheControl},
        {DLGC_WANTTAB, Qt::Key_Tab, Qt::NoModifier, Outcome::KeptByTheControl},
        {DLGC_WANTTAB, Qt::Key_Escape, Qt::NoModifier, Outcome::Cancelled},
        {DLGC_WANTTAB, Qt::Key_Return, Qt::NoModifier, Outcome::DefaultPressed},
        // Arrows and characters ask for nothing the dialog would take.
        {DLGC_WANTARROWS | DLGC_WANTCHARS, Qt::Key_Escape, Qt::NoModifier, Outcome::Cancelled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "wants " << c.wants << ", key " << std::hex << c.key << " modifiers "
                                        << c.modifiers.toInt());
        KeysDialog dialog;
        dialog.taker.wants = c.wants;
        ASSERT_NO_FATAL_FAILURE(qm::test::OpenWithFocusOn(dialog, dialog.taker));
        QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
        const Outcome outcome = Observed(dialog);
        EXPECT_EQ(outcome, c.expected) << NameOf(outcome) << " instead of " << NameOf(c.expected);
        // The control's PreTranslateMessage saw the key (after any modifier
        // key) exactly when it kept it, and the container never did.
        const bool kept = c.expected == Outcome::KeptByTheControl;
        const UINT key = qm::platform::ui::VirtualKeyOfQtKey(c.key);
        EXPECT_EQ(std::count(dialog.taker.taken.begin(), dialog.taker.taken.end(), key), kept ? 1 : 0);
        EXPECT_EQ(std::count(dialog.container.taken.begin(), dialog.container.taken.end(), key), 0);
        if (kept) {
            EXPECT_EQ(CWnd::GetFocus(), &dialog.taker);
        }
        dialog.DestroyWindow();
    }
}

TEST_F(DialogKeyRoutingTest, EscapeAndEnterStillReachAControlThatAsksForThemBeforeTheDialog)
{
    // A control that asks for every key while it is, say, editing in place,
    // and for none after: the same keys go to it, then to the dialog.
    KeysDialog dialog;
    dialog.taker.wants = DLGC_WANTALLKEYS;
    ASSERT_NO_FATAL_FAILURE(qm::test::OpenWithFocusOn(dialog, dialog.taker));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(dialog.taker.taken, (std::vector<UINT>{VK_ESCAPE, VK_RETURN}));
    EXPECT_EQ(dialog.okCalls + dialog.cancelCalls, 0);
    EXPECT_TRUE(dialog.IsWindowVisible());
    dialog.taker.wants = 0;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(dialog.cancelCalls, 1);
    EXPECT_FALSE(dialog.IsWindowVisible());
    EXPECT_EQ(dialog.taker.taken.size(), 2u);
    dialog.DestroyWindow();
}

}  // namespace dialog_key_routing_test
