// The callout label: the side facing the target and the leader and frame
// it draws, scaling, flipping and turning, records against the Python
// struct peer (text and face forced to end in NUL), the defaults block,
// and construction by a real drag with the three-page dialog driven by
// clicks and typing.
#include <gtest/gtest.h>

#include <QImage>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "annotations/callout_properties.h"
#include "annotations/label_callout.h"
#include "annotations/label_manager.h"
#include "blob_support.h"
#include "dialog_driving.h"
#include "imaging_ui/current_tool.h"
#include "imaging/image.h"
#include "label_window.h"
#include "platform/ui/dc.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "testsupport/modal_dialogs.h"
#include "testsupport/mouse_events.h"

namespace {

using annotations_test::LabelWindow;
using namespace annotations_test::driving;

// Keeps the kind's defaults as they were for the next test.
struct CalloutDefaultsGuard {
    // Copied when the guard is made, so it has to be declared before the test changes any default.
    LabelCommonRecord common = CLabelCallout::DefaultCommon();
    LabelCalloutRecord type = CLabelCallout::DefaultType();
    // The accessors return references to shared records, so assigning to them restores the values.
    // As a destructor this also runs when an ASSERT returns early.
    ~CalloutDefaultsGuard()
    {
        CLabelCallout::DefaultCommon() = common;
        CLabelCallout::DefaultType() = type;
    }
};

// Writes the size straight into the record, without going through a text. A test that needs the
// box to keep this size must leave the text empty, since a text sets the box to its own extent.
void SetBox(CLabelCallout& callout, int x, int y, uint32_t w, uint32_t h, CPoint target)
{
    callout.Common().x = x;
    callout.Common().y = y;
    callout.Type().width = w;
    callout.Type().height = h;
    callout.SetTarget(target);
}

// Draws the callout on white at zoom 1 and counts the pixels of a colour.
struct Drawn {
    QImage image;
    // The top byte is masked off because a stored pixel has its alpha set and the colours passed
    // in do not. Colours here are 0xRRGGBB, the reverse byte order of what RGB() gives the label:
    // its RGB(0, 0, 255) is found as 0x0000FF.
    bool Is(int x, int y, QRgb colour) const { return (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF); }
    int Count(QRgb colour) const
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += Is(x, y, colour);
        return n;
    }
};

// Starts from an all-white image of 200 by 160, so a pixel that is not white was drawn by the
// callout. The image is detached before the return so that the DC no longer refers to it.
Drawn DrawOnWhite(CLabelCallout& callout)
{
    Drawn out{QImage(200, 160, QImage::Format_RGB32)};
    out.image.fill(Qt::white);
    CDC dc;
    EXPECT_TRUE(dc.CreateCompatibleDC(nullptr));
    dc.AttachImage(&out.image);
    callout.Draw(&dc, 0, 0, 1.0);
    dc.DetachImage();
    return out;
}

TEST(CalloutLabel, SideFacingTheTarget)
{
    // The box covers (100, 100) to (160, 140), and its far edges count as inside. Two corner cases
    // fix the order of the checks: at (50, 50) left wins over above, and at (200, 50) above wins
    // over right.
    struct Case {
        CPoint target;
        int side;
    } cases[] = {
        {{50, 50}, kCalloutLeft},  // above and to the left counts as left
        {{50, 120}, kCalloutLeft},    {{120, 50}, kCalloutAbove},
        {{200, 50}, kCalloutAbove},  // above and to the right counts as above
        {{200, 120}, kCalloutRight},  {{120, 200}, kCalloutBelow},
        {{120, 120}, kCalloutInside}, {{160, 140}, kCalloutInside},  // on the far corner
        {{100, 100}, kCalloutInside},
    };
    for (const Case& c : cases) {
        CLabelCallout callout;
        SetBox(callout, 100, 100, 60, 40, c.target);
        EXPECT_EQ(callout.GetTargetSide(), c.side) << c.target.x << "," << c.target.y;
    }
}

