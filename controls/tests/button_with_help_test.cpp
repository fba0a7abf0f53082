/*
 * These tests check a push button that draws its own gradient face, picture box, caption,
 * description and optional drop arrow. Geometry is checked by calling Layout with a given client
 * rectangle, which needs no window. Painting is checked by rendering the widget and comparing
 * pixels with colours worked out here from the button's own gradient fields. The hover and focus
 * tests depend on which top-level window is active, so they wait for activation before they send
 * mouse moves or set the focus.
 */
#include "controls/button_with_help.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "platform/ui/dc.h"
#include "platform/ui/gdi_sys_colors.h"
#include "testsupport/event_loop.h"
#include "tooth_chart_test_support.h"

namespace button_with_help_test {

constexpr COLORREF kPictureColor = RGB(250, 20, 20);

// Unpacks a COLORREF, which keeps red in its lowest byte, into the channel order QColor expects.
QColor Colour(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The face colour a gradient gives at column x of a face width wide.
QColor GradientAt(COLORREF from, COLORREF to, int x, int width)
{
    // The offset is cut towards zero before it is added, so the result can differ by one from a
    // rounded blend. From 10 to 5 over 200 columns, column 50 gives -1.25, cut to -1, hence 9. The
    // pixel checks compare exactly, so this arithmetic has to stay in step with the painting.
    const auto channel = [&](int a, int b) { return a + static_cast<int>(static_cast<double>(b - a) / width * x); };
    return QColor(channel(GetRValue(from), GetRValue(to)), channel(GetGValue(from), GetGValue(to)),
                  channel(GetBValue(from), GetBValue(to)));
}

// Owns the visible top-level window that the tests' buttons are created in. Buttons are locals of
// each test, and their parent is destroyed in TearDown.
class ButtonWithHelp : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(owner.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 200), nullptr, 0));
    }
    void TearDown() override { owner.DestroyWindow(); }
    static QImage Shot(CWnd& window)
    {
        CRect r;
        window.GetClientRect(r);
        QImage image(r.Width(), r.Height(), QImage::Format_RGB32);
        window.GetWidget()->render(&image);
        return image;
    }
    // Installs a plain coloured square directly in the button's fields, bypassing SetBitmap and
    // its resources. pictureInfo has to be filled along with picture, as it holds the size the
    // layout tests work with.
    static void GivePicture(COCTRLPButtonWithHelp& button, int size, COLORREF colour)
    {
        auto bitmap = std::make_unique<CBitmap>();
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        bitmap->CreateCompatibleBitmap(&dc, size, size);
        CBitmap* old = dc.SelectObject(bitmap.get());
        dc.FillSolidRect(0, 0, size, size, colour);
        // The bitmap is taken out of the DC before the button receives ownership, so the DC no
        // longer has it selected when it is destroyed.
        dc.SelectObject(old);
        bitmap->GetBitmap(&button.pictureInfo);
        button.picture = std::move(bitmap);
    }
    qm::test::RecordingOwner owner;
};

TEST_F(ButtonWithHelp, SmallPictureIsCentredInTheMinimumBox)
{
    COCTRLPButtonWithHelp button;
    ASSERT_TRUE(button.Create("Caption", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 56), &owner, 10));
    EXPECT_EQ(button.GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW));
    GivePicture(button, 32, kPictureColor);
    button.SetImageBoxMinSize(40, 40);

    CRect box, text, arrow;
    // With the margin of 8, a height of 56 leaves 40 rows, just what the minimum box needs. The
    // box spans 8 to 48, the text starts 5 further on at 53, and it ends at 200 - 8 = 192.
    button.Layout(CRect(0, 0, 200, 56), box, text, arrow);
    EXPECT_EQ(box, CRect(8, 8, 48, 48));
    EXPECT_EQ(text, CRect(53, 8, 192, 48));
    EXPECT_TRUE(arrow.IsRectEmpty());

    const QImage shot = Shot(button);
    // The picture covers 12..43 both ways, the grey box the 4 pixels around it.
    EXPECT_EQ(QColor(shot.pixel(12, 12)), Colour(kPictureColor));
    EXPECT_EQ(QColor(shot.pixel(43, 43)), Colour(kPictureColor));
    for (const QPoint p : {QPoint(11, 20), QPoint(44, 20), QPoint(20, 11), QPoint(20, 44), QPoint(10, 10)})
        EXPECT_EQ(QColor(shot.pixel(p)), QColor(192, 192, 192)) << p.x() << "," << p.y();
}

