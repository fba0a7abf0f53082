/*
 * Checks how a global font size, in tenths of a point, turns into the font of a window and into a
 * font description. Applying it picks a shared font object for the current size and gives it to
 * the window, so changing the size later affects newly styled windows and leaves earlier ones
 * alone. Heights are compared as negative numbers, where a larger font has the lower value.
 */
#include <gtest/gtest.h>

#include "controls/dialog_styling.h"
#include "controls/program_look.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "utility_ui/font_sizes.h"

namespace interface_font_test {

class InterfaceFont : public ::testing::Test {
protected:
    void SetUp() override { qm::platform::ui::EnsureApplication(); }
    // The size is a global, so it is put back to 0, meaning not configured, for the tests that
    // follow.
    void TearDown() override { interfaceFontSize = 0; }
    // A null font is recorded as a failure and gives height 0, which lets the calling test go on
    // without dereferencing it.
    static LONG HeightOf(CFont* font)
    {
        LOGFONT description{};
        EXPECT_NE(font, nullptr);
        if (font)
            font->GetLogFont(&description);
        return description.lfHeight;
    }
};

TEST_F(InterfaceFont, EarlierWindowsKeepTheirFontWhenTheSizeChanges)
{
    CWnd first, second, third;
    for (CWnd* w : {&first, &second, &third})
        ASSERT_TRUE(w->CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    interfaceFontSize = 120;
    ApplyInterfaceFont(&first);
    CFont* twelve = first.GetFont();
    ASSERT_NE(twelve, nullptr);
    const LONG twelveHeight = HeightOf(twelve);

    interfaceFontSize = 180;
    ApplyInterfaceFont(&second);
    ASSERT_NE(second.GetFont(), nullptr);
    // A second size must bring a second object. Changing or deleting the first would pull the font
    // from under the window that still uses it.
    EXPECT_NE(second.GetFont(), twelve);
    // The first window's font is still the live 12-point object.
    EXPECT_EQ(first.GetFont(), twelve);
    EXPECT_EQ(HeightOf(first.GetFont()), twelveHeight);
    EXPECT_LT(HeightOf(second.GetFont()), twelveHeight) << "18 points are taller (more negative)";

    interfaceFontSize = 120;
    ApplyInterfaceFont(&third);
    EXPECT_EQ(third.GetFont(), twelve) << "one font object per size";

    interfaceFontSize = 0;
    ApplyInterfaceFont(&third);
    EXPECT_EQ(third.GetFont(), twelve) << "no configured size leaves the window as it is";
    EXPECT_EQ(OCTRLPInterfaceFontOfSize(0), nullptr);
    // A null window is accepted and ignored.
    ApplyInterfaceFont(nullptr);
    for (CWnd* w : {&first, &second, &third})
        w->DestroyWindow();
}

// With no size configured the description falls back to 100, ten points, although applying the
// font to a window does nothing in that state. A configured 80 or 200 is used as it is.
TEST_F(InterfaceFont, LogFontFollowsTheSizeOrTenPoints)
{
    struct Case {
        int configured;
        int size;
    };
    for (const Case c : {Case{0, 100}, Case{80, 80}, Case{200, 200}}) {
        interfaceFontSize = c.configured;
        LOGFONT font{};
        GetInterfaceLogFont(font);
        LOGFONT expected = OSPMakeLogFont("MS Shell Dlg", c.size, FALSE, FALSE, CLEARTYPE_QUALITY);
        OSPFontPointsToHeightForDisplay(expected);
        EXPECT_EQ(font.lfHeight, expected.lfHeight) << c.configured;
        EXPECT_LT(font.lfHeight, 0) << c.configured;
        EXPECT_EQ(font.lfWeight, 400);
        EXPECT_EQ(font.lfQuality, CLEARTYPE_QUALITY);
        EXPECT_STREQ(font.lfFaceName, "MS Shell Dlg");
    }
}

}  // namespace interface_font_test
