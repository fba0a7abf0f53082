#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include "platform/ui/ui_application.h"
#include "utility_ui/menu_helpers.h"
#include "utility_ui/message_box.h"
#include "utility_ui/message_pump.h"
#include "utility_ui/message_pump_monitors.h"

namespace message_box_test {

using qm::platform::ui::MessageBoxRequest;

class MessageBoxesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        qm::platform::ui::SetMessageBoxHook([this](const MessageBoxRequest& r) {
            asked.push_back(r);
            return answer;
        });
    }
    void TearDown() override { qm::platform::ui::SetMessageBoxHook(nullptr); }
    std::vector<MessageBoxRequest> asked;
    int answer = IDOK;
};

TEST_F(MessageBoxesTest, TextsAreFormattedAndStylesAreTheLibrarysOwn)
{
    OSPMessageBoxWarning("Disk %s", "%d of %s images lost (100%%)", 3, "7");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, "Disk %s");  // the caption is used as given
    EXPECT_EQ(asked[0].text, "3 of 7 images lost (100%)");
    EXPECT_EQ(asked[0].type, 0x52030u);

    const std::string longText(5000, 'x');
    OSPMessageBoxInfo("Info", "%s|", longText.c_str());
    EXPECT_EQ(asked[1].text, longText + "|");  // no length limit
    EXPECT_EQ(asked[1].type, 0x52040u);

    AfxSetAppName("Quillmoss");
    OSPAppMessageBoxWarning("w");
    OSPAppMessageBoxInfo("i");
    EXPECT_EQ(asked[2].caption, "Quillmoss");
    EXPECT_EQ(asked[3].type, 0x52040u);
}

TEST_F(MessageBoxesTest, QuestionsReportTheButton)
{
    struct Case {
        int answer;
        BOOL yesNo;
        int result;
    };
    for (const Case& c : {Case{IDYES, TRUE, IDYES}, Case{IDNO, FALSE, IDNO}, Case{IDCANCEL, FALSE, IDCANCEL},
                          Case{0, FALSE, 0}}) {
        answer = c.answer;
        EXPECT_EQ(OSPMessageBoxYesNo("Q", "Delete %d?", 2), c.yesNo) << c.answer;
        EXPECT_EQ(OSPAppMessageBoxYesNo("Delete?"), c.yesNo);
        EXPECT_EQ(OSPMessageBoxYesNoResult("Q", "x"), c.result);
        EXPECT_EQ(OSPMessageBoxYesNoCancel("Q", "x"), c.result);
    }
    EXPECT_EQ(asked[0].type, 0x52024u);
    EXPECT_EQ(asked[3].type, 0x52023u);
}

TEST(MenuHelpers, AllItemsAreRemovedAndNoMenuIsHarmless)
{
    qm::platform::ui::EnsureApplication();
    CMenu menu, sub;
    menu.CreatePopupMenu();
    sub.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 1, "a");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), "sub");
    OSPRemoveAllMenuItems(menu);
    EXPECT_EQ(menu.GetMenuItemCount(), 0);
    OSPRemoveAllMenuItems(nullptr);
}

TEST(MonitorList, ProbingFindsTheScreenAndNormalisingShiftsToTheOrigin)
{
    qm::platform::ui::EnsureApplication();
    EXPECT_GE(OSPGetMonitorCount(), 1);
    std::vector<MONITORINFO> list;
    const int count = OSPGetMonitorList(&list, TRUE);
    ASSERT_EQ(count, static_cast<int>(list.size()));
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0].cbSize, 40u);
    EXPECT_EQ(list[0].rcMonitor.left, 0);
    EXPECT_EQ(list[0].rcMonitor.top, 0);
    EXPECT_EQ(OSPGetMonitorList(nullptr, FALSE), OSPGetMonitorCount());
    CRect screen;
    OSPGetVirtualScreenRect(screen, FALSE);
    EXPECT_FALSE(screen.IsRectEmpty());
    CRect withoutBar;
    OSPGetVirtualScreenRect(withoutBar, TRUE);
    EXPECT_LE(withoutBar.Width(), screen.Width());

    // Two monitors side by side, the left one at negative coordinates.
    std::vector<MONITORINFO> two{{40, {-1280, -100, 0, 924}, {-1280, -100, 0, 884}, 0},
                                 {40, {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1}};
    EXPECT_EQ(OSPNormalizeMonitorList(two), 1280);
    EXPECT_EQ(CRect(two[0].rcMonitor), CRect(0, 0, 1280, 1024));
    EXPECT_EQ(CRect(two[1].rcMonitor), CRect(1280, 100, 3200, 1180));
    EXPECT_EQ(CRect(two[1].rcWork), CRect(1280, 100, 3200, 1140));
    std::vector<MONITORINFO> none;
    EXPECT_EQ(OSPNormalizeMonitorList(none), 0);
}

// Counts what the mouse tracker and the pump deliver.
class TrackedWnd : public CWnd {
public:
    int enters = 0, leaves = 0, posted = 0;
    LRESULT WindowProc(UINT message, WPARAM wp, LPARAM lp) override
    {
        if (message == 0x2A4)
            ++enters;
        if (message == WM_MOUSELEAVE)
            ++leaves;
        if (message == WM_APP + 3)
            ++posted;
        return CWnd::WindowProc(message, wp, lp);
    }
};

TEST(MouseTracker, EntersOncePerVisitAndLeavesWhenTheMouseGoes)
{
    qm::platform::ui::EnsureApplication();
    TrackedWnd w;
    ASSERT_TRUE(w.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
    COSPMouseTracker tracker;
    tracker.OnMouseMove(&w, 0, CPoint(5, 5));
    tracker.OnMouseMove(&w, 0, CPoint(6, 6));
    EXPECT_TRUE(tracker.IsTracking());
    OSPPumpMessages();
    EXPECT_EQ(w.enters, 1);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(w.GetWidget(), &leave);
    QCoreApplication::sendEvent(w.GetWidget(), &leave);
    EXPECT_EQ(w.leaves, 1);  // one per request
    tracker.Reset();
    tracker.OnMouseMove(&w, 0, CPoint(5, 5));
    w.PostMessage(WM_APP + 3);
    OSPPumpMessages();
    EXPECT_EQ(w.enters, 2);
    EXPECT_EQ(w.posted, 1);

    COSPMouseTracker none;
    none.OnMouseMove(static_cast<HWND>(nullptr), 0, CPoint());
    EXPECT_FALSE(none.IsTracking());
}

}  // namespace message_box_test
