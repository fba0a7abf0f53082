// KoLib's window text given the handles of windows the UI layer makes, in a
// process whose application the UI layer owns, as in the main program.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

#include "platform/ui/static_ctrl.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "testsupport/event_loop.h"
#include "window_text.h"

namespace window_handle_test {

// SetUp runs before each test, so the application exists before any window is made.
class UiLayerWindowHandle : public ::testing::Test {
protected:
    void SetUp() override { qm::platform::ui::EnsureApplication(); }
};

// No parent and WS_POPUP make the window top-level. The title goes in as UTF-8 bytes, and a failed
// creation comes back as false so that the caller can stop its test.
bool MakePopup(CWnd& window, const char* title)
{
    return window.CreateEx(0, "", title, WS_POPUP, CRect(0, 0, 40, 20), nullptr, 0) != FALSE;
}

TEST_F(UiLayerWindowHandle, GivesTheTextOfTopLevelWindowsAndControlsInUtf16)
{
    struct Case {
        std::string text;
        std::u16string expected;
    };
    // The third row has characters of one to four UTF-8 bytes; its last one lies above U+FFFF and
    // takes two UTF-16 units. The 3000 characters would show a fixed-size buffer cutting the text.
    const Case cases[] = {
        {"", u""},
        {"Patient list", u"Patient list"},
        {"Z\xC3\xA4hne \xE2\x80\x93 \xE6\xAD\xAF \xF0\x9F\xA6\xB7", u"Z\u00E4hne \u2013 \u6B6F \U0001F9B7"},
        {std::string(3000, 'x'), std::u16string(3000, u'x')},
    };
    for (const Case& c : cases) {
        CWnd window;
        ASSERT_TRUE(MakePopup(window, c.text.c_str()));
        EXPECT_EQ(Vu::GetWindowText(window.GetSafeHwnd()), c.expected);

        CStatic label;
        ASSERT_TRUE(label.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 30, 10), &window, 100));
        // The label starts empty, so the expected text can only come from this later change.
        label.SetWindowText(c.text.c_str());
        EXPECT_EQ(Vu::GetWindowText(label.GetSafeHwnd()), c.expected);
    }
}

TEST_F(UiLayerWindowHandle, AnswersFromOtherThreadsThroughTheUiThread)
{
    CWnd window;
    ASSERT_TRUE(MakePopup(window, "Study \xC3\xBC"));
    const HWND handle = window.GetSafeHwnd();
    // The worker gets only the handle value. This thread must keep running events meanwhile:
    // calling get() at once would block the very thread that answers.
    std::future<std::u16string> text = std::async(std::launch::async, [handle] { return Vu::GetWindowText(handle); });
    ASSERT_TRUE(qm::test::RunUntil(
        [&] { return text.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(text.get(), u"Study \u00FC");
}

TEST_F(UiLayerWindowHandle, AStaleOrUnknownHandleGivesNoText)
{
    EXPECT_EQ(Vu::GetWindowText(nullptr), u"");
    // Kept outside the block so that the handle can be tried after DestroyWindow and again after
    // the CWnd itself is gone.
    HWND stale = nullptr;
    {
        CWnd window;
        ASSERT_TRUE(MakePopup(window, "gone"));
        stale = window.GetSafeHwnd();
        EXPECT_EQ(Vu::GetWindowText(stale), u"gone");
        ASSERT_TRUE(window.DestroyWindow());
        EXPECT_EQ(Vu::GetWindowText(stale), u"");
    }
    EXPECT_EQ(Vu::GetWindowText(stale), u"");
    // A number the table never handed out, and an address of a window object.
    CWnd other;
    ASSERT_TRUE(MakePopup(other, "object"));
    EXPECT_EQ(Vu::GetWindowText(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFFFFF0))), u"");
    EXPECT_EQ(Vu::GetWindowText(reinterpret_cast<HWND>(&other)), u"");
}

}  // namespace window_handle_test
