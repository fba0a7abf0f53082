/*
 * These tests cover a static label that keeps its own text, builds its font from a description,
 * and paints text or an icon over a coloured background. Text is checked through window messages,
 * placement through the free layout function, and painting by counting or reading pixels of a
 * rendered image. All but one of the checks use the fixture's label, whose 200 x 60 client area is
 * the base for the sizes expected.
 */
#include "controls/color_static.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>

#include <cstring>

#include "platform/ui/dc.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/gdi_sys_colors.h"
#include "platform/ui/icon.h"
#include "tooth_chart_test_support.h"

namespace color_static_test {

// Sets a white background, so that any other colour in a picture of the label comes from its text
// or icon.
class ColorStaticTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(owner.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
        ASSERT_TRUE(label.Create("Patient", WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 70), &owner, 5));
        label.background.SetColor(RGB(255, 255, 255));
    }
    void TearDown() override { owner.DestroyWindow(); }
    QImage Shot()
    {
        CRect client;
        label.GetClientRect(&client);
        QImage image(client.Width(), client.Height(), QImage::Format_RGB32);
        label.GetWidget()->render(&image);
        return image;
    }
    // Counts exact matches only: blended pixels at the edges of smoothed letters are left out,
    // which is why the tests ask for more than 20 rather than an exact number.
    int Count(const QImage& image, QColor colour)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += QColor(image.pixel(x, y)) == colour ? 1 : 0;
        return n;
    }
    qm::test::RecordingOwner owner;
    COCTRLPColorStatic label;
};

TEST_F(ColorStaticTest, KeepsItsTextOutOfTheWindowAndCopiesItSafely)
{
    EXPECT_EQ(label.text, CString("Patient"));
    EXPECT_EQ(label.GetWindowTextLength(), 7);
    label.SetWindowText("Zähne");  // "ä" is two bytes
    EXPECT_EQ(label.text, CString("Zähne"));
    EXPECT_EQ(label.GetWindowTextLength(), 6);
    char buffer[8];
    // The size includes the terminating zero, and a two-byte character is never split. Size 3 has
    // room for two bytes, but those would be "Z" and half of "ä", so just one is copied. Size 4
    // holds both letters, 3 bytes. Size 1 holds only the terminator.
    const struct {
        WPARAM size;
        LRESULT copied;
        const char* expected;
    } cases[] = {{8, 6, "Zähne"}, {3, 1, "Z"}, {4, 3, "Zä"}, {1, 0, ""}};
    for (const auto& c : cases) {
        // The filler leaves no zero in the buffer, so the string compare succeeds only if the
        // label wrote the terminator itself.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(label.SendMessage(WM_GETTEXT, c.size, reinterpret_cast<LPARAM>(buffer)), c.copied) << c.size;
        EXPECT_STREQ(buffer, c.expected) << c.size;
    }
    label.SetWindowText("");
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(label.SendMessage(WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer)), 0);
    EXPECT_EQ(buffer[0], 'x');  // an empty static leaves the buffer as it was
}

// A label that is shown once is painted once: its background erase during
// the paint must not ask for the next paint.
TEST_F(ColorStaticTest, APaintDoesNotAskForAnother)
{
    int paints = 0;
    struct Counter : QObject {
        int* count;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++*count;
            // Returning false lets the paint go on to the label; swallowing it would hide a
            // repaint that the painting itself causes.
            return false;
        }
    } counter;
    counter.count = &paints;
    label.GetWidget()->installEventFilter(&counter);
    label.Invalidate(FALSE);
    // Many rounds, because a paint that asks for another one would show up again in a later round.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    label.GetWidget()->removeEventFilter(&counter);
    EXPECT_LE(paints, 1);
}

TEST_F(ColorStaticTest, FontSizeInTenthsBecomesAHeightOnce)
{
    CClientDC display(&label);
    const int dpi = display.GetDeviceCaps(LOGPIXELSY);
    // A height of 0 asks BuildFont to work the height out from lfWidth, which then holds the size
    // in tenths of a point. At 96 dpi, 120 gives 96 * 120 / -720 = -16. Afterwards lfWidth is
    // cleared, so it does not act as a character width.
    label.fontDescription.lfHeight = 0;
    label.fontDescription.lfWidth = 120;
    ASSERT_NE(label.BuildFont(), nullptr);
    EXPECT_EQ(label.fontDescription.lfHeight, dpi * 120 / -720);
    if (dpi == 96) {
        EXPECT_EQ(label.fontDescription.lfHeight, -16);
    }
    EXPECT_EQ(label.fontDescription.lfWidth, 0);
    label.ResetFont();
    ASSERT_NE(label.BuildFont(), nullptr);
    EXPECT_EQ(label.fontDescription.lfHeight, dpi * 120 / -720);  // stays until set to 0 again
}

