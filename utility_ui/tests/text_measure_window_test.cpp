/*
 * Checks that text measured through a window handle matches text measured on a device context made
 * directly, and that a missing window yields a zero size. The same strings and font go down both
 * routes, so the figures need no fixed pixel values.
 */
#include <gtest/gtest.h>

#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "utility_ui/font_sizes.h"
#include "utility_ui/text_measure.h"

namespace text_measure_window_test {

TEST(TextMeasureWindowTest, MeasuresWithANewContextsDefaultFont)
{
    qm::platform::ui::EnsureApplication();
    CWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "Measure", WS_OVERLAPPED, CRect(0, 0, 80, 40), nullptr, 0));
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    const CSize expected = OSPMeasureTextExtent(&screen, nullptr, "Window text");
    EXPECT_GT(expected.cx, 0);
    EXPECT_EQ(OSPGetTextExtent(w.GetSafeHwnd(), "Window text"), expected);

    auto font = OSPCreateFont("DejaVu Sans", 240, FALSE, FALSE, 0);
    // Two more than the width of "Window", so both calls work on the same tight rectangle.
    const CRect narrow(0, 0, OSPGetTextWidth(&screen, font.get(), "Window") + 2, 100);
    EXPECT_EQ(OSPMeasureTextInWindow(w.GetSafeHwnd(), font.get(), narrow, "Window text", TRUE),
              OSPMeasureText(&screen, font.get(), narrow, "Window text", TRUE));

    // The handle is copied first, so the calls below get a value whose window no longer exists.
    const HWND gone = w.GetSafeHwnd();
    w.DestroyWindow();
    EXPECT_EQ(OSPGetTextExtent(gone, "Window text"), CSize(0, 0));
    EXPECT_EQ(OSPGetTextExtent(nullptr, "Window text"), CSize(0, 0));
    EXPECT_EQ(OSPMeasureTextInWindow(gone, font.get(), narrow, "Window text", TRUE), CSize(0, 0));
}

}  // namespace text_measure_window_test
