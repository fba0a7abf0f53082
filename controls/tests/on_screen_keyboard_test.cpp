/*
 * Tests an on-screen keyboard that turns mouse clicks on drawn keys into posted key input for
 * whichever window has the focus, here an edit beside it in the same dialog. Clicks go to key
 * centres looked up in the keyboard's own key table, the event queue is then run, and the edit's
 * text is compared. Held keys and Caps Lock are state shared beyond one keyboard, so tests must
 * put them back. Other tests check key rectangles, national layouts, captions, colours and
 * repaints, partly on keyboards that have no window.
 */
#include "controls/on_screen_keyboard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>

#include "platform/ui/async_key_state.h"
#include "platform/ui/edit.h"
#include "platform/ui/key_input.h"
#include "testsupport/event_loop.h"
#include "tooth_chart_test_support.h"

namespace on_screen_keyboard_test {

// A keyboard that counts its paints.
class CountingKeyboard : public COCTRLPOnScreenKeyboard {
public:
    // Compared with an earlier reading and never with a fixed number, since Qt may merge several
    // update requests into one paint.
    int paints = 0;

protected:
    void OnPaint() override
    {
        ++paints;
        COCTRLPOnScreenKeyboard::OnPaint();
    }
};

// Holds a dialog with an edit and a keyboard below it. The keyboard's client is 1030 x 265, the
// size at which the layout has scale 1, so key rectangles can be compared as plain unit positions.
class OnScreenKeyboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        // Posted key state outlives a test, so a Shift left held elsewhere would change captions
        // and typed letters here.
        qm::platform::ui::ForgetPostedKeys();
        ASSERT_TRUE(dialog.CreateEx(0, "", "Typing", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1040, 320), nullptr, 0));
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(5, 5, 400, 30), &dialog, 10));
        keyboard.sections = OCTRLP_OSK_TYPING;
        ASSERT_TRUE(keyboard.CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(0, 40, 1030, 305), &dialog, 11));
        // Fills the key table now, so that Key and Centre work before the first paint.
        keyboard.RebuildLayout();
    }
    void TearDown() override
    {
        // Destroying the dialog window takes the edit and keyboard windows with it, as they are
        // its children.
        dialog.DestroyWindow();
        qm::platform::ui::ForgetPostedKeys();
    }
    // Finds the nth key with this code, counting from 0. The countdown runs only on a matching
    // code, so other keys do not use it up. The result points into the key table, so look it up
    // again after a layout rebuild.
    const _OCTRLPOSK_KeyEntry* Key(int code, int nth = 0) const
    {
        for (INT_PTR i = 0; i < keyboard.keys.GetSize(); ++i)
            if (keyboard.keys[i].virtualKey == code && nth-- == 0)
                return &keyboard.keys[i];
        return nullptr;
    }
    CPoint Centre(int code, int nth = 0) const
    {
        const _OCTRLPOSK_KeyEntry* key = Key(code, nth);
        EXPECT_NE(key, nullptr) << code;
        // A missing key fails the test but still yields a point, one that lies outside the client
        // area.
        return key ? CRect(key->rectangle).CenterPoint() : CPoint(-1, -1);
    }
    void ClickKey(int code, int nth = 0)
    {
        qm::test::Click(keyboard, Centre(code, nth));
        // Lets the posted key input reach the edit before the caller reads the text.
        QCoreApplication::processEvents();
    }
    CString Typed() const
    {
        CString text;
        edit.GetWindowText(text);
        return text;
    }
    // Clicked keys go to the focused window, so this must succeed before the first ClickKey of a
    // typing test.
    void FocusEdit()
    {
        dialog.SetForegroundWindow();
        edit.SetFocus();
        ASSERT_TRUE(qm::test::RunUntil([&] { return CWnd::GetFocus() == &edit; }, 5000));
    }
    qm::test::RecordingOwner dialog;
    CEdit edit;
    CountingKeyboard keyboard;
};