TEST(CalloutLabel, LeaderAndFrameMeetTheFacingSide)
{
    constexpr QRgb kRed = 0xFF0000;
    // A point with a negative x in `inked` is a filler and is skipped. The minimum counts leave
    // some room: a leader from x = 20 to 59 has about 40 pixels, and a 40-pixel bar brings that to
    // about 80, of which 60 are asked for.
    struct Case {
        const char* what;
        CPoint target;
        uint32_t frame;
        CPoint inked[2];  // pixels the drawing must reach
        int minimum;      // and at least this many red pixels (0: exactly none)
    } cases[] = {
        // Box (60, 40)-(100, 80), pen 1: the leader ends one pixel left of the
        // box.
        {"left leader", {20, 60}, kCalloutFrameNone, {{30, 60}, {58, 60}}, 30},
        {"above leader", {80, 10}, kCalloutFrameNone, {{80, 20}, {80, 38}}, 25},
        {"bar on the left", {20, 60}, kCalloutFrameBar, {{59, 45}, {59, 75}}, 60},
        {"bar below", {80, 120}, kCalloutFrameBar, {{65, 81}, {95, 81}}, 70},
        {"full frame", {20, 60}, kCalloutFrameFull, {{60, 50}, {99, 70}}, 150},  // GDI stops short of the far edges
        {"inside: no leader, no bar", {70, 50}, kCalloutFrameBar, {{-1, -1}, {-1, -1}}, 0},
    };
    for (const Case& c : cases) {
        CLabelCallout callout;
        SetBox(callout, 60, 40, 40, 40, c.target);
        callout.Common().penSize = 1;
        callout.Common().color = RGB(255, 0, 0);
        // Without a fill or a text, the red pixels counted below can only come from the leader and
        // the frame.
        callout.Type().noFill = 1;
        callout.Type().frameStyle = c.frame;
        callout.StoreText("");  // the box keeps its size
        const Drawn drawn = DrawOnWhite(callout);
        // Drawing must not have measured the empty text and shrunk the box, or the pixel positions
        // above would no longer fit.
        EXPECT_EQ(callout.Type().width, 40u) << c.what;
        for (CPoint p : c.inked) {
            if (p.x >= 0) {
                EXPECT_TRUE(drawn.Is(p.x, p.y, kRed)) << c.what << " at " << p.x << "," << p.y;
            }
        }
        if (c.minimum == 0) {
            EXPECT_EQ(drawn.Count(kRed), 0) << c.what;
        } else {
            EXPECT_GE(drawn.Count(kRed), c.minimum) << c.what;
        }
    }
    // The leader stops short of the box: nothing red inside it.
    CLabelCallout callout;
    SetBox(callout, 60, 40, 40, 40, {20, 60});
    callout.Common().penSize = 1;
    callout.Common().color = RGB(255, 0, 0);
    callout.Type().frameStyle = kCalloutFrameNone;
    callout.StoreText("");
    const Drawn drawn = DrawOnWhite(callout);
    // Walks along the leader's own row from the box's left edge to its last column, x = 99, where
    // a leader that ran on would show.
    for (int x = 60; x < 100; ++x)
        EXPECT_FALSE(drawn.Is(x, 60, kRed)) << x;
}

