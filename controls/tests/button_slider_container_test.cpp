/*
 * These tests drive a button panel sitting in a sliding drawer on a parent window, and check its
 * layout, ids, click messages and tool tips. The parent's width decides how many buttons fit in a
 * row, so each test first calls Make with the width it needs. Buttons are then added and their
 * rectangles read back in panel coordinates. Clicks are observed in a window that records what
 * reaches it, after the event loop has run.
 */
#include "controls/button_slider_container.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <vector>

#include "controls/sliding_drawer.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/tool_tip_ctrl.h"
#include "testsupport/event_loop.h"
#include "tooth_chart_test_support.h"

namespace button_slider_container_test {

constexpr UINT kPicture = 180;  // 38 x 38 in the tests' resources

// Records each WM_COMMAND, plus one more message number chosen through watched, and still passes
// everything on to CWnd.
class Target : public CWnd {
public:
    std::vector<qm::test::Received> received;
    UINT watched = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND || message == watched)
            received.push_back({message, wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Holds the parent, the drawer and the panel as members, so the C++ objects outlive the window
// that TearDown destroys.
class ButtonContainer : public ::testing::Test {
protected:
    // The parent leaves the panel width - offset - handle 24 - gap 3 pixels.
    void Make(int parentWidth)
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(parent.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, parentWidth, 300), nullptr, 0));
        ASSERT_TRUE(drawer.Create(&parent, &panel, COCTRLPSliderCtrl::kBottomLeft, 90));
        drawer.Expand(FALSE);
    }
    void TearDown() override { parent.DestroyWindow(); }
    // GetWindowRect answers in screen coordinates; converting them to the panel's client area
    // makes the expected rectangles independent of where the parent stands.
    CRect InPanel(CWnd& window)
    {
        CRect r;
        window.GetWindowRect(r);
        panel.ScreenToClient(r);
        return r;
    }
    Target parent;
    COCTRLPSliderCtrl drawer;
    COCTRLPButtonSliderContainer panel;
};

TEST_F(ButtonContainer, HoldsSixtyFourButtonsWithTheirChildIds)
{
    // Wide enough for one row: 64 buttons of 40 pixels take 2560.
    Make(3000);
    std::vector<UINT> ids;
    for (int i = 0; i < 64; ++i) {
        COCTRLPButton* button = panel.AddButtonById(kPicture, 500 + i, RGB(255, 255, 255), "tip", FALSE);
        ASSERT_NE(button, nullptr) << i;
        ids.push_back(static_cast<UINT>(button->GetDlgCtrlID()));
    }
    // The child ids run from 1684 to 1684 + 63 = 1747 and have nothing to do with the command ids
    // 500 to 563 passed in.
    EXPECT_EQ(ids.front(), 1684u);
    EXPECT_EQ(ids.back(), 1747u);
    for (size_t i = 1; i < ids.size(); ++i)
        EXPECT_EQ(ids[i], ids[i - 1] + 1);
    // The 65th button is refused with a null pointer and leaves no entry behind.
    EXPECT_EQ(panel.AddButtonById(kPicture, 600, RGB(255, 255, 255), "tip", FALSE), nullptr);
    EXPECT_EQ(panel.entries.size(), 64u);
}

TEST_F(ButtonContainer, SeparatorsNeverLeadOrDouble)
{
    Make(800);
    // A separator is dropped when the panel is still empty, and so is the second of two in a row
    // below. That leaves button, separator, button.
    panel.AddSeparator();
    EXPECT_TRUE(panel.entries.empty());
    panel.AddButtonById(kPicture, 1, 0, "", FALSE);
    panel.AddSeparator();
    panel.AddSeparator();
    panel.AddButtonById(kPicture, 2, 0, "", FALSE);
    ASSERT_EQ(panel.entries.size(), 3u);
    EXPECT_TRUE(panel.entries[1]->IsSeparator());
    // 40 + 10 + 40: a 38 pixel picture makes a 40 pixel button and the separator takes 10, which
    // puts the second button at 50.
    EXPECT_EQ(panel.GetDesiredSize().cx, 90);
    EXPECT_EQ(InPanel(*panel.entries[2]->button).left, 50);
}

TEST_F(ButtonContainer, WrapsRowsUpwardsWithinTheRoomLeft)
{
    // 157 less the 27 for handle and gap leaves 130 pixels. Three buttons take 120 and a fourth
    // would need 160, so five buttons make two rows, 120 x 80 in all. The first row lies at the
    // bottom, and the second starts again from the left above it.
    Make(130 + 27);
    std::vector<COCTRLPButton*> buttons;
    for (int i = 0; i < 5; ++i)
        buttons.push_back(panel.AddButtonById(kPicture, 10 + i, 0, "", FALSE));
    const SIZE size = panel.GetDesiredSize();
    EXPECT_EQ(size.cx, 120);
    EXPECT_EQ(size.cy, 80);
    const CRect expected[] = {CRect(0, 40, 40, 80), CRect(40, 40, 80, 80), CRect(80, 40, 120, 80),
                              CRect(0, 0, 40, 40), CRect(40, 0, 80, 40)};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(InPanel(*buttons[static_cast<size_t>(i)]), expected[i]) << i;
    // The drawer holds the panel: pen frame 1 around it, the tab on the right.
    CRect client;
    panel.GetClientRect(&client);
    EXPECT_EQ(client, CRect(0, 0, 120, 80));

    // Columns: down first, then leftwards from the right edge.
    panel.SetHorizontal(false);
    // All five fit in one column of 5 * 40 = 200 pixels, so the last button starts at 160.
    const SIZE tall = panel.GetDesiredSize();
    EXPECT_EQ(tall.cx, 40);
    EXPECT_EQ(tall.cy, 200);
    EXPECT_EQ(InPanel(*buttons[4]), CRect(0, 160, 40, 200));
}