TEST_F(OnScreenKeyboard, ClicksTypeIntoTheFocusedEditWithShiftLatchingOnce)
{
    // Shift holds for one key only: "A" is typed with it, then "b" and "1" without, which gives
    // "Ab1".
    FocusEdit();
    ClickKey(VK_LSHIFT);
    EXPECT_TRUE(qm::platform::ui::IsKeyHeldByPostedInput(VK_LSHIFT)) << "one click holds Shift";
    EXPECT_EQ(keyboard.CaptionOf(*Key('A')), CString("A"));
    ClickKey('A');
    EXPECT_FALSE(qm::platform::ui::IsKeyHeldByPostedInput(VK_SHIFT)) << "released after one key";
    ClickKey('B');
    ClickKey('1');
    EXPECT_EQ(Typed(), CString("Ab1"));
    EXPECT_EQ(CWnd::GetFocus(), &edit) << "the keyboard never takes the focus";
}

TEST_F(OnScreenKeyboard, ShiftClickedTwiceTypesNothingAndReleases)
{
    FocusEdit();
    ClickKey(VK_RSHIFT);
    EXPECT_TRUE(qm::platform::ui::IsKeyHeldByPostedInput(VK_SHIFT));
    ClickKey(VK_RSHIFT);
    EXPECT_FALSE(qm::platform::ui::IsKeyHeldByPostedInput(VK_SHIFT));
    EXPECT_EQ(Typed(), CString(""));
    // The lower-case result shows that Shift is really off. The text goes "q", "q ", "q", empty,
    // then "w".
    ClickKey('Q');
    ClickKey(VK_SPACE);
    ClickKey(VK_BACK);
    ClickKey(VK_BACK);
    ClickKey('W');
    EXPECT_EQ(Typed(), CString("w"));
}

