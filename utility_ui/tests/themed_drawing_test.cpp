/*
 * Tests how owner-draw item flags turn into themed button and combo box states, and how those
 * states are painted. The state tests need no window: they pass a filled-in item to static helpers
 * and compare the result. The drawing tests paint onto a canvas of one known colour, then count
 * the pixels that differ from it, which shows both that something was drawn and that it stayed
 * inside its rectangle. A theme helper starts closed, and opens through its own open calls or
 * through a successful draw.
 */
#include "utility_ui/themed_drawing.h"

#include <gtest/gtest.h>

#include "background_test_support.h"

namespace themed_drawing_test {

using namespace drawing_test;

constexpr COLORREF kPaper = RGB(1, 2, 3);

// The item starts zeroed, so its hDC is null until a test sets one.
OSPDrawItem Item(UINT type, UINT state, const CRect& rect)
{
    OSPDrawItem item{};
    item.CtlType = type;
    item.itemState = state;
    item.rcItem = rect;
    return item;
}

// Pixels inside the rectangle that the drawing changed; -1 when it touched
// anything outside.
int ChangedInside(const Canvas& canvas, const CRect& rect)
{
    int changed = 0;
    for (int y = 0; y < canvas.image.height(); ++y) {
        for (int x = 0; x < canvas.image.width(); ++x) {
            // A pixel painted in exactly the paper colour counts as untouched, so the result is a
            // lower bound on what was drawn.
            if (canvas.At(x, y) == kPaper)
                continue;
            if (!rect.PtInRect(CPoint(x, y)))
                return -1;
            ++changed;
        }
    }
    return changed;
}

TEST(ThemeStates, PushButtonStatesFollowTheItemState)
{
    struct Case {
        UINT state;
        bool hot;
        int expected;
    };
    // The rows fix the precedence: selected wins over disabled, disabled over focus and hot, and
    // those over default. Grayed and inactive count as disabled.
    const Case cases[] = {
        {OSP_ODS_SELECTED | OSP_ODS_DEFAULT, false, OSP_PBS_PRESSED},
        {OSP_ODS_SELECTED | OSP_ODS_DISABLED, false, OSP_PBS_PRESSED},
        {OSP_ODS_DISABLED | OSP_ODS_FOCUS, false, OSP_PBS_DISABLED},
        {OSP_ODS_GRAYED, true, OSP_PBS_DISABLED},
        {OSP_ODS_INACTIVE, false, OSP_PBS_DISABLED},
        {OSP_ODS_FOCUS | OSP_ODS_DEFAULT, false, OSP_PBS_HOT},
        {OSP_ODS_HOTLIGHT, false, OSP_PBS_HOT},
        {OSP_ODS_DEFAULT, true, OSP_PBS_HOT},
        {OSP_ODS_DEFAULT, false, OSP_PBS_DEFAULTED},
        {0, false, OSP_PBS_NORMAL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(COSPThemeHelper::PushButtonState(Item(OSP_ODT_BUTTON, c.state, CRect()), c.hot), c.expected) << c.state;
    // An item of another control type gives 0 rather than a button state.
    EXPECT_EQ(COSPThemeHelper::PushButtonState(Item(OSP_ODT_COMBOBOX, 0, CRect()), false), 0);
}

TEST(ThemeStates, ComboBoxStatesNeedTheEditPart)
{
    struct Case {
        UINT state;
        bool hot;
        int expected;
    };
    // Selected wins over disabled here too, yet it gives the normal state: both together make
    // OSP_CBRO_NORMAL, while disabled without selected beats hot.
    const Case cases[] = {
        {OSP_ODS_COMBOBOXEDIT | OSP_ODS_SELECTED | OSP_ODS_DISABLED, false, OSP_CBRO_NORMAL},
        {OSP_ODS_COMBOBOXEDIT | OSP_ODS_DISABLED, true, OSP_CBRO_DISABLED},
        {OSP_ODS_COMBOBOXEDIT | OSP_ODS_FOCUS, false, OSP_CBRO_HOT},
        {OSP_ODS_COMBOBOXEDIT, true, OSP_CBRO_HOT},
        {OSP_ODS_COMBOBOXEDIT, false, OSP_CBRO_NORMAL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(COSPThemeHelper::ComboBoxState(Item(OSP_ODT_COMBOBOX, c.state, CRect()), c.hot), c.expected) << c.state;
    // Focus would make the edit part hot, but without OSP_ODS_COMBOBOXEDIT the answer is 0.
    EXPECT_EQ(COSPThemeHelper::ComboBoxState(Item(OSP_ODT_COMBOBOX, OSP_ODS_FOCUS, CRect()), false), 0);
    EXPECT_EQ(COSPThemeHelper::ComboBoxState(Item(OSP_ODT_BUTTON, OSP_ODS_COMBOBOXEDIT, CRect()), false), 0);
}

// Members are destroyed in reverse order, so the child button goes before its parent.
class ThemedDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        top = MakeTopLevel(CRect(0, 0, 200, 100));
        button = MakeChild(top.get(), CRect(10, 10, 90, 40));
    }
    std::unique_ptr<CWnd> top;
    std::unique_ptr<CWnd> button;
};

TEST_F(ThemedDrawing, PartsAreDrawnInsideTheirRectangle)
{
    COSPThemeHelper theme;
    EXPECT_FALSE(theme.IsOpen());
    const CRect rect(5, 5, 85, 35);
    Canvas normal(100, 50, kPaper);
    ASSERT_TRUE(theme.DrawButtonBackground(button.get(), &normal.dc, rect, OSP_PBS_NORMAL, nullptr));
    EXPECT_TRUE(theme.IsOpen());
    // The rectangle is 80 by 30, so more than 1200 of its 2400 pixels must change.
    EXPECT_GT(ChangedInside(normal, rect), rect.Width() * rect.Height() / 2);

    // A selected default button is drawn pressed, unlike the normal one.
    Canvas pressed(100, 50, kPaper);
    const OSPDrawItem item = Item(OSP_ODT_BUTTON, OSP_ODS_SELECTED | OSP_ODS_DEFAULT, rect);
    ASSERT_TRUE(theme.DrawPushButton(button.get(), &pressed.dc, &item, nullptr, 0, false));
    EXPECT_GT(ChangedInside(pressed, rect), 0);
    EXPECT_NE(pressed.image, normal.image);
    Canvas explicitPressed(100, 50, kPaper);
    ASSERT_TRUE(theme.DrawButtonBackground(button.get(), &explicitPressed.dc, rect, OSP_PBS_PRESSED, nullptr));
    EXPECT_EQ(explicitPressed.image, pressed.image);

    // The clip rectangle limits the drawing.
    Canvas clipped(100, 50, kPaper);
    const CRect clip(20, 5, 40, 35);
    ASSERT_TRUE(theme.DrawButtonBackground(button.get(), &clipped.dc, rect, OSP_PBS_NORMAL, &clip));
    // Passing the clip instead of the full rectangle makes a single pixel drawn outside it turn
    // the count into -1 and fail the check.
    EXPECT_GT(ChangedInside(clipped, clip), 0);

    theme.CloseTheme();
    EXPECT_FALSE(theme.IsOpen());
}

TEST_F(ThemedDrawing, ComboBoxPartOnTheItemsOwnContext)
{
    COSPThemeHelper theme;
    ASSERT_TRUE(theme.OpenComboBoxTheme(button.get()));
    const CRect rect(2, 2, 98, 26);
    Canvas canvas(100, 30, kPaper);
    OSPDrawItem item = Item(OSP_ODT_COMBOBOX, OSP_ODS_COMBOBOXEDIT, rect);
    // No device context is passed to DrawComboBoxItem, so the item must carry it.
    item.hDC = canvas.dc.GetSafeHdc();
    ASSERT_TRUE(theme.DrawComboBoxItem(button.get(), &item, nullptr, 0, false));
    EXPECT_GT(ChangedInside(canvas, rect), 0);

    // A list item of the combo box is not its edit part.
    item.itemState = 0;
    EXPECT_FALSE(theme.DrawComboBoxItem(button.get(), &item, nullptr, 0, false));
}

TEST_F(ThemedDrawing, NothingWithoutWindowOrContext)
{
    COSPThemeHelper theme;
    Canvas canvas(100, 50, kPaper);
    const CRect rect(5, 5, 85, 35);
    EXPECT_FALSE(theme.DrawButtonBackground(nullptr, &canvas.dc, rect, OSP_PBS_NORMAL, nullptr));
    EXPECT_FALSE(theme.DrawButtonBackground(button.get(), nullptr, rect, OSP_PBS_NORMAL, nullptr));
    // The refused calls must not leave a theme open behind them.
    EXPECT_FALSE(theme.IsOpen());
    EXPECT_EQ(ChangedInside(canvas, rect), 0);
    EXPECT_FALSE(theme.OpenButtonTheme(nullptr));
    // With the theme open, the refusal below comes from the item's type and not from a closed
    // theme.
    EXPECT_TRUE(theme.EnsureButtonTheme(button.get()));
    const OSPDrawItem notAButton = Item(OSP_ODT_COMBOBOX, 0, rect);
    EXPECT_FALSE(theme.DrawPushButton(button.get(), &canvas.dc, &notAButton, nullptr, 0, false));
    EXPECT_EQ(ChangedInside(canvas, rect), 0);
}

}  // namespace themed_drawing_test