TEST(CalloutLabel, TextSetsTheBoxAndFillFollowsTheScheme)
{
    CLabelCallout callout;
    SetBox(callout, 20, 20, 50, 50, {5, 5});
    callout.Type().noFill = 0;
    callout.Type().fillColor = RGB(0, 0, 255);
    callout.Type().frameStyle = kCalloutFrameNone;
    callout.SetText("Wide text here\r\nand a second line");
    // The size is checked after this draw, so the bounds used for the pixel checks are those the
    // callout was drawn with.
    const Drawn drawn = DrawOnWhite(callout);
    // The box is the text's extent: wider than the 50 it had, two lines high.
    EXPECT_GT(callout.Type().width, 80u);
    EXPECT_GT(callout.Type().height, 20u);
    EXPECT_LT(callout.Type().height, 100u);
    // One pixel in from the corner, where the fill shows and no letter is expected.
    EXPECT_TRUE(drawn.Is(21, 21, 0x0000FF));
    // The target at (5, 5) lies outside the box and does not widen the bounds.
    const CRect bounds = callout.GetBounds();
    EXPECT_EQ(bounds, CRect(20, 20, 20 + int(callout.Type().width), 20 + int(callout.Type().height)));
    // Black text on the blue fill.
    int black = 0;
    for (int y = bounds.top; y < bounds.bottom; ++y)
        for (int x = bounds.left; x < bounds.right; ++x)
            black += drawn.Is(x, y, 0x000000);
    // A low threshold, because the exact number of black pixels depends on the font at hand.
    EXPECT_GT(black, 20);
    // Any other scheme draws nothing.
    callout.Common().colorScheme = 2;
    // Each of the 32000 pixels is still white, so the leader is left out too and not just the fill
    // and the text.
    EXPECT_EQ(DrawOnWhite(callout).Count(0xFFFFFF), 200 * 160);
}

TEST(CalloutLabel, SetTextExpandsTabsAndStoreTextKeepsThem)
{
    CLabelCallout callout;
    // SetText turns an empty text into one space and a tab into five spaces. StoreText keeps the
    // text as it is, which the tests use for a callout that is really empty.
    callout.SetText("");
    EXPECT_STREQ(callout.GetText(), " ");
    callout.SetText("a\tb");
    EXPECT_STREQ(callout.GetText(), "a     b");
    callout.StoreText("a\tb");
    EXPECT_STREQ(callout.GetText(), "a\tb");
    callout.SetText(std::string(5000, 'x'));
    // The text field has 4048 bytes and the last is kept for the NUL, so 5000 characters are cut
    // to 4047.
    EXPECT_EQ(std::strlen(callout.GetText()), 4047u);
}

TEST(CalloutLabel, ScaleFlipAndRotate)
{
    CLabelCallout callout;
    SetBox(callout, 10, 20, 50, 30, {100, 80});
    callout.Type().font.lfWidth = 10;
    callout.Type().font.lfHeight = -20;
    callout.Common().penSize = 3;
    // Horizontal values take the first factor and vertical ones the second: the corner (10, 20)
    // goes to (20, 10) and the size 50 by 30 to 100 by 15. The pen goes from 3 to 6, following the
    // 2 and not the 0.5.
    callout.Scale(2, 0.5);
    EXPECT_EQ(callout.Type().font.lfWidth, 20);
    EXPECT_EQ(callout.Type().font.lfHeight, -10);
    EXPECT_EQ(callout.Common().penSize, 6u);
    EXPECT_EQ(callout.GetBounds(), CRect(20, 10, 120, 25));
    EXPECT_EQ(callout.GetTarget(), CPoint(200, 40));
    // One negative factor rejects the whole call, so the valid 2 for the height has no effect
    // either.
    callout.Scale(-1, 2);  // ignored
    EXPECT_EQ(callout.GetTarget(), CPoint(200, 40));
    // 100 * 0.001 would be 0.1 of a pixel. The lower limit keeps the box from vanishing.
    callout.Scale(0.001, 0.001);  // sides stay at least 1
    EXPECT_EQ(callout.Type().width, 1u);
    EXPECT_EQ(callout.Type().height, 1u);

    COIPImage image;
    ASSERT_TRUE(image.Create(300, 200, 24));
    CLabelCallout flipped;
    SetBox(flipped, 10, 20, 50, 30, {100, 80});
    // The expected corner comes from the same helper that maps single points. The test is
    // therefore about how the box is rebuilt around that corner, not about the mirror arithmetic.
    const CPoint mirroredCorner = CLabelObject::FlipPoint(&image, TRUE, CPoint(10, 20));
    flipped.Flip(&image, TRUE);
    // The mirrored corner is now the top right: the box stays the same size.
    EXPECT_EQ(flipped.GetBounds(), CRect(mirroredCorner.x - 50, 20, mirroredCorner.x, 50));
    EXPECT_EQ(flipped.GetTarget(), CLabelObject::FlipPoint(&image, TRUE, CPoint(100, 80)));
    // A second flip must restore the box exactly; an error of one pixel in either flip would show
    // here.
    flipped.Flip(&image, TRUE);
    EXPECT_EQ(flipped.GetBounds(), CRect(10, 20, 60, 50));
    flipped.Flip(&image, FALSE);
    flipped.Flip(&image, FALSE);
    EXPECT_EQ(flipped.GetBounds(), CRect(10, 20, 60, 50));
    EXPECT_EQ(flipped.GetTarget(), CPoint(100, 80));
    // Without an image there is no axis to mirror about, and the label must stay as it is.
    flipped.Flip(nullptr, TRUE);
    EXPECT_EQ(flipped.GetBounds(), CRect(10, 20, 60, 50));

    COIPImage turned;
    // Width and height are swapped against the first image, as a quarter turn requires.
    ASSERT_TRUE(turned.Create(200, 300, 24));
    CLabelCallout rotated;
    SetBox(rotated, 10, 20, 50, 30, {100, 80});
    const CPoint corner = CLabelObject::RotatePoint(&image, &turned, 90, CPoint(10, 20));
    rotated.Rotate(&image, &turned, 90);
    // The old top left corner becomes the top right one and the sides change places: 50 by 30
    // turns into 30 wide and 50 high, so the box extends left and down from the turned corner.
    EXPECT_EQ(rotated.GetBounds(), CRect(corner.x - 30, corner.y, corner.x, corner.y + 50));
    EXPECT_EQ(rotated.GetTarget(), CLabelObject::RotatePoint(&image, &turned, 90, CPoint(100, 80)));
}