TEST_F(ColorStaticTest, WrappedTextIsPlacedAsABlock)
{
    CClientDC dc(&label);
    CFont* old = dc.SelectObject(label.BuildFont());
    const CString three = "one\ntwo\nthree";
    CRect measured(0, 0, 200, 0);
    // DT_CALCRECT draws nothing and only sets the rectangle's height, so the expected positions
    // follow whatever font is in use.
    dc.DrawText(three, &measured, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
    const int block = measured.Height();
    ASSERT_GT(block, 0);
    const CRect box(0, 0, 200, 3 * block);
    // The box is three blocks high: centring leaves one block above the text, and the bottom case
    // leaves two less the margin of 4. The flags handled by the layout itself are removed from the
    // result, since DrawText honours DT_VCENTER and DT_BOTTOM only for single lines.
    const struct {
        UINT flags;
        int top;
        UINT dropped;
    } cases[] = {
        {DT_WORDBREAK | DT_VCENTER | DT_SINGLELINE | DT_CENTER, block, DT_VCENTER | DT_SINGLELINE},
        {DT_WORDBREAK | DT_BOTTOM, 2 * block - 4, DT_BOTTOM},  // bottom margin 4
        {DT_SINGLELINE | DT_VCENTER, 0, 0},                     // DrawText centres a single line itself
    };
    for (const auto& c : cases) {
        CRect placed;
        UINT flags = 0;
        OCTRLPLayoutStaticText(&dc, three, box, c.flags, 0, 0, 0, c.flags & DT_BOTTOM ? 4 : 0, placed, flags);
        EXPECT_EQ(placed.top, c.top) << c.flags;
        EXPECT_EQ(flags, c.flags & ~c.dropped) << c.flags;
    }
    // Taller than the box: a bottom-aligned text starts at the top.
    CRect placed;
    UINT flags = 0;
    // Half a block less a whole one would put the top above the box; it is held at 0, so the first
    // lines stay visible and the end is what gets cut off.
    OCTRLPLayoutStaticText(&dc, three, CRect(0, 0, 200, block / 2), DT_WORDBREAK | DT_BOTTOM, 0, 0, 0, 0, placed,
                           flags);
    EXPECT_EQ(placed.top, 0);
    dc.SelectObject(old);
}

TEST_F(ColorStaticTest, PaintsTextEmbossedWhenDisabledAndIconsInPlaceOfText)
{
    label.SetTextAndFont("WWWW", RGB(200, 0, 0), TRUE);
    const QColor red(200, 0, 0);
    EXPECT_GT(Count(Shot(), red), 20);
    label.EnableControl(FALSE);
    const QImage disabled = Shot();
    EXPECT_EQ(Count(disabled, red), 0);
    // Disabled text keeps none of its own colour; its shadow is drawn in the system's button
    // shadow colour.
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    EXPECT_GT(Count(disabled, QColor(GetRValue(shadow), GetGValue(shadow), GetBValue(shadow))), 20);
    label.EnableControl(TRUE);
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(QColor(0, 0, 255));
    label.icon = qm::ui::CreateIconFromImage(image);
    label.Invalidate(FALSE);
    const QImage withIcon = Shot();
    EXPECT_EQ(Count(withIcon, red), 0);
    EXPECT_EQ(QColor(withIcon.pixel(8, 8)), QColor(0, 0, 255));
    // Just right of the 16 pixel icon the background shows: the icon is drawn unscaled at the
    // left, with no text beside it.
    EXPECT_EQ(QColor(withIcon.pixel(20, 8)), QColor(255, 255, 255));
    // The test created the icon and destroys it; clearing the field keeps the label from holding a
    // dead handle.
    DestroyIcon(label.icon);
    label.icon = nullptr;
}

TEST_F(ColorStaticTest, ShrinksToItsTextButNeverGrows)
{
    label.SetWindowText("Hi");
    label.ShrinkToText();
    CRect client;
    label.GetClientRect(&client);
    const int narrowed = client.Width();
    EXPECT_LT(narrowed, 200);
    // For a text as short as "Hi" the label stops at the width of "Wy", in the label's own font.
    // The height is left alone.
    EXPECT_EQ(narrowed, label.GetTextSize(TRUE, "Wy").cx);
    EXPECT_EQ(client.Height(), 60);
    label.SetWindowText("A much longer text than fits");
    label.ShrinkToText();
    label.GetClientRect(&client);
    EXPECT_EQ(client.Width(), narrowed);
    // Without a window, measuring yields an empty size instead of failing.
    COCTRLPColorStatic unborn;
    EXPECT_EQ(unborn.GetTextSize(TRUE, "Wy"), CSize(0, 0));
}

}  // namespace color_static_test