TEST_F(ButtonWithHelp, LayoutRules)
{
    // One row per layout rule. Unless fitted to the height, the box is centred vertically: (60 -
    // 24) / 2 = 18 down to 42. A minimum size only ever enlarges the box, each direction by
    // itself. The arrow takes 172 to 192 at the right, so the text ends a gap earlier, at 167.
    struct Case {
        const char* name;
        UINT flags;
        int minWidth, minHeight;
        BOOL arrow;
        CRect box, text, arrowRect;
    };
    // A 32 x 24 picture on a 200 x 60 client, margin 8, gap 5, arrow 20.
    const Case cases[] = {
        {"picture size", 0, 0, 0, FALSE, CRect(8, 18, 40, 42), CRect(45, 8, 192, 52), CRect()},
        {"fitted height", COCTRLPButtonWithHelp::kFitBoxHeight, 0, 0, FALSE, CRect(8, 8, 40, 52), CRect(45, 8, 192, 52),
         CRect()},
        {"minimum wider only", COCTRLPButtonWithHelp::kMinimumBox, 50, 0, FALSE, CRect(8, 18, 58, 42),
         CRect(63, 8, 192, 52), CRect()},
        {"minimum smaller than picture", COCTRLPButtonWithHelp::kMinimumBox, 10, 10, FALSE, CRect(8, 18, 40, 42),
         CRect(45, 8, 192, 52), CRect()},
        {"drop arrow", 0, 0, 0, TRUE, CRect(8, 18, 40, 42), CRect(45, 8, 167, 52), CRect(172, 8, 192, 52)},
    };
    // These buttons are never created as windows: Layout works from the fields and the rectangle
    // passed in.
    for (const Case& c : cases) {
        COCTRLPButtonWithHelp button;
        GivePicture(button, 32, kPictureColor);
        // Only the recorded height changes, the bitmap stays 32 x 32. Unequal sides let the cases
        // tell width from height.
        button.pictureInfo.bmHeight = 24;
        button.pictureBoxFlags = c.flags;
        button.minBoxWidth = c.minWidth;
        button.minBoxHeight = c.minHeight;
        button.dropArrowShown = c.arrow;
        CRect box, text, arrow;
        button.Layout(CRect(0, 0, 200, 60), box, text, arrow);
        EXPECT_EQ(box, c.box) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
        EXPECT_EQ(arrow, c.arrowRect) << c.name;
        if (c.arrow) {
            EXPECT_EQ(arrow.left - text.right, 5) << c.name;
        }
    }
}

TEST_F(ButtonWithHelp, HoverFaceOnlyInTheForegroundWindow)
{
    COCTRLPButtonWithHelp button;
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 56), &owner, 11));
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(500, 0, 600, 100), nullptr, 0));
    other.SetForegroundWindow();
    // Activation arrives through the event loop. Without this wait the mouse move could be handled
    // while the owner is still active, and the button would hover.
    ASSERT_TRUE(qm::test::RunUntil([&] { return CWnd::GetActiveWindow() == &other; }, 5000));

    // Column 150, row 5: inside both frames, on the face.
    const QPoint face(150, 5);
    qm::test::SendMouse(button, QEvent::MouseMove, CPoint(100, 30));
    // Gives a hover that arrives late the chance to show up before its absence is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(button.IsHovered());
    EXPECT_EQ(QColor(Shot(button).pixel(face)), GradientAt(button.normalFrom, button.normalTo, 150, 200));

    // Ends the first visit of the mouse, so that the next move counts as a new entry now that the
    // owner is active.
    button.SendMessage(WM_MOUSELEAVE);
    owner.SetForegroundWindow();
    ASSERT_TRUE(qm::test::RunUntil([&] { return CWnd::GetActiveWindow() == &owner; }, 5000));
    qm::test::SendMouse(button, QEvent::MouseMove, CPoint(100, 30));
    ASSERT_TRUE(qm::test::RunUntil([&] { return button.IsHovered() != FALSE; }, 5000));
    EXPECT_EQ(QColor(Shot(button).pixel(face)), GradientAt(button.hoverFrom, button.hoverTo, 150, 200));

    // Sent directly rather than posted, so the hover must be gone when the call returns.
    button.SendMessage(WM_MOUSELEAVE);
    EXPECT_FALSE(button.IsHovered());
    other.DestroyWindow();
}

