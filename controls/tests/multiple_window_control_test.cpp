/*
 * Tests a control that shows one pane at a time between upright buttons, one button per entry.
 * Activating an entry or changing a button marks the layout as stale, and the next paint places
 * the buttons and the active pane. Tests therefore make a change, call Arrange to force that
 * paint, and then read positions in the control's coordinates. Keys 1 to 3 are the fixture's
 * entries, while key 0 is the extra first button, which exists once its caption is set. Drawing
 * and font fitting are checked through images and text measurements.
 */
#include "controls/multiple_window_control.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/ui/dc.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/ui_application.h"
#include "tooth_chart_test_support.h"

namespace multiple_window_control_test {

// A pane that fills itself with one colour.
class ColorPane : public CWnd {
public:
    explicit ColorPane(COLORREF c) : color(c) {}
    COLORREF color;

protected:
    void OnPaint() override
    {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(client);
        dc.FillSolidRect(client, color);
    }
};

// Builds a 400 x 300 control holding three entries whose buttons start 60 pixels wide. The vector
// does not delete the panes; its pointers are valid only as long as the entries keep them.
class MultipleWindows : public ::testing::Test {
protected:
    static constexpr int kWidth = 400, kHeight = 300;
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(owner.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 500, 400), nullptr, 0));
        ASSERT_TRUE(control.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(20, 30, 20 + kWidth, 30 + kHeight),
                                   &owner, 9));
        for (int i = 0; i < 3; ++i) {
            panes.push_back(new ColorPane(RGB(60 * i, 200, 90)));
            // The panes start hidden, without WS_VISIBLE, so a pane seen later was shown by the
            // control. Their small rectangle is replaced when they are arranged.
            ASSERT_TRUE(panes.back()->Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), &control, 100 + i));
            // The last argument hands the pane to its entry, which destroys it when the entries
            // are removed.
            control.SetEntry(i + 1, captions[i], panes.back(), TRUE);
        }
    }
    void TearDown() override
    {
        control.DestroyWindow();
        owner.DestroyWindow();
    }
    CRect InControl(CWnd* window)
    {
        CRect r;
        window->GetWindowRect(r);
        control.ScreenToClient(r);
        return r;
    }
    // The key must have an entry, because a lookup without create gives null for a missing one and
    // InControl dereferences it.
    CRect Button(int key) { return InControl(control.GetEntry(key, FALSE)); }
    // Call this after a change that marks the layout stale; a second call in a row would fail the
    // first assertion. That assertion also catches a change that forgets to ask for a new layout.
    void Arrange()
    {
        // The arrangement runs when the control next paints.
        ASSERT_TRUE(control.layoutNeeded);
        QImage shot(kWidth, kHeight, QImage::Format_RGB32);
        // Rendering into an image paints at once, without waiting for the event loop.
        control.GetWidget()->render(&shot);
        ASSERT_FALSE(control.layoutNeeded);
    }

    const char* captions[3] = {"Images", "Notes", "Charts"};
    CWnd owner;
    COCTRLPMultipleWindowControl control;
    std::vector<ColorPane*> panes;  // owned by their entries
};

TEST_F(MultipleWindows, ButtonsStandLeftUpToTheActiveOneAndRightAfterIt)
{
    const int w = 60;  // new button width 50 plus both margins
    struct Case {
        int activeKey;
        std::vector<CRect> buttons;  // keys 1, 2, 3
        CRect pane;
    };
    // With key 2 active, buttons 1 and 2 fill 0 to 120 and button 3 takes 340 to 400, leaving 120
    // to 340 for the pane.
    const Case cases[] = {
        {2, {CRect(0, 0, w, kHeight), CRect(w, 0, 2 * w, kHeight), CRect(kWidth - w, 0, kWidth, kHeight)},
         CRect(2 * w, 0, kWidth - w, kHeight)},
        {3, {CRect(0, 0, w, kHeight), CRect(w, 0, 2 * w, kHeight), CRect(2 * w, 0, 3 * w, kHeight)},
         CRect(3 * w, 0, kWidth, kHeight)},
        {1, {CRect(0, 0, w, kHeight), CRect(kWidth - 2 * w, 0, kWidth - w, kHeight), CRect(kWidth - w, 0, kWidth, kHeight)},
         CRect(w, 0, kWidth - 2 * w, kHeight)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.activeKey);
        control.Activate(c.activeKey);
        Arrange();
        ASSERT_EQ(control.GetActiveEntry(), control.GetEntry(c.activeKey, FALSE));
        for (int key = 1; key <= 3; ++key) {
            EXPECT_EQ(Button(key), c.buttons[static_cast<size_t>(key - 1)]) << key;
            EXPECT_TRUE(control.GetEntry(key, FALSE)->IsWindowVisible());
            EXPECT_EQ(panes[static_cast<size_t>(key - 1)]->IsWindowVisible(), key == c.activeKey) << key;
        }
        EXPECT_EQ(InControl(control.GetEntryWindow(c.activeKey)), c.pane);
    }

    // The first button stands left of all and never owns the middle.
    control.SetFirstCaption("Patient");
    // Button 0 pushes the left group along by 60, so the pane now runs from 180 to 340.
    control.Activate(2);
    Arrange();
    EXPECT_EQ(Button(0), CRect(0, 0, w, kHeight));
    EXPECT_EQ(Button(1), CRect(w, 0, 2 * w, kHeight));
    EXPECT_EQ(Button(2), CRect(2 * w, 0, 3 * w, kHeight));
    EXPECT_EQ(Button(3), CRect(kWidth - w, 0, kWidth, kHeight));
    EXPECT_EQ(InControl(panes[1]), CRect(3 * w, 0, kWidth - w, kHeight));
}