TEST(CalloutLabel, HandlesAndHitTest)
{
    CLabelCallout callout;
    SetBox(callout, 100, 100, 60, 40, {20, 30});
    // Starts at 7 so that the 0 expected after a miss shows that HitTest sets the code even when
    // it returns false.
    uint32_t code = 7;
    EXPECT_FALSE(callout.HitTest(CPoint(20, 30), &code));  // the target is not part of an unselected label
    EXPECT_EQ(code, 0u);
    callout.SetSelected(TRUE);
    // Two pixels off the target still hit, because the handle reaches 4 pixels to each side of it.
    EXPECT_TRUE(callout.HitTestHandles(CPoint(22, 32)));
    EXPECT_TRUE(callout.HitTest(CPoint(22, 32), &code));
    EXPECT_EQ(code, kCalloutTargetHandle);
    // The corner is at (160, 140), so this point is outside the box and hits only through the
    // handle. Its code is 0, the same as for the body, and only the target has a code of its own.
    EXPECT_TRUE(callout.HitTest(CPoint(163, 143),
                                &code));  // the bottom right corner handle
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(callout.HitTest(CPoint(130, 120), &code));
    // Lies between the target and the box. It would be inside a rectangle around both, so this
    // shows that the two are tested separately.
    EXPECT_FALSE(callout.HitTest(CPoint(60, 60), &code));
    // The handle is dragged from (20, 30) to (40, 50). Only the target follows, and the handle at
    // index 4 is then the 8-pixel square around its new place.
    callout.ResizeByHandle(kCalloutTargetHandle, 20, 30, 40, 50);
    EXPECT_EQ(callout.GetTarget(), CPoint(40, 50));
    EXPECT_EQ(CRect(callout.GetHandle(4)), CRect(36, 46, 44, 54));
    callout.ResizeByHandle(kLabelHandleTopLeft, 0, 0, 1,
                           1);  // corner handles do not resize
    EXPECT_EQ(callout.GetBounds(), CRect(100, 100, 160, 140));
}