TEST_F(OnScreenKeyboard, PressOnOneKeyAndReleaseOnAnotherSendsNothing)
{
    FocusEdit();
    qm::test::SendMouse(keyboard, QEvent::MouseButtonPress, Centre('C'));
    EXPECT_TRUE(keyboard.mouseDown);
    // The pressed key is kept as an index into the key table, the same number HitTest gives, with
    // -1 for none.
    EXPECT_EQ(keyboard.pressedKey, keyboard.HitTest(Centre('C')));
    qm::test::SendMouse(keyboard, QEvent::MouseMove, Centre('D'));
    qm::test::SendMouse(keyboard, QEvent::MouseButtonRelease, Centre('D'));
    QCoreApplication::processEvents();
    EXPECT_EQ(Typed(), CString(""));
    EXPECT_FALSE(keyboard.mouseDown);
    EXPECT_EQ(keyboard.pressedKey, -1);
    // Outside every key: nothing either.
    qm::test::Click(keyboard, CPoint(2, 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(Typed(), CString(""));
}

TEST_F(OnScreenKeyboard, ExactClientKeepsUnitPositions)
{
    struct Case {
        int code, nth;
        CRect rect;
    };
    // Codes are virtual key numbers. Plain keys are 64 x 48 with gaps of 5, so row tops step by
    // 53: 5, 58, 111, 164, 217. Right edges are exclusive, so the last keys end exactly at the
    // client width of 1030.
    const Case cases[] = {
        {192, 0, CRect(5, 5, 69, 53)},       {8, 0, CRect(902, 5, 1030, 53)},   {9, 0, CRect(5, 58, 106, 106)},
        {81, 0, CRect(111, 58, 175, 106)},  {220, 0, CRect(939, 58, 1030, 106)}, {20, 0, CRect(5, 111, 125, 159)},
        {13, 0, CRect(889, 111, 1030, 159)}, {160, 0, CRect(5, 164, 157, 212)}, {191, 0, CRect(783, 164, 847, 212)},
        {161, 0, CRect(852, 164, 1030, 212)}, {32, 0, CRect(291, 217, 668, 265)}, {163, 0, CRect(943, 217, 1030, 265)},
    };
    for (const Case& c : cases) {
        const _OCTRLPOSK_KeyEntry* key = Key(c.code, c.nth);
        ASSERT_NE(key, nullptr) << c.code;
        EXPECT_EQ(CRect(key->rectangle), c.rect) << c.code;
    }
    EXPECT_EQ(keyboard.keys.GetSize(), 61);
}

TEST_F(OnScreenKeyboard, ScalingCentresTheBox)
{
    keyboard.MoveWindow(0, 0, 2060, 1000);
    keyboard.RebuildLayout();
    // s = min(1000 / 265, 2060 / 1030) = 2; box 2055 x 525 moved by (2, 237).
    EXPECT_EQ(CRect(Key(192)->rectangle), CRect(12, 247, 140, 343));
    EXPECT_EQ(CRect(Key(163)->rectangle), CRect(1888, 671, 2062, 767));

    // One zero side is enough to leave the key table empty, and HitTest must cope with that.
    keyboard.MoveWindow(0, 0, 0, 100);
    keyboard.RebuildLayout();
    EXPECT_EQ(keyboard.keys.GetSize(), 0) << "no keys for a zero-sized client";
    EXPECT_EQ(keyboard.HitTest(CPoint(0, 0)), -1);
}

TEST_F(OnScreenKeyboard, FunctionRowMovesTheTypingRows)
{
    struct Case {
        UINT sections;
        int qTop;
    };
    // The function row pushes the Q row down by 121 - 58 = 63 units. The layout is built on a
    // keyboard without a window, so the positions are unscaled.
    for (const Case c : {Case{OCTRLP_OSK_TYPING, 58}, Case{OCTRLP_OSK_TYPING | OCTRLP_OSK_FUNCTION_ROW, 121}}) {
        COCTRLPOnScreenKeyboard standalone;
        OCTRLPBuildStandardLayout(standalone, c.sections);
        for (INT_PTR i = 0; i < standalone.keys.GetSize(); ++i)
            if (standalone.keys[i].virtualKey == 'Q') {
                EXPECT_EQ(standalone.keys[i].rectangle.top, c.qTop) << c.sections;
            }
    }
    COCTRLPOnScreenKeyboard full;
    OCTRLPBuildStandardLayout(full, 15);
    // No two keys of a full layout lie on each other.
    for (INT_PTR i = 0; i < full.keys.GetSize(); ++i)
        for (INT_PTR j = i + 1; j < full.keys.GetSize(); ++j) {
            CRect overlap;
            EXPECT_FALSE(overlap.IntersectRect(&full.keys[i].rectangle, &full.keys[j].rectangle))
                << full.keys[i].virtualKey << " and " << full.keys[j].virtualKey;
        }
}

TEST_F(OnScreenKeyboard, NationalLayoutsAndAltGrCaptions)
{
    struct Case {
        int layout;
        int row1First;       // code of the key left of "1"
        const char* leftOfOne;
        int yPosition;       // code at the US "Y" place
        const char* qAltGr;  // AltGr caption at the US "Q" place
    };
    // Code 90 is Z and 89 is Y, so the rows with 90 are layouts that have Z where the US layout
    // has Y.
    const Case cases[] = {
        {1, 222, "²", 89, "a"}, {5, 192, "`", 89, "a"}, {6, 220, "^", 90, "@"},
        {7, 48, "0", 90, "\\"}, {12, 192, "`", 90, "\\"}, {15, 191, "§", 90, "q"},
    };
    for (const Case& c : cases) {
        COCTRLPOnScreenKeyboard k;
        OCTRLPBuildNationalStandardLayout(k, OCTRLP_OSK_TYPING, c.layout);
        ASSERT_EQ(k.keys.GetSize(), 63) << c.layout;  // 48 characters, two Enter halves, 13 others
        EXPECT_EQ(k.keys[0].virtualKey, c.row1First) << c.layout;
        EXPECT_EQ(k.keys[0].normalCaption, CString(c.leftOfOne)) << c.layout;
        // The top row has 13 character keys at 0 to 12, then Bksp at 13 and Tab at 14. That puts
        // the "Q" place at 15 and the "Y" place five keys on, at 20.
        const _OCTRLPOSK_KeyEntry& q = k.keys[15];  // Bksp and Tab come before it
        const _OCTRLPOSK_KeyEntry& y = k.keys[20];
        EXPECT_EQ(CRect(q.rectangle).left, 111) << c.layout;
        EXPECT_EQ(y.virtualKey, c.yPosition) << c.layout;
        EXPECT_EQ(q.altGrCaption, CString(c.qAltGr)) << c.layout;
    }
    // The right Alt shows AltGr captions on national layouts only.
    keyboard.nationalLayout = 6;
    // Raised with each change of nationalLayout and before RebuildLayout, because the client size
    // stays the same and gives no sign of the change.
    ++keyboard.layoutGeneration;
    keyboard.RebuildLayout();
    const _OCTRLPOSK_KeyEntry* q = Key('Q');
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(keyboard.CaptionOf(*q), CString("q"));
    // Only the held state changes here. The same key entry now answers with its other caption,
    // with no rebuild in between.
    qm::platform::ui::PostKeyInput(VK_RMENU, true, nullptr);
    EXPECT_EQ(keyboard.CaptionOf(*q), CString("@"));
    keyboard.nationalLayout = 16;
    ++keyboard.layoutGeneration;
    keyboard.RebuildLayout();
    EXPECT_EQ(keyboard.keys.GetSize(), 61) << "16 builds the standard layout";
    // The right Alt is still held at this point. The key is looked up anew because the rebuild
    // replaced the table that q pointed into.
    EXPECT_EQ(keyboard.CaptionOf(*Key('Q')), CString("q")) << "standard AltGr captions are the normal ones";
    qm::platform::ui::PostKeyInput(VK_RMENU, false, nullptr);
}

TEST_F(OnScreenKeyboard, CapsLockShiftsLettersOnly)
{
    // The lock may be on before the test starts. A posted press and release toggles it off, so
    // that the clicks below start from a known state.
    const bool wasOn = qm::platform::ui::IsLockKeyOn(VK_CAPITAL);
    if (wasOn) {
        qm::platform::ui::PostKeyInput(VK_CAPITAL, true, nullptr);
        qm::platform::ui::PostKeyInput(VK_CAPITAL, false, nullptr);
    }
    ASSERT_FALSE(qm::platform::ui::IsLockKeyOn(VK_CAPITAL));
    FocusEdit();
    ClickKey(VK_CAPITAL);
    EXPECT_TRUE(qm::platform::ui::IsLockKeyOn(VK_CAPITAL));
    EXPECT_EQ(keyboard.CaptionOf(*Key('G')), CString("G"));
    EXPECT_EQ(keyboard.CaptionOf(*Key('5')), CString("5"));
    ClickKey('G');
    ClickKey('5');
    // The second click switches the lock off again, which gives the small "g" and leaves the
    // shared state as the next test expects it.
    ClickKey(VK_CAPITAL);
    ClickKey('G');
    EXPECT_EQ(Typed(), CString("G5g"));
    EXPECT_FALSE(qm::platform::ui::IsLockKeyOn(VK_CAPITAL));
}

TEST_F(OnScreenKeyboard, CaptionFontOrGreyBlocks)
{
    QImage shot(1030, 265, QImage::Format_RGB32);
    // Renders straight into the image, without waiting for a paint event.
    keyboard.GetWidget()->render(&shot);
    EXPECT_TRUE(keyboard.keyFont) << "64 x 48 keys hold a caption font";

    // The scale is min(27 / 265, 103 / 1030) = 0.1, so a 64 x 48 key shrinks to about 6 x 5.
    // RebuildLayout is not called here; the key rectangles read below are already the small ones
    // once the render is done.
    keyboard.MoveWindow(0, 40, 103, 27);  // a tenth of the size
    QImage small(103, 27, QImage::Format_RGB32);
    keyboard.GetWidget()->render(&small);
    EXPECT_FALSE(keyboard.keyFont) << "keys of 6 x 5 pixels are too small for 4 points";
    const CRect w(Key('W')->rectangle);
    EXPECT_EQ(QColor(small.pixel(w.CenterPoint().x, w.CenterPoint().y)), QColor(128, 128, 128));
    const CRect space(Key(VK_SPACE)->rectangle);
    EXPECT_NE(QColor(small.pixel(space.CenterPoint().x, space.CenterPoint().y)), QColor(128, 128, 128))
        << "the space bar has no caption and no block";
}

TEST_F(OnScreenKeyboard, AnyKeyEventRepaintsLiveKeyboards)
{
    FocusEdit();
    // Works off repaints still pending from the focus change, so the count taken next covers only
    // what the key events cause.
    QCoreApplication::processEvents();
    const int before = keyboard.paints;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    // The events go to the edit, not to the keyboard, which must notice them all the same.
    QCoreApplication::sendEvent(edit.GetWidget(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier);
    QCoreApplication::sendEvent(edit.GetWidget(), &release);
    QCoreApplication::processEvents();
    EXPECT_GT(keyboard.paints, before);

    keyboard.liveUpdates = FALSE;
    // Clears repaints left over from the first half, which would otherwise be counted against the
    // switched-off keyboard.
    QCoreApplication::processEvents();
    const int quiet = keyboard.paints;
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Y, Qt::NoModifier, "y");
    QCoreApplication::sendEvent(edit.GetWidget(), &again);
    QKeyEvent letGo(QEvent::KeyRelease, Qt::Key_Y, Qt::NoModifier);
    QCoreApplication::sendEvent(edit.GetWidget(), &letGo);
    QCoreApplication::processEvents();
    EXPECT_EQ(keyboard.paints, quiet);
}

TEST_F(OnScreenKeyboard, HeldKeysLightUp)
{
    QImage shot(1030, 265, QImage::Format_RGB32);
    keyboard.GetWidget()->render(&shot);
    const CRect shift(Key(VK_LSHIFT)->rectangle);
    // A point near the key's corner, away from its centre, so that the face colour is read.
    const QPoint inside(shift.left + 10, shift.top + 10);
    EXPECT_EQ(QColor(shot.pixel(inside)), QColor(192, 192, 192)) << "idle special face";
    qm::platform::ui::PostKeyInput(VK_LSHIFT, true, nullptr);
    keyboard.GetWidget()->render(&shot);
    EXPECT_EQ(QColor(shot.pixel(inside)), QColor(0, 0, 128)) << "held: the active face";
    // Only the left Shift was posted, yet the right one must light up too.
    const CRect other(Key(VK_RSHIFT)->rectangle);
    EXPECT_EQ(QColor(shot.pixel(other.left + 10, other.top + 10)), QColor(0, 0, 128))
        << "both Shift keys follow VK_SHIFT";
    qm::platform::ui::PostKeyInput(VK_LSHIFT, false, nullptr);
}

// Uses no fixture, so it does the set-up itself and must release Shift itself, as no TearDown
// clears the posted keys. Shift is held while the picture is taken, so that the held state shows
// in it. The file is read back to prove that it was written at full width; the look of the keys is
// not checked.
TEST(OnScreenKeyboardScreenshot, StandardKeyboard)
{
    qm::platform::ui::EnsureApplication();
    qm::platform::ui::ForgetPostedKeys();
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, "", "Keyboard", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1000, 230), nullptr, 0));
    COCTRLPOnScreenKeyboard keyboard;
    keyboard.background.SetColor(RGB(236, 240, 244));
    ASSERT_TRUE(keyboard.CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1000, 230), &window, 1));
    qm::platform::ui::PostKeyInput(VK_LSHIFT, true, nullptr);
    ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(&window, qm::test::ScreenshotPath("on-screen-keyboard.png")));
    qm::platform::ui::PostKeyInput(VK_LSHIFT, false, nullptr);
    const QImage shot(QString::fromStdString(qm::test::ScreenshotPath("on-screen-keyboard.png")));
    EXPECT_EQ(shot.width(), 1000);
    window.DestroyWindow();
}

}  // namespace on_screen_keyboard_test
