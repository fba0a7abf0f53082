// The property sheet as a control of a dialog: it takes its placeholder's
// place, fits or stretches its pages, and keeps Ctrl+Tab from switching.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QWidget>

#include <cstring>

#include "controls/property_sheet_control.h"
#include "dialog_test_support.h"
#include "platform/ui/edit.h"
#include "platform/ui/static_ctrl.h"
#include "platform/ui/window_list.h"
#include "testsupport/event_loop.h"
#include "utility/translator.h"

namespace property_sheet_control_test {

// The placeholder carries this id within the host; the page edits use 1000 and 1001 and the
// control after it 1201, so none of them share an id.
constexpr int kPlaceholderId = 1200;

// Two tab stops are the least that can show whether Tab moves the focus inside the page.
class TwoEditPage : public CPropertyPage {
public:
    TwoEditPage(UINT id, const char* caption) : CPropertyPage(id, caption) {}
    CEdit first, second;

protected:
    // The page sizes itself to 180 by 90, well below the 300 by 200 placeholder. A page found at
    // the sheet's full size must therefore have been stretched by the sheet.
    void CreateControls() override
    {
        first.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 150, 34), this, 1000);
        second.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 40, 150, 64), this, 1001);
        SetWindowPos(nullptr, 0, 0, 180, 90, SWP_NOMOVE | SWP_NOZORDER);
    }
};

// A dialog window with a placeholder and a control after it.
class HostDialog : public CDialog {
public:
    CStatic placeholder, after;
    HostDialog() : CDialog(700) { SetTemplateCaption("Host"); }

protected:
    void CreateControls() override
    {
        // This rectangle is 300 wide and 200 high, and the expected sheet and page rectangles in
        // the tests below follow from it. Change it and those numbers must change too.
        placeholder.Create("", WS_CHILD | WS_VISIBLE, CRect(20, 30, 320, 230), this, kPlaceholderId);
        after.Create("After", WS_CHILD | WS_VISIBLE, CRect(20, 240, 120, 260), this, 1201);
        SetWindowPos(nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
    }
};

// Sends the press and the release straight to the widget and returns once both are handled, so
// callers can check the result on the next line.
void SendKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers)
{
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, modifiers);
        QCoreApplication::sendEvent(widget, &event);
    }
}

// GetWindowRect answers in screen coordinates; converting them to the parent's client area makes
// the result independent of where the host window stands.
CRect PlaceIn(CWnd& window, CWnd& parent)
{
    CRect rect;
    window.GetWindowRect(rect);
    parent.ScreenToClient(rect);
    return rect;
}

class PropertySheetControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(host.Create(700));
        // The pages go in while the sheet has no window yet. Each test calls Create itself, which
        // leaves room to set options such as tabsHidden first.
        sheet.AddPage(&general);
        sheet.AddPage(&network);
    }
    // Members are destroyed in reverse order, so the sheet goes first, then the pages it was given
    // by pointer, then the host window.
    HostDialog host;
    TwoEditPage general{801, "General"}, network{802, "Network"};
    COCTRLPPropertySheetControl sheet;
};

TEST_F(PropertySheetControlTest, WithoutAChildStyleOrAPlaceholderNothingIsMade)
{
    EXPECT_FALSE(sheet.Create(&host.placeholder, WS_POPUP | WS_VISIBLE));
    EXPECT_FALSE(sheet.Create(nullptr, WS_CHILD | WS_VISIBLE));
    EXPECT_EQ(sheet.GetSafeHwnd(), nullptr);
    // A refused Create must not leave a page window behind either.
    EXPECT_EQ(general.GetSafeHwnd(), nullptr);
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
}

TEST_F(PropertySheetControlTest, TheSheetTakesThePlaceholdersPlaceAndSitsBehindIt)
{
    ASSERT_TRUE(sheet.Create(&host.placeholder, WS_CHILD | WS_VISIBLE));
    EXPECT_EQ(sheet.GetParent(), &host);
    EXPECT_EQ(PlaceIn(sheet, host), CRect(20, 30, 320, 230));
    // GW_HWNDNEXT gives the next window below in the stacking order, so the sheet has to sit
    // directly behind the placeholder, ahead of the control that follows it.
    EXPECT_EQ(GetWindow(host.placeholder.GetSafeHwnd(), GW_HWNDNEXT), sheet.GetSafeHwnd());
    EXPECT_TRUE(sheet.GetStyle() & DS_CONTROL);
    EXPECT_TRUE(sheet.GetExStyle() & WS_EX_CONTROLPARENT);
    EXPECT_TRUE(sheet.IsWindowVisible());
    EXPECT_TRUE(general.IsWindowVisible());
}