TEST(CalloutLabel, PeerRecordsLoadSaveBackAndEndTheirFieldsInNul)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    qm::test::TempFolder folder;
    // The record is built by Python's struct module and not by the label code, so an error made in
    // both loading and saving cannot hide. Odd values such as justify 7 and reserved 1234 are
    // there to show that they are kept.
    const auto blob = annotations_test::PeerBlob(
        folder.path().string(),
        R"([{"kind":"callout","x":40,"y":50,"tx":5,"ty":6,"width":70,"height":20,"text":"Two\r\nlines",
             "justify":7,"textcolor":255,"nofill":0,"fill":65280,"frame":2,"reserved":1234,
             "font":{"height":-24,"width":3,"face":"DejaVu Sans"},"scheme":1,"pen":2}])");
    ASSERT_FALSE(blob.empty());
    CLabelManagerImg manager;
    ASSERT_TRUE(manager.LoadLabels(blob.data(), static_cast<UINT>(blob.size())));
    ASSERT_EQ(manager.GetCount(), 1);
    const auto* callout = dynamic_cast<const CLabelCallout*>(manager.Labels().front());
    ASSERT_NE(callout, nullptr);
    EXPECT_STREQ(callout->GetText(), "Two\r\nlines");
    EXPECT_EQ(callout->GetTarget(), CPoint(5, 6));
    EXPECT_EQ(callout->GetBounds(), CRect(40, 50, 110, 70));
    EXPECT_EQ(callout->Type().justify, 7u);
    EXPECT_EQ(callout->Type().frameStyle, 2u);
    EXPECT_EQ(callout->Type().fillColor, 65280u);
    EXPECT_STREQ(callout->Type().font.lfFaceName, "DejaVu Sans");
    EXPECT_TRUE(callout->SupportsInvertedDrawing());
    UINT size = 0;
    const auto saved = manager.SaveLabels(size);
    ASSERT_TRUE(saved);
    // Saving must give back the same bytes, including the fields that the label does not
    // interpret.
    EXPECT_EQ(std::vector<unsigned char>(saved.get(), saved.get() + size), blob);

    // A text of 4048 bytes and a face of 32 without a NUL end in one once read.
    const auto unterminated = annotations_test::PeerBlob(
        folder.path().string(), R"([{"kind":"callout","tx":1,"ty":1,"textbytes":")" + std::string(4048, 'T') +
                                    R"(","font":{"face":"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"}}])");
    CLabelManagerImg other;
    ASSERT_TRUE(other.LoadLabels(unterminated.data(), static_cast<UINT>(unterminated.size())));
    ASSERT_EQ(other.GetCount(), 1);
    const auto* read = dynamic_cast<const CLabelCallout*>(other.Labels().front());
    ASSERT_NE(read, nullptr);
    // The last byte of each full field is replaced by the NUL, which costs one character: 4048
    // becomes 4047 and 32 becomes 31.
    EXPECT_EQ(std::strlen(read->GetText()), 4047u);
    EXPECT_EQ(std::strlen(read->Type().font.lfFaceName), 31u);

    // Short records, another version and another kind's signature are refused.
    CLabelCallout probe;
    int recordSize = 0;
    const auto record = callout->GetRecord(recordSize);
    ASSERT_EQ(recordSize, 4200);
    // SetRecord returns the number of bytes it used, or -1 when it refuses. One byte less than
    // 4200 is already too short.
    EXPECT_EQ(probe.SetRecord(record.get(), 4199), -1);
    EXPECT_EQ(probe.SetRecord(nullptr, 4200), -1);
    EXPECT_EQ(probe.SetRecord(record.get(), 4200), 4200);
    auto wrong = std::vector<BYTE>(record.get(), record.get() + 4200);
    // The common record takes the first 44 bytes. The type record follows with a 4-byte signature
    // and then the version, both little-endian, so the first byte of each is its lowest.
    wrong[44 + 4] = 1;  // version 0x00020001
    EXPECT_EQ(probe.SetRecord(wrong.data(), 4200), -1);
    // The version is made valid again so that the next refusal can only be due to the signature.
    wrong[44 + 4] = 0;
    wrong[44] = 0x01;  // signature 0xAEBECA01
    EXPECT_EQ(probe.SetRecord(wrong.data(), 4200), -1);
}

