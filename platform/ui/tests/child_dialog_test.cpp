// A dialog hosted as a child of another dialog: Tab walks into its controls
// through a WS_EX_CONTROLPARENT host, Enter and Esc typed in it close
// nothing, and the dialog frame metrics a host sizes itself with.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <memory>

#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/system_metrics.h"
#include "testsupport/counting_dialog.h"
#include "ui_test_support.h"

namespace child_dialog_test {

constexpr int IDC_INNER_FIRST = 300;
constexpr int IDC_INNER_SECOND = 301;
constexpr int IDC_HOST_EDIT = 400;

// The hosted dialog: two edits; counts what reaches its OK and Cancel.
class InnerDialog : public CDialog {
public:
    explicit InnerDialog(DWORD style) { SetTemplateStyle(style); }
    CEdit first, second;
    int okCalls = 0;
    int cancelCalls = 0;
    void OnOK() override { ++okCalls; }
    void OnCancel() override { ++cancelCalls; }

protected:
    void CreateControls() override
    {
        first.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(5, 5, 100, 25), this, IDC_INNER_FIRST);
        second.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(5, 30, 100, 50), this, IDC_INNER_SECOND);
    }
};

// The host: an edit, the hosted dialog, then OK and Cancel.
class HostDialog : public CDialog {
public:
    explicit HostDialog(DWORD innerStyle) : inner(innerStyle)
    {
        SetTemplateCaption("Host");
        SetTemplateStyle(WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU);
    }
    CEdit edit;
    InnerDialog inner;
    CButton ok, cancel;

protected:
    void CreateControls() override
    {
        MoveWindow(0, 0, 200, 160);
        edit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(5, 5, 100, 25), this, IDC_HOST_EDIT);
        ASSERT_TRUE(inner.Create(0, this));
        inner.ModifyStyleEx(0, WS_EX_CONTROLPARENT);
        inner.MoveWindow(5, 30, 120, 60);
        ok.Create("OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(5, 100, 60, 125), this, IDOK);
        cancel.Create("Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(65, 100, 120, 125), this, IDCANCEL);
    }
};

void SendKey(int key)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(focus, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(focus, &release);
}

class ChildDialogTest : public ::testing::Test {
protected:
    void SetUp() override { qm::platform::ui::EnsureApplication(); }

    // Opens the host modelessly, activated, with the focus in its edit.
    void Open(HostDialog& host) { ASSERT_NO_FATAL_FAILURE(qm::test::OpenWithFocusOn(host, host.edit)); }
};

TEST_F(ChildDialogTest, TabWalksIntoTheHostedDialogAndOutAgain)
{
    HostDialog host(WS_CHILD | WS_VISIBLE);
    Open(host);
    EXPECT_TRUE(host.inner.GetExStyle() & WS_EX_CONTROLPARENT);
    CWnd* const expected[] = {&host.inner.first, &host.inner.second, &host.ok, &host.cancel, &host.edit};
    for (CWnd* next : expected) {
        SendKey(Qt::Key_Tab);
        EXPECT_EQ(CWnd::GetFocus(), next) << "expected id " << next->GetDlgCtrlID();
    }
    host.DestroyWindow();
}

TEST_F(ChildDialogTest, EnterAndEscInAHostedDialogCloseNothingWhileAPropertyPageLeavesThemToItsHost)
{
    const struct {
        DWORD innerStyle;
        bool hostTakesKeys;
    } cases[] = {{WS_CHILD | WS_VISIBLE, false}, {WS_CHILD | WS_VISIBLE | DS_CONTROL, true}};
    for (const auto& c : cases) {
        for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
            HostDialog host(c.innerStyle);
            Open(host);
            host.inner.first.SetFocus();
            ASSERT_EQ(CWnd::GetFocus(), &host.inner.first);
            SendKey(key);
            const bool ended = !host.IsWindowVisible();
            EXPECT_EQ(ended, c.hostTakesKeys) << std::hex << c.innerStyle << " key " << key;
            EXPECT_TRUE(host.inner.GetSafeHwnd() && host.inner.IsWindowVisible() == !ended);
            if (!c.hostTakesKeys) {
                EXPECT_EQ(host.inner.okCalls + host.inner.cancelCalls, 0);
            }
            host.DestroyWindow();
        }
    }
    // A top-level dialog still closes on Esc.
    HostDialog host(WS_CHILD | WS_VISIBLE);
    Open(host);
    SendKey(Qt::Key_Escape);
    EXPECT_FALSE(host.IsWindowVisible());
    host.DestroyWindow();
}

TEST_F(ChildDialogTest, DialogFrameMetricsArePositiveAndAgreeAcrossAndDown)
{
    EXPECT_GT(GetSystemMetrics(SM_CXDLGFRAME), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CXDLGFRAME), GetSystemMetrics(SM_CYDLGFRAME));
    EXPECT_GT(GetSystemMetrics(SM_CXDLGFRAME), GetSystemMetrics(SM_CXBORDER));
}

}  // namespace child_dialog_test
