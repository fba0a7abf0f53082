// Property sheets: pages shown one at a time, switched by the tabs, by
// Ctrl+Tab and by code, and a page that refuses to be left.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QWidget>

#include "platform/ui/edit.h"
#include "platform/ui/property_sheet.h"
#include "ui_test_support.h"

namespace property_sheet_test {

// A page holding one edit control, with its size and its willingness to be left set by the test.
class EditPage : public CPropertyPage {
public:
    EditPage(UINT id, const char* caption, int width, int height)
        : CPropertyPage(id, caption), m_width(width), m_height(height)
    {
    }
    CEdit edit;
    BOOL leave = TRUE;
    int activations = 0;
    BOOL OnSetActive() override
    {
        ++activations;
        return TRUE;
    }
    // FALSE here keeps the sheet on this page, so a test can flip leave at any time to make the
    // page refuse.
    BOOL OnKillActive() override { return leave; }

protected:
    void CreateControls() override
    {
        edit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 150, 34), this, 1000);
        // The page takes its requested size while its controls are created, and SWP_NOMOVE leaves
        // its position alone. The sheet's own size is checked against these numbers.
        SetWindowPos(nullptr, 0, 0, m_width, m_height, SWP_NOMOVE | SWP_NOZORDER);
    }

private:
    int m_width, m_height;
};

// sendEvent delivers straight to the widget and returns when it is handled, so the tests can check
// the active page at once, without running the event loop or giving the widget the focus.
void SendKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(widget, &release);
}

class PropertySheetTest : public ::testing::Test {
protected:
    // Qt needs its application object before any widget is made, so this runs ahead of each test's
    // pages and sheets.
    void SetUp() override { qm::platform::ui::EnsureApplication(); }
};

TEST_F(PropertySheetTest, OnlyTheActivePageShowsAndTheSheetFitsTheLargestPage)
{
    // The sheet is given pointers to these pages. Declaring them before it means they are
    // destroyed after it.
    EditPage first(501, "First", 200, 120), second(502, "Second", 260, 90);
    // The last argument is the page to start on, counted from zero: 1 opens on "Second", which the
    // checks after Create() confirm.
    CPropertySheet sheet("Sheet", nullptr, 1);
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    ASSERT_TRUE(sheet.Create());
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_FALSE(first.IsWindowVisible());
    EXPECT_TRUE(second.IsWindowVisible());
    ASSERT_NE(sheet.GetTabControl(), nullptr);
    EXPECT_EQ(sheet.GetTabControl()->GetItemCount(), 2);
    EXPECT_EQ(sheet.GetTabControl()->GetItemText(0), CString("First"));
    EXPECT_EQ(sheet.GetTabControl()->GetCurSel(), 1);
    CRect client, tabs;
    sheet.GetClientRect(client);
    sheet.GetTabControl()->GetWindowRect(tabs);
    // The largest extent is taken in each direction separately: the width comes from the second
    // page (260 against 200), the height from the first (120 against 90) plus the row of tabs.
    EXPECT_EQ(client.Width(), 260);
    EXPECT_EQ(client.Height(), tabs.Height() + 120);
    // With two pages the valid indexes are 0 and 1, so 2 and -1 are the nearest ones outside on
    // either side.
    EXPECT_FALSE(sheet.SetActivePage(2));
    EXPECT_FALSE(sheet.SetActivePage(-1));
    EXPECT_TRUE(sheet.SetActivePage(&first));
    EXPECT_TRUE(first.IsWindowVisible());
    EXPECT_FALSE(second.IsWindowVisible());
    CRect page;
    first.GetWindowRect(page);
    // GetWindowRect answers in screen coordinates; once converted, a top equal to the tabs' height
    // means the page starts right beneath them.
    sheet.ScreenToClient(page);
    EXPECT_EQ(page.top, tabs.Height());
}

TEST_F(PropertySheetTest, TheUsersTabAndCtrlTabSwitchPagesUnlessThePageRefuses)
{
    EditPage first(501, "First", 200, 120), second(502, "Second", 200, 120), third(503, "Third", 200, 120);
    CPropertySheet sheet("Sheet");
    for (EditPage* page : {&first, &second, &third})
        sheet.AddPage(page);
    ASSERT_TRUE(sheet.Create());
    // The Qt tab bar inside the control is looked up so that the click arrives as real mouse
    // events, the way a user's would, and not through SetActivePage.
    auto* bar = sheet.GetTabControl()->GetWidget()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    const QPoint onThird = bar->tabRect(2).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The position is given in the bar's coordinates and again in global ones. The buttons
        // still held are the left one on the press and none on the release, as Qt reports them.
        QMouseEvent event(type, onThird, bar->mapToGlobal(onThird), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &event);
    }
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    EXPECT_TRUE(third.IsWindowVisible());
    // The key goes to the edit on the page and not to the sheet, so the sheet has to pick it up
    // from a child control.
    SendKey(third.edit.GetWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);  // wraps around
    // Qt names Shift+Tab Key_Backtab, but Key_Tab with Shift held is sent as well. Together they
    // must make one step back, from 0 round to 2; two steps would end on 1.
    SendKey(first.edit.GetWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    SendKey(first.edit.GetWidget(), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    SendKey(third.edit.GetWidget(), Qt::Key_Tab, Qt::NoModifier);
    EXPECT_EQ(sheet.GetActiveIndex(), 2);  // Tab alone moves the focus only
    // From here the third page refuses to be left, both by code and by Ctrl+Tab, which would
    // otherwise wrap to 0.
    third.leave = FALSE;
    EXPECT_FALSE(sheet.SetActivePage(0));
    SendKey(third.edit.GetWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    // The selected tab is checked along with the page, because a refusal must not leave the tabs
    // pointing at a page that is not shown.
    EXPECT_EQ(sheet.GetTabControl()->GetCurSel(), 2);
    EXPECT_TRUE(third.IsWindowVisible());
}

// Enter and Esc on a page arrive as its OK and Cancel (keys typed on the
// page itself, and the dialog manager's Enter with no default button of
// the page's own): the page stays shown, so its host never turns empty.
TEST_F(PropertySheetTest, OkAndCancelOfAPageLeaveItShown)
{
    EditPage page(501, "Only", 200, 120);
    CPropertySheet sheet("Sheet");
    sheet.AddPage(&page);
    ASSERT_TRUE(sheet.Create());
    ASSERT_TRUE(page.IsWindowVisible());
    for (UINT key : {VK_RETURN, VK_ESCAPE}) {
        // The last argument stands for a repeat count of one, as a single key press has.
        page.SendMessage(WM_KEYDOWN, key, 1);
        EXPECT_TRUE(page.IsWindowVisible()) << "key " << key;
    }
    for (UINT id : {IDOK, IDCANCEL}) {
        // WM_COMMAND carries the id in the low word and the notification code in the high word;
        // the zero says that no control sent it.
        page.SendMessage(WM_COMMAND, MAKELONG(id, BN_CLICKED), 0);
        EXPECT_TRUE(page.IsWindowVisible()) << "command " << id;
    }
    EXPECT_TRUE(sheet.IsWindowVisible());
    EXPECT_EQ(sheet.GetActivePage(), &page);
}

}  // namespace property_sheet_test