TEST(CalloutLabel, DefaultsBlockKeepsTheStyleFieldsOnly)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    // LoadClassDefaults overwrites the shared defaults, which would otherwise reach into later
    // tests.
    CalloutDefaultsGuard guard;
    qm::test::TempFolder folder;
    // The peer's record is the block's layout: the common record and the type
    // record.
    const auto blob = annotations_test::PeerBlob(
        folder.path().string(),
        R"([{"kind":"callout","x":40,"y":50,"tx":5,"ty":6,"width":70,"height":20,"text":"ignored","justify":2,
             "textcolor":255,"nofill":0,"fill":65280,"frame":0,"reserved":99,"font":{"height":-30,"face":"Serif"},
             "pen":7,"color":128}])");
    // The blob has 8 bytes in front of its single record. The defaults block has no such header,
    // so they are skipped when the file is written.
    ASSERT_EQ(blob.size(), 8u + 4200u);
    const std::string path = (folder / "block").string();
    {
        // The inner scope closes the stream, so that all the bytes are in the file before it is
        // opened again for reading.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(blob.data() + 8), 4200);
    }
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // Reads from the descriptor's current position and moves it on by the 4200 bytes of the block,
    // which leaves nothing for the second call. The checks below also show that the failed call
    // did not disturb the defaults already loaded.
    EXPECT_TRUE(CLabelCallout::LoadClassDefaults(fd));
    EXPECT_FALSE(CLabelCallout::LoadClassDefaults(fd));  // nothing left: a short read
    ::close(fd);
    // A new callout takes over the style but not the place, size or text of the block: x is 0 and
    // not 40, and the box is 50 by 50 and not 70 by 20.
    CLabelCallout made;
    EXPECT_EQ(made.Common().penSize, 7u);
    EXPECT_EQ(made.Common().color, 128u);
    EXPECT_EQ(made.Common().x, 0);
    EXPECT_EQ(made.Type().justify, 2u);
    EXPECT_EQ(made.Type().frameStyle, 0u);
    EXPECT_EQ(made.Type().noFill, 0u);
    EXPECT_EQ(made.Type().fillColor, 65280u);
    EXPECT_EQ(made.Type().font.lfHeight, -30);
    EXPECT_STREQ(made.Type().font.lfFaceName, "Serif");
    EXPECT_EQ(made.GetBounds(), CRect(0, 0, 50, 50));
    EXPECT_STREQ(made.GetText(), "");
    EXPECT_EQ(CLabelCallout::DefaultType().reserved, 99u);
    EXPECT_STREQ(CLabelCallout::DefaultType().text, "");
}

