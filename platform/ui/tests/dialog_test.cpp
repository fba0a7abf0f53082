/*
 * These tests drive a small settings dialog through its life: creation, exchange of values between
 * controls and members, validation, modal and modeless endings, and layout. The dialog records its
 * commands and initialisations so that a test can check not just the result but the way it came
 * about. Modal tests need a message posted from a second thread, because DoModal blocks the
 * calling thread until something handled inside the run ends it. Modeless tests call Create and
 * then work on the controls directly.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <thread>

#include "platform/ui/button.h"
#include "platform/ui/ddx.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/static_ctrl.h"
#include "ui_test_support.h"

namespace dialog_test {

// The wParam of this message becomes the result of the dialog. Its handler is mapped in
// OnInitDialog, so any test can end a run with a number of its choice.
constexpr UINT kEndWith = WM_APP + 40;
constexpr int IDC_NAME = 1001;
constexpr int IDC_COUNT = 1002;
constexpr int IDC_ENABLED = 1003;
constexpr int IDC_LABEL = 1004;

// A dialog with a name, a number and a check box, exchanged with members.
class SettingsDialog : public CDialog {
public:
    CString name = "Anna";
    int count = 7;
    int enabled = BST_CHECKED;
    int initCalls = 0;
    // Filled by OnCommand before the base class acts, so an OK that validation refuses is recorded
    // too.
    std::vector<std::pair<UINT, UINT>> commands;  // id, code

    CStatic label;
    CEdit nameEdit, countEdit;
    CButton enabledBox, ok, cancel;

    SettingsDialog() : CDialog(200) { SetTemplateCaption("Settings"); }

protected:
    void CreateControls() override
    {
        // Every control starts with the same rectangle; the layout below gives them their real
        // places, by row and column, with the two buttons together in row 3.
        const CRect r(0, 0, 80, 24);
        label.Create("&Name:", WS_CHILD | WS_VISIBLE, r, this, IDC_LABEL);
        nameEdit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, r, this, IDC_NAME);
        countEdit.Create(WS_CHILD | WS_VISIBLE | ES_NUMBER, r, this, IDC_COUNT);
        enabledBox.Create("Enabled", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, r, this, IDC_ENABLED);
        ok.Create("OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, r, this, IDOK);
        cancel.Create("Cancel", WS_CHILD | WS_VISIBLE, r, this, IDCANCEL);
        CDialogLayout layout(this);
        layout.Add(&label, 0, 0);
        layout.Add(&nameEdit, 0, 1);
        layout.Add(&countEdit, 1, 1);
        layout.Add(&enabledBox, 2, 1);
        layout.AddButtonRow(3, {&ok, &cancel});
    }
    BOOL OnInitDialog() override
    {
        ++initCalls;
        MapMessage(kEndWith, [this](WPARAM wp, LPARAM) {
            EndDialog(static_cast<int>(wp));
            return LRESULT(0);
        });
        return CDialog::OnInitDialog();
    }
    // Serves both directions: UpdateData(FALSE) fills the controls from the members,
    // UpdateData(TRUE) reads them back. Each DDV call comes right after the DDX_Text of the same
    // value, since it judges the member that was just transferred. With "100" in the count edit
    // the text converts well, then the range 1 to 99 refuses it and UpdateData returns FALSE.
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Control(dx, IDC_NAME, nameEdit);
        DDX_Text(dx, IDC_NAME, name);
        DDV_MaxChars(dx, name, 10);
        DDX_Text(dx, IDC_COUNT, count);
        DDV_MinMaxInt(dx, count, 1, 99);
        DDX_Check(dx, IDC_ENABLED, enabled);
    }
    BOOL OnCommand(WPARAM wp, LPARAM lp) override
    {
        commands.emplace_back(LOWORD(wp), HIWORD(wp));
        return CDialog::OnCommand(wp, lp);
    }
};

class DialogTest : public ::testing::Test {
protected:
    // Qt needs its application object before the first widget is made, so this runs ahead of each
    // test's dialog.
    void SetUp() override { qm::platform::ui::EnsureApplication(); }
};

TEST_F(DialogTest, ModalRunEndsWithTheResultOfAPostedEndDialog)
{
    SettingsDialog dialog;
    // Posted from another thread before the run starts: handled inside it.
    std::thread poster([&] {
        while (!dialog.GetSafeHwnd())
            std::this_thread::yield();
        EXPECT_TRUE(PostMessage(dialog.GetSafeHwnd(), kEndWith, 1234, 0));
    });
    const INT_PTR result = dialog.DoModal();
    // The thread refers to the local dialog and must be finished before that goes out of scope; a
    // std::thread destroyed while still joinable would end the program.
    poster.join();
    EXPECT_EQ(result, 1234);
    EXPECT_EQ(dialog.initCalls, 1);
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);  // the window is gone after the run
}

// Runs modeless, so the test can change controls and call UpdateData itself between the checks.
// The first block checks that creation alone has loaded the members into the controls.
TEST_F(DialogTest, DataExchangeRoundTripAndValidation)
{
    SettingsDialog dialog;
    ASSERT_TRUE(dialog.Create(200));
    CString text;
    dialog.GetDlgItemText(IDC_NAME, text);
    EXPECT_EQ(text, CString("Anna"));
    EXPECT_EQ(dialog.GetDlgItemInt(IDC_COUNT), 7u);
    EXPECT_EQ(dialog.enabledBox.GetCheck(), BST_CHECKED);
    dialog.GetDlgItemText(IDC_LABEL, text);
    EXPECT_EQ(text, CString("Name:"));  // the mnemonic marker is not shown

    dialog.SetDlgItemText(IDC_NAME, "Bert");
    dialog.SetDlgItemText(IDC_COUNT, "42");
    dialog.enabledBox.SetCheck(BST_UNCHECKED);
    EXPECT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(dialog.name, CString("Bert"));
    EXPECT_EQ(dialog.count, 42);
    EXPECT_EQ(dialog.enabled, BST_UNCHECKED);

    struct Case {
        const char* name;
        const char* count;
    };
    // Each case has one fault and is otherwise valid: 0 and 100 lie just outside 1 to 99, an empty
    // text holds no number, "4 2" has a space inside, 99999999999 does not fit a 32-bit int, and
    // the long name has 15 characters where 10 are allowed.
    for (const Case& c : {Case{"Bert", "0"}, Case{"Bert", "100"}, Case{"Bert", ""}, Case{"Bert", "4 2"},
                          Case{"Bert", "99999999999"}, Case{"A name too long", "5"}}) {
        dialog.SetDlgItemText(IDC_NAME, c.name);
        dialog.countEdit.SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.count));
        EXPECT_FALSE(dialog.UpdateData(TRUE)) << c.name << " / " << c.count;
    }
    dialog.SetDlgItemText(IDC_NAME, "Carl");
    // Spaces around a number are accepted, unlike the space within "4 2" above.
    dialog.SetDlgItemText(IDC_COUNT, " 12 ");
    EXPECT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(dialog.count, 12);
    // The edit is limited to what DDV_MaxChars allows once loaded.
    dialog.UpdateData(FALSE);
    EXPECT_EQ(dialog.nameEdit.GetLimitText(), 10u);
}

// Two separate modal runs, each started by a message of its own. In the first, the loaded count of
// 500 makes the first OK fail; after the edit is set to 5 the second OK passes and ends the run
// with IDOK. In the second, Esc ends the run with IDCANCEL.
TEST_F(DialogTest, OkRunsValidationAndCancelEndsAModalRun)
{
    {
        SettingsDialog dialog;
        dialog.count = 500;  // out of range: OK must not end the dialog
        // Mapped before DoModal, because the handler has to be there when the posted message is
        // taken out of the queue. Both clicks happen within this one handler, so the visibility
        // check between them sees the state after the refused OK.
        dialog.MapMessage(WM_APP + 41, [&](WPARAM, LPARAM) {
            dialog.ok.Click();
            EXPECT_TRUE(dialog.IsWindowVisible());
            dialog.SetDlgItemText(IDC_COUNT, "5");
            dialog.ok.Click();
            return LRESULT(0);
        });
        std::thread([&] {
            while (!dialog.GetSafeHwnd())
                std::this_thread::yield();
            PostMessage(dialog.GetSafeHwnd(), WM_APP + 41, 0, 0);
        }).detach();
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.count, 5);
        // Two entries are expected: the refused click and the accepted one.
        EXPECT_EQ(std::count(dialog.commands.begin(), dialog.commands.end(), std::pair<UINT, UINT>(IDOK, BN_CLICKED)), 2);
    }
    {
        SettingsDialog dialog;
        dialog.MapMessage(WM_APP + 42, [&](WPARAM, LPARAM) {
            // Esc in an edit reaches the dialog as Cancel.
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // sendEvent delivers at once and does not take ownership, so the event may live on the
            // stack.
            QCoreApplication::sendEvent(dialog.nameEdit.GetWidget(), &esc);
            return LRESULT(0);
        });
        std::thread([&] {
            while (!dialog.GetSafeHwnd())
                std::this_thread::yield();
            PostMessage(dialog.GetSafeHwnd(), WM_APP + 42, 0, 0);
        }).detach();
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        // The last click is Cancel (the edits' focus notifications aside).
        auto lastClick = std::find_if(dialog.commands.rbegin(), dialog.commands.rend(),
                                      [](const std::pair<UINT, UINT>& c) { return c.second == BN_CLICKED; });
        ASSERT_NE(lastClick, dialog.commands.rend());
        EXPECT_EQ(*lastClick, (std::pair<UINT, UINT>(IDCANCEL, BN_CLICKED)));
    }
}

// The members keep their valid defaults, so the OK caused by Enter passes validation. No modal run
// is active here; ending the dialog shows only in its visibility and its recorded commands.
TEST_F(DialogTest, EnterPressesTheDefaultButtonAndTheCloseBoxCancels)
{
    SettingsDialog dialog;
    ASSERT_TRUE(dialog.Create(200));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog.nameEdit.GetWidget(), &enter);
    ASSERT_FALSE(dialog.commands.empty());
    EXPECT_EQ(dialog.commands.back(), (std::pair<UINT, UINT>(IDOK, BN_CLICKED)));
    EXPECT_FALSE(dialog.IsWindowVisible());  // a modeless dialog hides on EndDialog

    // The dialog was hidden by the OK and has to be visible again before it can be closed.
    // Clearing the list makes the command from closing the only entry.
    dialog.ShowWindow(SW_SHOW);
    dialog.commands.clear();
    dialog.GetWidget()->close();
    ASSERT_EQ(dialog.commands.size(), 1u);
    EXPECT_EQ(dialog.commands[0], (std::pair<UINT, UINT>(IDCANCEL, BN_CLICKED)));
    // Closing turns into a Cancel command and does not destroy the window of a modeless dialog.
    EXPECT_TRUE(IsWindow(dialog.GetSafeHwnd()));
}

TEST_F(DialogTest, LayoutPlacesControlsAndTheyGrowWithTheDialog)
{
    SettingsDialog dialog;
    ASSERT_TRUE(dialog.Create(200));
    CRect nameRect, okRect, dialogRect;
    dialog.nameEdit.GetWindowRect(nameRect);
    dialog.ok.GetWindowRect(okRect);
    dialog.GetWindowRect(dialogRect);
    // The buttons are in row 3 and the name edit in row 0, so their top must lie below its bottom
    // edge.
    EXPECT_GT(okRect.top, nameRect.bottom);
    EXPECT_TRUE(CRect().IntersectRect(&dialogRect, &nameRect));
    const int before = nameRect.Width();
    // Only the width changes: SWP_NOMOVE makes the two zeros for the position count for nothing.
    dialog.SetWindowPos(nullptr, 0, 0, dialogRect.Width() + 200, dialogRect.Height(), SWP_NOMOVE | SWP_NOZORDER);
    // Lets pending resize and layout events run, so that the rectangle read next is the new one.
    QCoreApplication::processEvents();
    dialog.nameEdit.GetWindowRect(nameRect);
    EXPECT_GT(nameRect.Width(), before);
}

}  // namespace dialog_test
