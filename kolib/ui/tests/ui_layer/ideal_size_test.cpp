// Ko_GetIdealWindowSize over the UI layer's standard controls made by class
// name, measured with the font each window was given; the expected values
// come from the same font's metrics in the window system.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QWidget>

#include <climits>
#include <cstring>
#include <string>

#include "Ko/Controls.h"
#include "platform/mul_div.h"
#include "platform/common_control_messages.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/control_styles.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/gdi_font.h"
#include "platform/ui/list_box.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/window_procedure.h"
#include "platform/ui/wnd.h"

namespace ideal_size_test {

// Builds standard controls by class name inside a popup host, gives them one shared font, and
// compares the size Ko_GetIdealWindowSize reports with a size worked out from that font. Make
// creates a control and sends it the font, Ideal asks for its size and unpacks the answer, and
// Calc and Metrics supply the expected side by selecting the same font into the control's own
// device context. SetUp must have created the font before Make runs, or the two sides would be
// measured in different fonts.
struct Size {
    int width;
    int height;
};

// Width sits in the low 32 bits and height in the high 32: 0x0000000E00000000 unpacks to width 0,
// height 14. A maximum of 0 sets no limit, as the progress bar test shows.
Size Ideal(HWND window, int maximum = 0)
{
    const uint64_t packed = Ko_GetIdealWindowSize(window, nullptr, maximum);
    return {static_cast<int>(static_cast<uint32_t>(packed)), static_cast<int>(static_cast<uint32_t>(packed >> 32))};
}

class IdealSizeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(host.CreateEx(0, "", "Host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
        LOGFONT description{};
        // A negative height asks for a character height of 13 rather than a cell height, so
        // tmHeight, which includes internal leading, can come out larger than 13.
        description.lfHeight = -13;
        std::strcpy(description.lfFaceName, "DejaVu Sans");
        ASSERT_TRUE(font.CreateFontIndirect(&description));
    }
    HWND Make(const char* className, const char* text, DWORD style)
    {
        const HWND window = CreateWindowEx(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 100, 20,
                                           host.GetSafeHwnd(), nullptr, nullptr, nullptr);
        EXPECT_NE(window, nullptr);
        SendMessage(window, WM_SETFONT, reinterpret_cast<WPARAM>(font.GetSafeHandle()), TRUE);
        return window;
    }
    // DrawText's DT_CALCRECT in the window's font.
    Size Calc(HWND window, const char* text, UINT format, int width = 0)
    {
        CClientDC dc(CWnd::FromHandle(window));
        CFont* old = dc.SelectObject(&font);
        // With DT_WORDBREAK the starting width is the limit to wrap at and the bottom grows with
        // the lines; with DT_SINGLELINE the right edge moves to fit the text, so a width of 0 does
        // no harm there.
        CRect r(0, 0, width, 0);
        dc.DrawText(text, -1, &r, format | DT_CALCRECT);
        dc.SelectObject(old);
        return {r.Width(), r.Height()};
    }
    TEXTMETRIC Metrics(HWND window)
    {
        CClientDC dc(CWnd::FromHandle(window));
        CFont* old = dc.SelectObject(&font);
        TEXTMETRIC tm{};
        dc.GetTextMetrics(&tm);
        dc.SelectObject(old);
        return tm;
    }

    CWnd host;
    CFont font;
};

TEST_F(IdealSizeTest, ANullWindowAndUnknownClassesAreEmpty)
{
    EXPECT_EQ(Ko_GetIdealWindowSize(nullptr, nullptr, 0), 0u);
    EXPECT_EQ(Ko_GetIdealWindowSize(host.GetSafeHwnd(), nullptr, 0), 0u);
}

TEST_F(IdealSizeTest, EditsAreFourteenHighUnlessMultiLineAndTrackbarsFifteen)
{
    const Size single = Ideal(Make("Edit", "", 0));
    EXPECT_EQ(single.width, 0);
    EXPECT_EQ(single.height, 14);
    const Size multi = Ideal(Make("Edit", "", ES_MULTILINE));
    EXPECT_EQ(multi.width, 0);
    EXPECT_EQ(multi.height, 0);
    const Size track = Ideal(Make("msctls_trackbar32", "", 0));
    EXPECT_EQ(track.width, 0);
    EXPECT_EQ(track.height, 15);
}

TEST_F(IdealSizeTest, ComboBoxesTakeTheirLongestItemAndTheScrollBar)
{
    const HWND window = Make("ComboBox", "", CBS_DROPDOWNLIST);
    auto* combo = dynamic_cast<CComboBox*>(CWnd::FromHandle(window));
    ASSERT_NE(combo, nullptr);
    // The longest text, 12 characters, is neither first nor last, so taking an end item instead of
    // the longest would fail.
    combo->AddString("abc");
    combo->AddString("twelve chars");
    combo->AddString("seven c");
    const TEXTMETRIC tm = Metrics(window);
    const Size size = Ideal(window);
    // Multiplication runs before the division: with an average width of 7 this is 12 * 7 * 13 =
    // 1092, then 1092 / 10 = 109, plus the scroll bar. Dividing 13 by 10 first would give 1.
    EXPECT_EQ(size.width, 12 * tm.tmAveCharWidth * 13 / 10 + GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(size.height, MulDiv(14, tm.tmHeight, 8));
}

TEST_F(IdealSizeTest, ListBoxesTakeTheLongestItemInWidestCharacters)
{
    const HWND window = Make("ListBox", "", 0);
    auto* list = dynamic_cast<CListBox*>(CWnd::FromHandle(window));
    ASSERT_NE(list, nullptr);
    list->AddString("four");
    list->AddString("sixsix");
    const Size size = Ideal(window);
    // Six characters of "sixsix" at the font's widest character, not at the average width used for
    // combo boxes.
    EXPECT_EQ(size.width, 6 * Metrics(window).tmMaxCharWidth);
    EXPECT_EQ(size.height, 0);
}

TEST_F(IdealSizeTest, ProgressBarsAreCutToTheMaximumWidth)
{
    const HWND window = Make("msctls_progress32", "", 0);
    const TEXTMETRIC tm = Metrics(window);
    // Makes sure that 100 really cuts something: with an average width of 7 the full width is 237
    // * 7 / 4, rounded to 415.
    ASSERT_GT(MulDiv(237, tm.tmAveCharWidth, 4), 100);
    EXPECT_EQ(Ideal(window, 100).width, 100);
    EXPECT_EQ(Ideal(window, 0).width, MulDiv(237, tm.tmAveCharWidth, 4));
    EXPECT_EQ(Ideal(window, 0).height, MulDiv(9, tm.tmHeight, 8));
}

TEST_F(IdealSizeTest, StaticsWrapTheirWordsAtTheMaximumWidth)
{
    const HWND window = Make("Static", "Patient name and birth date", SS_LEFT);
    const Size line = Ideal(window);
    const Size calc = Calc(window, "Patient name and birth date", DT_SINGLELINE);
    EXPECT_EQ(line.width, calc.width);
    EXPECT_EQ(line.height, calc.height);
    const Size wrapped = Ideal(window, 50);
    const Size calcWrapped = Calc(window, "Patient name and birth date", DT_WORDBREAK, 50);
    EXPECT_LE(wrapped.width, 50);
    // More than two line heights means at least three lines at a width of 50, so a single wrap is
    // not enough.
    EXPECT_GT(wrapped.height, 2 * calc.height);
    EXPECT_EQ(wrapped.height, calcWrapped.height);
}

TEST_F(IdealSizeTest, ButtonsAnswerTheirOwnIdealSizeAndGroupBoxesNone)
{
    const HWND push = Make("Button", "Send", BS_PUSHBUTTON);
    const QSize hint = CWnd::FromHandle(push)->GetWidget()->sizeHint();
    EXPECT_EQ(Ideal(push).width, hint.width());
    EXPECT_EQ(Ideal(push).height, hint.height());
    EXPECT_EQ(Ideal(push, 10).width, 10);
    const Size group = Ideal(Make("Button", "Group", BS_GROUPBOX));
    EXPECT_EQ(group.width, 0);
    EXPECT_EQ(group.height, 0);
    const HWND tri = Make("Button", "Maybe", BS_AUTO3STATE);
    // The format allows wrapping from a width of 0, but "Maybe" is one word, so the rectangle
    // widens to hold it.
    EXPECT_EQ(Ideal(tri).width, Calc(tri, "Maybe", DT_WORDBREAK).width + GetSystemMetrics(SM_CXMENUCHECK) +
                                    GetSystemMetrics(SM_CXEDGE) + 1);
}

TEST_F(IdealSizeTest, ExtendedComboBoxesTakeTheLongestItemInWidestCharacters)
{
    for (const DWORD style : {DWORD(CBS_DROPDOWNLIST), DWORD(CBS_SIMPLE)}) {
        const HWND window = Make("ComboBoxEx32", "", style);
        // Copied by value because pszText takes a writable pointer, while the list's elements are
        // const. The copy outlives the synchronous SendMessage.
        for (std::u16string text : {std::u16string(u"abc"), std::u16string(u"twelve chars"), std::u16string(u"seven c")}) {
            COMBOBOXEXITEMW item{};
            item.mask = CBEIF_TEXT;
            item.iItem = -1;
            item.pszText = text.data();
            SendMessage(window, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        }
        const TEXTMETRIC tm = Metrics(window);
        const Size size = Ideal(window);
        EXPECT_EQ(size.width, 12 * tm.tmMaxCharWidth);
        EXPECT_EQ(size.height, style == CBS_SIMPLE ? 0 : MulDiv(14, tm.tmHeight, 8));
        EXPECT_EQ(Ideal(window, 40).width, 40);
    }
}

TEST_F(IdealSizeTest, LinksMeasureTheirShownTextWrappedAtTheMaximumWidth)
{
    // The markup without its anchor tag: the tag and its href must add nothing to the measured
    // width.
    const char* shown = "Select the certificate in the store list";
    const HWND window = Make("SysLink", "Select the <a href=\"store\">certificate</a> in the store list", 0);
    const Size line = Ideal(window);
    const Size calc = Calc(window, shown, DT_SINGLELINE);
    EXPECT_EQ(line.width, calc.width);
    EXPECT_EQ(line.height, calc.height);
    EXPECT_EQ(Ideal(window, -1).width, line.width);  // negative: no limit
    const Size wrapped = Ideal(window, 90);
    EXPECT_LE(wrapped.width, 90);
    EXPECT_GE(wrapped.height, 3 * calc.height);
}

}  // namespace ideal_size_test