TEST(CalloutLabel, DragThenDialogMakesTheCalloutAndCancelDiscardsIt)
{
    qm::platform::ui::EnsureApplication();
    CalloutDefaultsGuard guard;
    LabelWindow window;
    ASSERT_TRUE(window.Make(400, 300));
    auto image = std::make_unique<COIPImage>();
    ASSERT_TRUE(image->Create(400, 300, 24));
    // The window gets the raw pointer, and release() ends the ownership here.
    window.SetImage(image.release());
    oipCurrentTool.SetTool(kLabelToolCallout);

    // Cancel: no label.
    qm::test::WhenModal([](QWidget* widget) { ClickWidget(Control(DialogOf(widget), IDCANCEL)); });
    // The drag starts at the target and ends at the box's top left corner. The dialog opens within
    // this call, so its handler has to be set beforehand.
    qm::test::Drag(window, {40, 250}, {150, 60});
    EXPECT_EQ(window.Manager().GetCount(), 0);

    std::string caption, sampleText, tab3;
    // A value that the dialog should not produce, so the 1 expected later must have been read from
    // the sample.
    uint32_t sampleJustify = 9;
    qm::test::WhenModal([&](QWidget* widget) {
        caption = widget->windowTitle().toStdString();
        auto* dialog = dynamic_cast<CLabelCalloutDlg*>(DialogOf(widget));
        ASSERT_NE(dialog, nullptr);
        CPropertyPage* page1 = dialog->Sheet().GetPage(0);
        CPropertyPage* page2 = dialog->Sheet().GetPage(1);
        CPropertyPage* page3 = dialog->Sheet().GetPage(2);
        ASSERT_TRUE(page1 && page2 && page3);
        TypeInto(Control(page1, CLabelCalloutPage1::kText), "Root canal");
        // Each page is made active before its controls are used, as the clicks are meant for the
        // page on show.
        dialog->Sheet().SetActivePage(1);
        TypeInto(Control(page2, CLabelCalloutPage2::kPenSize), "3");
        ClickWidget(Control(page2, CLabelCalloutPage2::kFrameFull));
        // The menu opens inside the click on the next line and would wait there, so the choice has
        // to be arranged first.
        WhenMenu([](QMenu* menu) { ChooseMenuItem(menu, 32246); });  // "&No Fill"
        ClickWidget(Control(page2, CLabelCalloutPage2::kFillButton));
        dialog->Sheet().SetActivePage(2);
        PickComboItem(Control(page3, CLabelCalloutPage3::kJustify), 1);
        CString title;
        page3->GetDlgItem(CLabelCalloutPage3::kJustifyLabel)->GetWindowText(title);
        tab3 = title.GetString();
        ASSERT_TRUE(
            qm::platform::ui::RenderWindowToPng(dialog, std::string(QM_SCREENSHOT_DIR) + "/callout-properties.png"));
        // The sample belongs to the dialog, so its values are copied out while the dialog is still
        // open. They already show the edits before OK is pressed.
        sampleText = dialog->Sample().GetText();
        sampleJustify = dialog->Sample().Type().justify;
        ClickWidget(Control(dialog, CLabelCalloutDlg::kFreeze), {6, 6});
        ClickWidget(Control(dialog, IDOK));
    });
    qm::test::Drag(window, {40, 250}, {150, 60});
    EXPECT_EQ(caption, "Callout Properties");
    EXPECT_EQ(tab3, "Justify:");
    EXPECT_EQ(sampleText, "Root canal");
    EXPECT_EQ(sampleJustify, 1u);
    ASSERT_EQ(window.Manager().GetCount(), 1);
    auto* callout = dynamic_cast<CLabelCallout*>(window.Manager().Labels().front());
    ASSERT_NE(callout, nullptr);
    EXPECT_STREQ(callout->GetText(), "Root canal");
    EXPECT_EQ(callout->GetTarget(), CPoint(40, 250));
    EXPECT_EQ(callout->GetBounds().TopLeft(), CPoint(150, 60));
    EXPECT_EQ(callout->Type().frameStyle, kCalloutFrameFull);
    EXPECT_EQ(callout->Type().justify, 1u);
    EXPECT_EQ(callout->Type().noFill, 1u);
    EXPECT_EQ(callout->Common().penSize, 3u);
    EXPECT_TRUE(callout->IsFrozen());
    // The target is left of the box and also below it, and left wins here as it does over above.
    EXPECT_EQ(callout->GetTargetSide(), kCalloutLeft);
    // Confirmed values became the kind's defaults (the text does not carry over).
    CLabelCallout next;
    EXPECT_EQ(next.Type().frameStyle, kCalloutFrameFull);
    EXPECT_EQ(next.Common().penSize, 3u);
    EXPECT_STREQ(next.GetText(), "");
    // The current tool is shared by the whole process, so the next test should not start with the
    // callout tool.
    oipCurrentTool.SetTool(kLabelToolSelect);
}