TEST_F(ButtonContainer, AClickGoesToTheTargetAsACommand)
{
    Make(600);
    COCTRLPButton* first = panel.AddButtonById(kPicture, 4321, 0, "", FALSE);
    COCTRLPButton* second = panel.AddButtonById(kPicture, 4322, 0, "", FALSE);
    ASSERT_NE(first, nullptr);
    first->Click();
    // The command is awaited through the event loop rather than expected as soon as Click returns.
    ASSERT_TRUE(qm::test::RunUntil([&] { return !parent.received.empty(); }));
    EXPECT_EQ(parent.received[0].message, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(parent.received[0].wParam, 4321u);
    // The sender given in lParam is the panel's window, not the button's.
    EXPECT_EQ(parent.received[0].lParam, reinterpret_cast<LPARAM>(panel.GetSafeHwnd()));

    // As a message of its own to another target, collapsing the drawer.
    Target other;
    ASSERT_TRUE(other.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    // Must be set before the click: with postAsCommand off the button's command id itself becomes
    // the message number, and the target records only WM_COMMAND and the watched one.
    other.watched = 4322;
    panel.SetTargetWindow(&other);
    panel.postAsCommand = false;
    panel.SetCollapseAfterClick(true);
    qm::test::Click(*second, CPoint(5, 5));
    EXPECT_FALSE(drawer.open);
    ASSERT_TRUE(qm::test::RunUntil([&] { return !other.received.empty(); }));
    EXPECT_EQ(other.received[0].message, 4322u);
    // In this mode wParam carries the address of the panel object, where the WM_COMMAND form has
    // the command id.
    EXPECT_EQ(other.received[0].wParam, reinterpret_cast<WPARAM>(&panel));
    EXPECT_EQ(panel.FindButton(4322), second);
    EXPECT_EQ(panel.FindButton(9999), nullptr);
    other.DestroyWindow();
}

TEST_F(ButtonContainer, NamedPicturesAndMissingOnes)
{
    Make(600);
    // The last argument decides what a missing picture means: with TRUE no button is made and null
    // comes back, with FALSE a button without an image is made.
    COCTRLPButton* named = panel.AddButton("TEST_BUTTON_PICTURE", 1, 0, "", TRUE);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->imageInfo.bmWidth, 38);
    // A name of the form "#180" selects the resource by its number.
    COCTRLPButton* numbered = panel.AddButton("#180", 2, 0, "", TRUE);
    ASSERT_NE(numbered, nullptr);
    EXPECT_EQ(numbered->imageInfo.bmHeight, 38);
    EXPECT_EQ(panel.AddButton("NO_SUCH_PICTURE", 3, 0, "", TRUE), nullptr);
    // The refused button's id is free again.
    COCTRLPButton* plain = panel.AddButton("NO_SUCH_PICTURE", 4, 0, "", FALSE);
    ASSERT_NE(plain, nullptr);
    // The two buttons before hold 1684 and 1685, so the refused one has not used up 1686.
    EXPECT_EQ(plain->GetDlgCtrlID(), 1686);
    EXPECT_EQ(plain->image, nullptr);
    EXPECT_EQ(panel.entries.size(), 3u);
}

TEST_F(ButtonContainer, ToolTipsAskTheContainerForTheButtonsTip)
{
    Make(600);
    panel.AddButtonById(kPicture, 1, 0, "Rotate left", FALSE);
    COCTRLPButton* second = panel.AddButtonById(kPicture, 2, 0, "Rotate right", FALSE);
    // Tips are switched on after the buttons exist, so both have to be registered at this point. A
    // button added later, as "Flip" is below, registers itself while tips are on.
    panel.SetToolTips(true);
    ASSERT_NE(panel.toolTip, nullptr);
    EXPECT_EQ(panel.toolTip->GetToolCount(), 2);
    EXPECT_TRUE(panel.toolTip->GetStyle() & TTS_BALLOON);
    // A real move over the button reaches the tip through the container
    // (with the cursor there, as Qt's own moves after changes come from it).
    CPoint over(10, 10);
    second->ClientToScreen(&over);
    SetCursorPos(over.x, over.y);
    qm::test::SendMouse(*second, QEvent::MouseMove, CPoint(10, 10));
    // Sending the show timer's message directly spares the test the real delay.
    panel.toolTip->SendMessage(WM_TIMER, CToolTipCtrl::kShowTimer);
    ASSERT_TRUE(panel.toolTip->IsShown());
    EXPECT_EQ(panel.toolTip->GetShownText(), CString("Rotate right"));
    EXPECT_EQ(panel.toolTip->GetMaxTipWidth(), 600);
    panel.AddButtonById(kPicture, 3, 0, "Flip", FALSE);
    EXPECT_EQ(panel.toolTip->GetToolCount(), 3);
    panel.SetToolTips(false);
    EXPECT_EQ(panel.toolTip, nullptr);
}

}  // namespace button_slider_container_test