TEST_F(ButtonWithHelp, DisabledFaceHasNoFocusRingAndEmbossedPicture)
{
    COCTRLPButtonWithHelp button;
    ASSERT_TRUE(button.Create("Caption", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 200, 56), &owner, 12));
    GivePicture(button, 32, RGB(0, 0, 0));
    button.SetImageBoxMinSize(40, 40);
    owner.SetForegroundWindow();
    ASSERT_TRUE(qm::test::RunUntil([&] { return CWnd::GetActiveWindow() == &owner; }, 5000));
    button.SetFocus();
    ASSERT_TRUE(qm::test::RunUntil([&] { return CWnd::GetFocus() == &button; }, 5000));
    // The first picture proves that the focus ring is drawn at all; without it, the check on the
    // disabled face would pass even if there were never a ring.
    QImage shot = Shot(button);
    // The inner frame sits 2 pixels in: yellow while focused.
    EXPECT_EQ(QColor(shot.pixel(100, 2)), QColor(255, 255, 0));

    EXPECT_FALSE(button.EnableControl(FALSE));
    shot = Shot(button);
    EXPECT_NE(QColor(shot.pixel(100, 2)), QColor(255, 255, 0));
    EXPECT_EQ(QColor(shot.pixel(150, 5)), GradientAt(button.disabledFrom, button.disabledTo, 150, 200));
    // The black picture embossed: shadow one pixel down-right, highlight over it.
    EXPECT_EQ(QColor(shot.pixel(12, 12)), Colour(GetSysColor(COLOR_BTNHIGHLIGHT)));
    // The picture covers 12 to 43, so the pixel at 44 can only come from the shadow, shifted by
    // one. At 12 the highlight is visible.
    EXPECT_EQ(QColor(shot.pixel(44, 44)), Colour(GetSysColor(COLOR_BTNSHADOW)));
    EXPECT_TRUE(button.EnableControl(TRUE));
}

TEST_F(ButtonWithHelp, NoCaptionShowsNoDescription)
{
    COCTRLPButtonWithHelp button;
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 56), &owner, 13));
    button.SetTexts("", "A long description line", "help");
    // The description is stored even though the caption is empty; it is only left out of the
    // painting.
    EXPECT_EQ(button.GetHelpText(), CString("help"));
    EXPECT_EQ(button.GetDescription(), CString("A long description line"));
    QImage shot = Shot(button);
    // Each column has its own gradient colour, so the row is compared column by column. A single
    // pixel of text in it would fail the test.
    for (int x = 20; x < 180; ++x)
        ASSERT_EQ(QColor(shot.pixel(x, 40)), GradientAt(button.normalFrom, button.normalTo, x, 200)) << x;

    button.SetTexts("Caption", "A long description line", "help");
    shot = Shot(button);
    // Counts pixels that differ from the bare face, which shows that something is drawn without
    // depending on the font's shapes.
    int textPixels = 0;
    for (int x = 20; x < 180; ++x)
        textPixels += QColor(shot.pixel(x, 44)) != GradientAt(button.normalFrom, button.normalTo, x, 200) ? 1 : 0;
    EXPECT_GT(textPixels, 0) << "the description sits on the bottom of the text area";
}

TEST_F(ButtonWithHelp, SetBitmapFailureLeavesNoPicture)
{
    // No window is created here: loading works on the bare object.
    COCTRLPButtonWithHelp button;
    EXPECT_FALSE(button.SetBitmap(9999, OSP_NO_COLOR));
    EXPECT_FALSE(button.picture);
    EXPECT_TRUE(button.SetBitmap(180, OSP_NO_COLOR));  // the 38 x 38 test picture
    EXPECT_EQ(button.pictureInfo.bmWidth, 38);
    EXPECT_TRUE(button.SetBitmap("TEST_BUTTON_PICTURE", OSP_NO_COLOR));
    EXPECT_FALSE(button.SetBitmap("NO_SUCH_PICTURE", OSP_NO_COLOR));
    // A failed load also drops the picture loaded before it and resets the recorded size, so the
    // old image does not remain.
    EXPECT_EQ(button.pictureInfo.bmWidth, 0);
}

}  // namespace button_with_help_test