TEST_F(MultipleWindows, AClickOnAButtonActivatesItsEntry)
{
    control.Activate(1);
    Arrange();
    // The buttons must have been arranged before this, so that the click point falls inside a
    // button of its final size.
    qm::test::Click(*control.GetEntry(3, FALSE), CPoint(10, 100));
    EXPECT_EQ(control.GetActiveEntry(), control.GetEntry(3, FALSE));
    EXPECT_FALSE(control.GetEntry(1, FALSE)->active);
    // The click changes the active entry at once, but the panes swap when the layout runs.
    Arrange();
    EXPECT_TRUE(panes[2]->IsWindowVisible());
    EXPECT_FALSE(panes[0]->IsWindowVisible());
    EXPECT_EQ(Button(3), CRect(120, 0, 180, kHeight));
}

TEST_F(MultipleWindows, CommandsActivateByIdUnlessAPaneSentThem)
{
    control.Activate(2);
    // A pane's own notification (an edit's change, say) leaves the panes alone.
    control.SendMessage(WM_COMMAND, MAKELONG(100, 0x0300), reinterpret_cast<LPARAM>(panes[0]->GetSafeHwnd()));
    EXPECT_EQ(control.GetActiveEntry(), control.GetEntry(2, FALSE));
    // A menu or accelerator command activates by id.
    control.SendMessage(WM_COMMAND, 3, 0);
    EXPECT_EQ(control.GetActiveEntry(), control.GetEntry(3, FALSE));
    // The first button's click activates none, so the first entry follows.
    control.SetFirstCaption("Patient");
    Arrange();
    qm::test::Click(*control.GetEntry(0, FALSE), CPoint(10, 100));
    // No entry is active between the click and the next paint; the arrangement then picks key 1,
    // not the first button.
    EXPECT_EQ(control.GetActiveEntry(), nullptr);
    Arrange();
    EXPECT_EQ(control.GetActiveEntry(), control.GetEntry(1, FALSE));
}

TEST_F(MultipleWindows, AButtonWiderThanThreeQuartersOfTheControlIsHiddenAndTakesNoSpace)
{
    // 301 of 400 is over the limit of 300; 300 itself is not.
    struct Case {
        int width;
        bool hidden;
    };
    // The limit is 400 * 3 / 4 = 300 and the comparison is strict. The second pass also proves
    // that a button hidden earlier is shown again once it fits.
    for (const Case c : {Case{301, true}, Case{300, false}}) {
        SCOPED_TRACE(c.width);
        COCTRLPMultipleWindowControlEntry* wide = control.GetEntry(1, FALSE);
        // The layout takes each button's width from its window, so resizing the window is how a
        // test sets the width.
        wide->SetWindowPos(nullptr, 0, 0, c.width, kHeight, SWP_NOZORDER);
        control.Activate(2);
        Arrange();
        EXPECT_EQ(wide->IsWindowVisible(), !c.hidden);
        EXPECT_EQ(Button(2).left, c.hidden ? 0 : c.width);
        EXPECT_EQ(Button(3), CRect(kWidth - 60, 0, kWidth, kHeight));
        // The pane is checked in the hidden case alone: with a 300-pixel button the left group
        // ends at 360, past the right button's edge at 340, and no room is left.
        if (c.hidden) {
            EXPECT_EQ(InControl(panes[1]), CRect(60, 0, kWidth - 60, kHeight));
        }
    }
    // Wide after the active entry: hidden, and the right edge stays put.
    control.GetEntry(1, FALSE)->SetWindowPos(nullptr, 0, 0, 60, kHeight, SWP_NOZORDER);
    control.GetEntry(3, FALSE)->SetWindowPos(nullptr, 0, 0, 350, kHeight, SWP_NOZORDER);
    control.Activate(1);
    Arrange();
    EXPECT_FALSE(control.GetEntry(3, FALSE)->IsWindowVisible());
    EXPECT_EQ(Button(2), CRect(kWidth - 60, 0, kWidth, kHeight));
    EXPECT_EQ(InControl(panes[0]), CRect(60, 0, kWidth - 60, kHeight));
}