TEST_F(PropertySheetControlTest, WithHiddenTabsTheActivePageAlwaysCoversTheSheet)
{
    sheet.tabsHidden = TRUE;
    ASSERT_TRUE(sheet.Create(&host.placeholder, WS_CHILD | WS_VISIBLE));
    EXPECT_FALSE(sheet.GetTabControl()->IsWindowVisible());
    // With no tab row to leave room for, the page starts at 0, 0 and takes the whole 300 by 200.
    EXPECT_EQ(PlaceIn(general, sheet), CRect(0, 0, 300, 200));
    sheet.SetWindowPos(nullptr, 0, 0, 360, 250, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(PlaceIn(general, sheet), CRect(0, 0, 360, 250));
    ASSERT_TRUE(sheet.SetActivePage(1));
    // This page was not active during the resize, so its activation has to give it the new 360 by
    // 250 and not the size from creation.
    EXPECT_EQ(PlaceIn(network, sheet), CRect(0, 0, 360, 250));
    EXPECT_FALSE(general.IsWindowVisible());
    // The cast picks the overload that takes a page pointer. Index 5 is out of range for two
    // pages, and both calls are refused.
    EXPECT_FALSE(sheet.SetActivePage(static_cast<CPropertyPage*>(nullptr)));
    EXPECT_FALSE(sheet.SetActivePage(5));
}

TEST_F(PropertySheetControlTest, APageChosenByItsTabIsStretchedToTheSheet)
{
    ASSERT_TRUE(sheet.Create(&host.placeholder, WS_CHILD | WS_VISIBLE));
    // The click goes to the inner Qt tab bar, so the page changes by the path a user's mouse takes
    // and not through SetActivePage.
    auto* bar = sheet.GetTabControl()->GetWidget()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    qm::test::ClickAt(bar, bar->tabRect(1).center());
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    const CRect page = PlaceIn(network, sheet);
    CRect tabs;
    sheet.GetTabControl()->GetWindowRect(tabs);
    // The page begins under the tab row and still reaches the sheet's right and bottom edges at
    // 300 and 200.
    EXPECT_EQ(page, CRect(0, tabs.Height(), 300, 200));
}

TEST_F(PropertySheetControlTest, CtrlTabKeepsThePageAndTabAloneMovesTheFocus)
{
    ASSERT_TRUE(sheet.Create(&host.placeholder, WS_CHILD | WS_VISIBLE));
    host.GetWidget()->activateWindow();
    // Activation arrives through the event loop, and the focus checks below depend on it, hence
    // the wait of up to five seconds.
    ASSERT_TRUE(qm::test::RunUntil([&] { return host.GetWidget()->isActiveWindow(); }, 5000));
    general.first.SetFocus();
    ASSERT_EQ(CWnd::GetFocus(), &general.first);
    SendKey(general.first.GetWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_TRUE(general.IsWindowVisible());
    SendKey(general.first.GetWidget(), Qt::Key_Tab, Qt::NoModifier);
    EXPECT_EQ(CWnd::GetFocus(), &general.second);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    // A plain sheet does switch on Ctrl+Tab.
    TwoEditPage one(803, "One"), two(804, "Two");
    // The same key on the same page class switches here, which proves that the simulated Ctrl+Tab
    // works and that the control above held it back. This sheet is declared after its pages, so it
    // is destroyed before them.
    CPropertySheet plain("Plain");
    plain.AddPage(&one);
    plain.AddPage(&two);
    ASSERT_TRUE(plain.Create());
    SendKey(one.first.GetWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(plain.GetActiveIndex(), 1);
}

// Translates the one caption "Network" and copies any other text unchanged. snprintf cuts the
// result to the buffer size and ends it with a null.
int GermanTabs(const char* text, char* buffer, int size)
{
    std::snprintf(buffer, static_cast<size_t>(size), "%s", std::strcmp(text, "Network") == 0 ? "Netzwerk" : text);
    return 0;
}

TEST_F(PropertySheetControlTest, TabCaptionsAreTranslated)
{
    OSPGetTranslator().SetCallback(GermanTabs);
    const BOOL created = sheet.Create(&host.placeholder, WS_CHILD | WS_VISIBLE);
    // The callback comes off before the assertion, because a failing ASSERT_TRUE leaves the test
    // at once and would keep it installed.
    OSPGetTranslator().SetCallback(nullptr);
    ASSERT_TRUE(created);
    EXPECT_EQ(sheet.GetTabControl()->GetItemText(1), CString("Netzwerk"));
    EXPECT_EQ(sheet.GetTabControl()->GetItemText(0), CString("General"));
}

}  // namespace property_sheet_control_test