TEST(CalloutLabel, DialogSampleExpandsTabsAndTakesOddJustificationAsLeft)
{
    qm::platform::ui::EnsureApplication();
    CalloutDefaultsGuard guard;
    CLabelCallout callout;
    SetBox(callout, 10, 10, 50, 50, {0, 0});
    callout.StoreText("a\tb");
    // A value outside the choices 0 to 2. The sample has to draw something and uses left, while
    // the callout itself must not be changed by merely opening the dialog.
    callout.Type().justify = 7;
    std::string sampleText;
    uint32_t sampleJustify = 9;
    qm::test::WhenModal([&](QWidget* widget) {
        auto* dialog = dynamic_cast<CLabelCalloutDlg*>(DialogOf(widget));
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(dialog, std::string(::testing::TempDir()) + "/c.png"));
        sampleText = dialog->Sample().GetText();
        sampleJustify = dialog->Sample().Type().justify;
        ClickWidget(Control(dialog, IDOK));
    });
    // Runs the dialog modally and returns true after OK, so the handler above has finished when
    // the checks start.
    ASSERT_TRUE(callout.ShowProperties(nullptr));
    EXPECT_EQ(sampleText, "a     b");
    EXPECT_EQ(sampleJustify, 0u);
    // An OK without edits gives back the tab and the 7. What the sample made of them, five spaces
    // and 0, is not written into the callout.
    EXPECT_STREQ(callout.GetText(), "a\tb");
    EXPECT_EQ(callout.Type().justify, 7u);
}

TEST(CalloutLabel, EmptyTextKeepsTheFirstBoxAndTheTargetHandleMovesTheTarget)
{
    qm::platform::ui::EnsureApplication();
    CalloutDefaultsGuard guard;
    LabelWindow window;
    ASSERT_TRUE(window.Make(400, 300));
    auto image = std::make_unique<COIPImage>();
    ASSERT_TRUE(image->Create(400, 300, 8));
    window.SetImage(image.release());
    oipCurrentTool.SetTool(kLabelToolCallout);
    bool watermarkRefused = false;
    std::vector<std::string> messages;
    // Needed before the scheme is picked, because the refusal opens a message box that has to be
    // answered for the test to go on.
    qm::platform::ui::SetMessageBoxHook([&](const qm::platform::ui::MessageBoxRequest& request) {
        messages.push_back(request.caption);
        return IDOK;
    });
    qm::test::WhenModal([&](QWidget* widget) {
        auto* dialog = dynamic_cast<CLabelCalloutDlg*>(DialogOf(widget));
        ASSERT_NE(dialog, nullptr);
        // An 8-bit image without a grey palette takes no watermark: the
        // scheme falls back to colour after the message.
        PickComboItem(Control(dialog->Sheet().GetPage(0), CLabelCalloutPage1::kScheme), 1);
        // Read while the dialog is open, right after the pick, so it shows that the scheme fell
        // back at once and not only on OK.
        watermarkRefused = dialog->values.common.colorScheme == kLabelSchemeColor;
        ClickWidget(Control(dialog, IDOK));
    });
    qm::test::Drag(window, {300, 200}, {100, 100});
    // The hook refers to the local `messages`, so it is removed before that list goes out of
    // scope.
    qm::platform::ui::SetMessageBoxHook(nullptr);
    EXPECT_TRUE(watermarkRefused);
    EXPECT_EQ(messages, std::vector<std::string>{"Callout Properties"});
    ASSERT_EQ(window.Manager().GetCount(), 1);
    auto* callout = dynamic_cast<CLabelCallout*>(window.Manager().Labels().front());
    ASSERT_NE(callout, nullptr);
    // Forces a paint first, because drawing an empty text must not change the 50 by 50 box.
    window.Invalidate();
    window.UpdateWindow();
    EXPECT_EQ(callout->GetBounds(), CRect(100, 100, 150, 150));
    // The label was added selected: its target handle moves the target only.
    oipCurrentTool.SetTool(kLabelToolSelect);
    // Grabs the handle one pixel off the target at (300, 200). The target still ends exactly where
    // the mouse is released, so that pixel is not carried along as an offset.
    qm::test::Drag(window, {301, 201}, {250, 260});
    EXPECT_EQ(callout->GetTarget(), CPoint(250, 260));
    EXPECT_EQ(callout->GetBounds(), CRect(100, 100, 150, 150));
    // The body moves the box.
    qm::test::Drag(window, {120, 120}, {130, 125});
    EXPECT_EQ(callout->GetBounds(), CRect(110, 105, 160, 155));
}

}  // namespace