TEST_F(MultipleWindows, AMissingKeyActivatesNoneUntilTheNextArrangementTakesTheFirst)
{
    control.Activate(3);
    // An unknown key clears the previous choice instead of keeping entry 3 active.
    control.Activate(99);
    EXPECT_EQ(control.GetActiveEntry(), nullptr);
    // The flag on each entry is cleared along with the control's active entry; the two must agree.
    for (int key = 1; key <= 3; ++key)
        EXPECT_FALSE(control.GetEntry(key, FALSE)->active);
    Arrange();
    EXPECT_EQ(control.GetActiveEntry(), control.GetEntry(1, FALSE));
    EXPECT_TRUE(panes[0]->IsWindowVisible());

    // Looking up a missing key without create makes nothing.
    EXPECT_EQ(control.GetEntry(5, FALSE), nullptr);
    EXPECT_EQ(control.GetEntryCount(), 3);
    // Key 0 has no entry here because no first caption was set.
    EXPECT_EQ(control.GetEntry(0, FALSE), nullptr);
    EXPECT_EQ(control.GetEntryWindow(5), nullptr);
    EXPECT_FALSE(control.SetEntryPicture(5, 180, OSP_NO_COLOR));
    // Without a window no entry can be made.
    COCTRLPMultipleWindowControl unmade;
    EXPECT_EQ(unmade.GetEntry(4, TRUE), nullptr);
    EXPECT_EQ(unmade.GetEntryCount(), 0);
}

// The picture's cell (white with a yellow square) drawn by the entry into an image.
QImage DrawEntry(COCTRLPMultipleWindowControlEntry* entry, UINT state)
{
    CRect client;
    entry->GetClientRect(client);
    QImage image(client.Width(), client.Height(), QImage::Format_RGB32);
    CDC dc;
    // The device context draws straight into the image, so its pixels can be read afterwards. It
    // is detached before the image is returned.
    dc.AttachImage(&image);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    // The state bits stand in for what the system would pass, so a pressed look needs no real
    // mouse press.
    item.itemState = state;
    item.rcItem = client;
    item.hDC = dc.GetSafeHdc();
    entry->DrawEntry(&dc, &item);
    dc.DetachImage();
    return image;
}

