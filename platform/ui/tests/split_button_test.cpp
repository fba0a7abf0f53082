// The split push button: a press on its arrow strip reports BCN_DROPDOWN
// with the button's rectangle, a press elsewhere is an ordinary click; and
// the window-system record's scroll bars, message boxes and popup menus,
// which other binaries reach through it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QVariant>

#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/window_resolver.h"
#include "testsupport/mouse_events.h"
#include "ui_test_support.h"

namespace split_button_test {

// Keeps what a button reports to its parent, commands in one list and drop-downs in the other, so
// a test can tell which of the two a press caused.
class Parent : public CWnd {
public:
    std::vector<UINT> commands;
    std::vector<NMBCDROPDOWN> drops;
    BOOL OnCommand(WPARAM wp, LPARAM) override
    {
        commands.push_back(HIWORD(wp));
        return TRUE;
    }
    BOOL OnNotify(WPARAM, LPARAM lp, LRESULT* result) override
    {
        // The code is read through the common header first; the larger structure is read once the
        // code shows that lp points at one. It is stored as a copy, since the sender's structure
        // need not outlast the call.
        if (reinterpret_cast<NMHDR*>(lp)->code == BCN_DROPDOWN)
            drops.push_back(*reinterpret_cast<NMBCDROPDOWN*>(lp));
        *result = 0;
        return TRUE;
    }
};

// Reads the record's address from a property of the application object, so the application must
// exist first; the fixture's SetUp sees to that.
const qm::platform::WindowResolver& Record()
{
    const QVariant held = QCoreApplication::instance()->property(qm::platform::kWindowResolverProperty);
    return *reinterpret_cast<const qm::platform::WindowResolver*>(held.value<quintptr>());
}

class SplitButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(parent.CreateEx(0, "", "Split", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    }
    Parent parent;
};

// The buttons are 100 wide. On a split button presses at 10 and 40 must click and one at 95 must
// drop down, so the strip's edge may lie anywhere between 40 and 95.
TEST_F(SplitButtonTest, ArrowStripReportsDropDownAndTheRestClicks)
{
    struct Case {
        DWORD style;
        int x;
        bool dropDown;
    };
    const Case cases[] = {
        {BS_SPLITBUTTON, 10, false},
        {BS_SPLITBUTTON, 95, true},
        {BS_DEFSPLITBUTTON, 95, true},
        {BS_DEFSPLITBUTTON, 40, false},
        {BS_PUSHBUTTON, 95, false},  // a plain button has no strip
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        CButton button;
        ASSERT_TRUE(button.Create("Ok", WS_CHILD | WS_VISIBLE | c.style, CRect(0, 0, 100, 28), &parent, 1));
        // Cleared after Create, so that the counts below come from the press alone.
        parent.commands.clear();
        parent.drops.clear();
        qm::test::Click(button, CPoint(c.x, 14));
        EXPECT_EQ(parent.drops.size(), c.dropDown ? 1u : 0u);
        EXPECT_EQ(parent.commands.size(), c.dropDown ? 0u : 1u);
        if (c.dropDown) {
            EXPECT_EQ(parent.drops[0].hdr.hwndFrom, button.GetSafeHwnd());
            EXPECT_EQ(parent.drops[0].hdr.idFrom, 1u);
            EXPECT_EQ(parent.drops[0].rcButton.right, 100);
            EXPECT_EQ(parent.drops[0].rcButton.bottom, 28);
        }
    }
}

// What other binaries reach through the record: a bar shown and set, a box
// and a menu answered by the layer's hooks.
TEST_F(SplitButtonTest, RecordShowsScrollBarsAndAnswersBoxesAndMenus)
{
    const auto& record = Record();
    // The record states its own size, so the end of destroyMenu is checked to lie within it before
    // that pointer is called.
    ASSERT_GE(record.size, offsetof(qm::platform::WindowResolver, destroyMenu) + sizeof(void*));
    CWnd child;
    ASSERT_TRUE(child.CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 150), &parent, 5));
    ASSERT_TRUE(record.showScrollBar(child.GetSafeHwnd(), SB_VERT, TRUE));
    EXPECT_TRUE(child.GetStyle() & WS_VSCROLL);
    CRect client;
    child.GetClientRect(client);
    EXPECT_LT(client.Width(), 200);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // The range is 0 to 499 and a page covers 150, so the last position that still shows a full
    // page is 499 - 150 + 1 = 350, and the 1000 asked for comes back as that.
    info.nMax = 499;
    info.nPage = 150;
    info.nPos = 1000;  // clamped to the last page
    EXPECT_EQ(record.setScrollInfo(child.GetSafeHwnd(), SB_VERT, &info, TRUE), 350);
    record.showScrollBar(child.GetSafeHwnd(), SB_VERT, FALSE);
    EXPECT_FALSE(child.GetStyle() & WS_VSCROLL);

    std::vector<qm::platform::ui::MessageBoxRequest> boxes;
    // Answers in place of a box on screen. It refers to the local list boxes, so it has to be
    // taken out again before the list is gone.
    qm::platform::ui::SetMessageBoxHook([&](const qm::platform::ui::MessageBoxRequest& request) {
        boxes.push_back(request);
        return IDOK;
    });
    EXPECT_EQ(record.messageBox(parent.GetSafeHwnd(), "Name must have a value", nullptr, MB_OK), IDOK);
    qm::platform::ui::SetMessageBoxHook(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Name must have a value");

    HMENU menu = record.createPopupMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(record.appendMenu(menu, MF_STRING, 41, "Save as default"));
    EXPECT_TRUE(record.appendMenu(menu, MF_STRING, 42, "Apply to all"));
    std::vector<std::string> shown;
    qm::platform::ui::SetMenuChoiceHook([&](CMenu& offered) {
        for (int i = 0; i < offered.GetMenuItemCount(); ++i) {
            CString text;
            offered.GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            shown.push_back(std::string(text));
        }
        // The answer is the chosen command's id, not its position; TPM_RETURNCMD makes
        // trackPopupMenu hand it back as its result.
        return 42u;
    });
    EXPECT_EQ(record.trackPopupMenu(menu, TPM_RETURNCMD, 0, 0, parent.GetSafeHwnd()), 42);
    qm::platform::ui::SetMenuChoiceHook(nullptr);
    EXPECT_EQ(shown, (std::vector<std::string>{"Save as default", "Apply to all"}));
    EXPECT_TRUE(record.destroyMenu(menu));
    // The first call ended the handle, so the second must report failure.
    EXPECT_FALSE(record.destroyMenu(menu));
}

}  // namespace split_button_test