// The bounding box of the pixels of one colour.
QRect Find(const QImage& image, QColor color)
{
    // Starts empty and stays so when the colour is absent, which callers test with isEmpty. The
    // match is exact, so blended edge pixels do not count.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)) == color)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST_F(MultipleWindows, APressedButtonShiftsItsPictureByOnePixelExceptTheFirstButton)
{
    // The first button must exist before it gets a picture, since setting a picture on a missing
    // key fails.
    control.SetFirstCaption("Patient");
    ASSERT_TRUE(control.SetEntryPicture(2, 180, OSP_NO_COLOR));
    ASSERT_TRUE(control.SetEntryPicture(0, 180, OSP_NO_COLOR));
    EXPECT_EQ(control.GetEntry(2, FALSE)->pictureInfo.bmWidth, 38);
    control.Activate(2);
    Arrange();
    COCTRLPMultipleWindowControlEntry* entry = control.GetEntry(2, FALSE);
    // Picture area: 5 from the sides and the foot; the picture centred in it.
    EXPECT_EQ(entry->GetPictureArea(), CRect(5, kHeight - 5 - 38, 55, kHeight - 5));
    // The area is 50 wide and the picture 38, so half of the remaining 12 puts its left edge at 5
    // + 6 = 11.
    EXPECT_EQ(entry->GetPictureRect(), CRect(11, kHeight - 43, 49, kHeight - 5));
    // The caption ends 5 pixels above the picture area: 257 - 5 = 252.
    EXPECT_EQ(entry->GetCaptionRect(), CRect(5, 5, 55, kHeight - 5 - 38 - 5));

    const QColor yellow(200, 200, 0);
    const QRect normal = Find(DrawEntry(entry, 0), yellow);
    ASSERT_FALSE(normal.isEmpty());
    EXPECT_EQ(Find(DrawEntry(entry, ODS_SELECTED), yellow), normal.translated(1, 1));
    COCTRLPMultipleWindowControlEntry* first = control.GetEntry(0, FALSE);
    const QRect firstNormal = Find(DrawEntry(first, 0), yellow);
    // Without this check two empty boxes would compare equal below, and the test would pass with
    // no picture drawn.
    ASSERT_FALSE(firstNormal.isEmpty());
    EXPECT_EQ(Find(DrawEntry(first, ODS_SELECTED), yellow), firstNormal);

    // Disabled: black frame, grey face, the picture embossed (no yellow).
    control.Enable(FALSE);
    const QImage disabled = DrawEntry(entry, 0);
    EXPECT_EQ(QColor(disabled.pixel(0, 0)), QColor(0, 0, 0));
    EXPECT_TRUE(Find(disabled, yellow).isEmpty());
    control.Enable(TRUE);
    const QImage enabled = DrawEntry(entry, 0);
    EXPECT_EQ(QColor(enabled.pixel(0, 0)), QColor(255, 255, 255));  // the entry's white frame
}

TEST_F(MultipleWindows, FittedWidthHoldsTheCaptionAcrossAndTheFontShrinksToFit)
{
    control.Activate(1);
    Arrange();
    COCTRLPMultipleWindowControlEntry* entry = control.GetEntry(1, FALSE);
    const int oneLine = entry->GetRequiredWidth();
    // The caption runs up the button, so the width has to hold the height of one text line, not
    // the length of the text.
    EXPECT_GT(oneLine, 5 + 5 + 1 + 8);  // a 12-point bold line across
    EXPECT_LT(oneLine, 60);
    control.FitEntryWidth(1);
    Arrange();
    EXPECT_EQ(Button(1).Width(), oneLine);
    EXPECT_EQ(InControl(panes[0]).left, oneLine);
    // A picture wider than the caption sets the width.
    ASSERT_TRUE(control.SetEntryPicture(1, 180, OSP_NO_COLOR));
    // The picture's 38 pixels need the same 5 + 5 + 1 around them as the caption, which makes 49.
    EXPECT_EQ(entry->GetRequiredWidth(), std::max(oneLine, 38 + 11));

    // The fitted font's line, laid upright, is no longer than the caption rectangle is high.
    control.FitEntryFont(1);
    ASSERT_NE(entry->captionFont, nullptr);
    LOGFONT fitted{};
    entry->captionFont->GetLogFont(&fitted);
    // Escapement counts tenths of a degree: 900 is a quarter turn, with the text reading upwards.
    EXPECT_EQ(fitted.lfEscapement, 900);
    LOGFONT upright = fitted;
    // The copy is measured unturned, so that cx is the length of the text and cy the height of its
    // line.
    upright.lfEscapement = upright.lfOrientation = 0;
    CFont measuring;
    ASSERT_TRUE(measuring.CreateFontIndirect(&upright));
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CFont* old = dc.SelectObject(&measuring);
    const CSize extent = dc.GetTextExtent(entry->caption);
    // The old font goes back in before the measuring font is destroyed, as a font must not be
    // deleted while selected.
    dc.SelectObject(old);
    // The axes swap because of the quarter turn: text length is held against the rectangle's
    // height, and line height against its width.
    EXPECT_LE(extent.cx, entry->GetCaptionRect().Height());
    EXPECT_LE(extent.cy, entry->GetCaptionRect().Width());
    // The narrowed button cannot hold a 20-point line (26 pixels) across.
    EXPECT_LT(std::abs(fitted.lfHeight), 26);
    EXPECT_GE(std::abs(fitted.lfHeight), 4);
}

TEST_F(MultipleWindows, RemoveAllDestroysTheButtonsAndTheOwnedPanes)
{
    control.SetFirstCaption("Patient");
    // The handles are saved first because the entry and pane objects are gone after RemoveAll,
    // while a handle can still be queried.
    const HWND button = control.GetEntry(2, FALSE)->GetSafeHwnd();
    const HWND pane = panes[1]->GetSafeHwnd();
    control.RemoveAll();
    // The pointers now refer to deleted panes and must not be used again.
    panes.clear();
    EXPECT_EQ(control.GetEntryCount(), 0);
    EXPECT_EQ(control.GetEntry(0, FALSE), nullptr);
    EXPECT_FALSE(IsWindow(button));
    EXPECT_FALSE(IsWindow(pane));
}

// Sets colours, a background and a picture in one scene for viewing by eye. The test itself checks
// just that the image could be written.
TEST_F(MultipleWindows, Screenshot)
{
    control.SetFirstCaption("Patient");
    control.SetEntryBackground(0, RGB(90, 90, 90), RGB(20, 20, 20));
    control.SetEntryColor(3, RGB(255, 230, 120));
    ASSERT_TRUE(control.SetEntryPicture(3, 180, OSP_NO_COLOR));
    control.background.SetColor(RGB(230, 230, 230));
    control.Activate(2);
    Arrange();
    EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&owner, qm::test::ScreenshotPath("multiple-window-control.png")));
}

}  // namespace multiple_window_control_test
