// The histogram, level, gamma-curve and rotation-dial controls, driven by
// the layer's mouse messages and read back from their painted pixels.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <cmath>
#include <memory>
#include <vector>

#include "imaging_ui/gamma_control.h"
#include "imaging_ui/histogram_control.h"
#include "imaging_ui/histogram_level_control.h"
#include "imaging_ui/rotation_dial.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"

namespace operation_controls_test {

// Creates histogram, level, gamma and dial controls as children of a recording window, sends them
// mouse messages, and checks their public state, their painted pixels and the notifications they
// post. The notifications travel through the event queue, so they reach the recording window when
// Take runs the queue; state and pixels can be checked directly after a message. The histogram and
// dial fixtures build a fresh parent for every test, and the helpers turn bins into columns and
// coordinates into message parameters. Expected positions follow from fixed client sizes, so a
// change to a size or a margin changes the numbers in the tests.
constexpr UINT kSelection = WM_APP + 1;
constexpr UINT kHover = WM_APP + 2;
constexpr UINT kLevel = WM_APP + 3;
constexpr UINT kDial = WM_APP + 4;

struct Posted {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Parent window that records the notifications of the control under test. It is shown so that its
// children can be rendered and receive input as parts of a visible window.
class Owner : public CWnd {
public:
    std::vector<Posted> received;
    Owner()
    {
        CreateEx(0, nullptr, "Owner", WS_OVERLAPPED, CRect(0, 0, 500, 400), nullptr, 0);
        // The handler copies `message`, because the loop variable is gone when the handler runs.
        // It also keeps `this`, so an Owner must stay at one address while its window exists.
        for (UINT message : {kSelection, kHover, kLevel, kDial})
            MapMessage(message, [this, message](WPARAM w, LPARAM l) {
                received.push_back({message, w, l});
                return LRESULT(0);
            });
        ShowWindow(SW_SHOW);
    }
    // The window goes in the destructor body, while `received`, which the handlers write to, still
    // exists.
    ~Owner() override { DestroyWindow(); }
    // Returns the recorded messages of one kind but clears the whole record. After
    // Take(kSelection) the hover messages recorded so far are gone too, so a test has to ask first
    // for the kind it wants to see.
    std::vector<Posted> Take(UINT message)
    {
        // Posted messages arrive when events are processed; the extra rounds pick up what handlers
        // post in turn.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        std::vector<Posted> taken;
        for (const Posted& p : received)
            if (p.message == message)
                taken.push_back(p);
        received.clear();
        return taken;
    }
};

LPARAM At(int x, int y)
{
    // The casts keep the low 16 bits of a negative coordinate, as a mouse message carries it while
    // the mouse is captured: -19 becomes 0xFFED, which reads as -19 again when taken as a signed
    // 16-bit value.
    return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)));
}

QImage Render(CWnd* window)
{
    QWidget* widget = window->GetWidget();
    // The picture has the size of the widget, so client coordinates of the control serve as pixel
    // coordinates.
    QImage image(widget->size(), QImage::Format_RGB32);
    widget->render(&image);
    return image;
}

bool IsBlack(QRgb p)
{
    // The mask drops the alpha byte, since a black pixel of an RGB32 image reads as 0xFF000000.
    return (p & 0xFFFFFFu) == 0;
}

class HistogramControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        owner = std::make_unique<Owner>();
    }
    // A template, so that the plain histogram control and the level control get the same set-up.
    // The default size of 316 by 150 is what the expected rectangles are worked out from.
    template <class Control>
    void Make(Control& control, int width = 316, int height = 150)
    {
        ASSERT_TRUE(control.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), owner.get(), 10));
        control.plotBackground = RGB(255, 255, 255);
        control.notifyWindow = owner.get();
        control.selectionMessage = static_cast<int>(kSelection);
        control.hoverMessage = static_cast<int>(kHover);
        // 255 is the highest bin, which gives 256 bins.
        control.histogram.EnsureSize(255);
        // Works out the rectangles now, because tests read plotRect and the handle columns before
        // anything is painted.
        control.EnsureLayout();
    }
    // The first column of the plot that shows the bin.
    static int ColumnOf(const COIPHistogramControl& control, int bin)
    {
        // With 238 columns for 256 bins some bins have no column and give -1: column 13 shows bin
        // 13 and column 14 already shows bin 15. Bins used in the tests must have a column, as bin
        // 100 does at offset 93 (93 * 256 / 238 = 100).
        const int width = control.plotRect.Width();
        const int count = static_cast<int>(control.histogram.GetCount());
        for (int i = 0; i < width; ++i)
            if (i * count / width == bin)
                return control.plotRect.left + i;
        return -1;
    }
    // Sends a press, a move to the halfway point, a move to the end and a release. Tests that
    // expect four notifications for one drag count on exactly these four messages.
    void Drag(CWnd& control, int x1, int y1, int x2, int y2)
    {
        control.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(x1, y1));
        control.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At((x1 + x2) / 2, (y1 + y2) / 2));
        control.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(x2, y2));
        control.SendMessage(WM_LBUTTONUP, 0, At(x2, y2));
    }
    // The controls are locals of the test bodies, so they are destroyed before this parent.
    std::unique_ptr<Owner> owner;
};

TEST_F(HistogramControlTest, LayoutAndBinsFollowTheClientAndTheDirection)
{
    COIPHistogramControl control;
    Make(control);
    // 5-pixel margin, handle columns of width + 14, the plot between them.
    EXPECT_EQ(control.leftHandleRect, CRect(5, 11, 39, 139));
    // The right column runs up to the client edge at 316, without a margin of its own.
    EXPECT_EQ(control.rightHandleRect, CRect(316 - 39, 11, 316, 139));
    EXPECT_EQ(control.plotRect, CRect(39, 11, 277, 139));
    // Positions left or right of the plot are clamped to the first or last bin.
    EXPECT_EQ(control.BinAtX(0), 0);
    EXPECT_EQ(control.BinAtX(400), 255);
    // The plot is 238 wide, so offset 119 is its middle: 119 * 256 / 238 = 128.
    EXPECT_EQ(control.BinAtX(39 + 119), 128);
    EXPECT_EQ(control.XOfBin(128), 39 + 119);
    EXPECT_EQ(control.XOfBin(999), control.XOfBin(255));
    // Right to left mirrors the bins: the same middle column now gives 255 - 128 = 127.
    control.leftToRight = 0;
    EXPECT_EQ(control.BinAtX(0), 255);
    EXPECT_EQ(control.BinAtX(39 + 119), 127);

    // Without handles the plot takes over their columns. The layout is cached, so layoutValid is
    // cleared by hand before EnsureLayout can work it out again.
    control.handleFlags = 0;
    control.layoutValid = 0;
    control.EnsureLayout();
    EXPECT_EQ(control.plotRect.left, 5);
    EXPECT_EQ(control.plotRect.right, 316 - 3);
}

TEST_F(HistogramControlTest, BarsReachTheTopAtFullCountOrTimesTheGain)
{
    COIPHistogramControl control;
    Make(control);
    // The largest count sets the scale: 1000 fills the plot height at gain 1.
    control.histogram.AddRed(100, 1000);
    control.histogram.AddRed(50, 10);  // a hundredth of the largest
    control.histogram.AddRed(60, 9);   // less than that
    const CRect plot = control.plotRect;

    QImage image = Render(&control);
    const int full = ColumnOf(control, 100);
    EXPECT_TRUE(IsBlack(image.pixel(full, plot.top)));
    EXPECT_TRUE(IsBlack(image.pixel(full, plot.bottom - 1)));
    EXPECT_FALSE(IsBlack(image.pixel(full, plot.top - 1)));  // not beyond the plot
    EXPECT_FALSE(IsBlack(image.pixel(ColumnOf(control, 50), plot.top)));
    EXPECT_FALSE(IsBlack(image.pixel(ColumnOf(control, 101), plot.bottom - 1)));  // an empty bin

    // Gain 100 lifts the 10 of bin 50 to 10 * 100 / 1000, the full height. The 9 of bin 60 reaches
    // nine tenths, about 115 of 128 rows, so its top row stays white while a row one fifth down is
    // black.
    control.gain = 100;
    image = Render(&control);
    EXPECT_TRUE(IsBlack(image.pixel(ColumnOf(control, 50), plot.top)));
    EXPECT_FALSE(IsBlack(image.pixel(ColumnOf(control, 60), plot.top)));
    EXPECT_TRUE(IsBlack(image.pixel(ColumnOf(control, 60), plot.top + plot.Height() / 5)));

    // The ramp pen colours each column by its bin.
    control.gain = 1;
    // A pen colour of -1 selects the ramp, and channel 1 makes it red, so bin 100 is drawn as
    // (100, 0, 0).
    control.penColor = static_cast<COLORREF>(-1);
    control.channel = 1;
    image = Render(&control);
    EXPECT_EQ(QColor(image.pixel(full, plot.bottom - 1)), QColor(100, 0, 0));
}

TEST_F(HistogramControlTest, SelectingDraggingAndClickingPostAndHighlightAsTheyShould)
{
    COIPHistogramControl control;
    Make(control);
    control.histogram.AddRed(10, 5);
    const CRect plot = control.plotRect;
    const int y = plot.top + 5;
    const int x10 = ColumnOf(control, 10);
    const int x40 = ColumnOf(control, 40);

    Drag(control, x10, y, x40, y);
    EXPECT_EQ(control.selectionFirst, 10);
    EXPECT_EQ(control.selectionLast, 40);
    EXPECT_EQ(owner->Take(kSelection).size(), 4u);  // press, two moves, release
    QImage image = Render(&control);
    // The halfway column shows bin 25, which is empty, so black there can come from the inverted
    // selection but not from a bar.
    EXPECT_TRUE(IsBlack(image.pixel((x10 + x40) / 2, y)));  // white plot inverted

    // Backwards from the anchor: the smaller bin first.
    Drag(control, x40, y, x10, y);
    EXPECT_EQ(control.selectionFirst, 10);
    EXPECT_EQ(control.selectionLast, 40);

    // A selection from bin 0 is reported but never shown.
    Drag(control, plot.left, y, x40, y);
    EXPECT_EQ(control.selectionFirst, 0);
    EXPECT_FALSE(owner->Take(kSelection).empty());
    image = Render(&control);
    EXPECT_FALSE(IsBlack(image.pixel((x10 + x40) / 2, y)));

    // A click without a move clears on release.
    control.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(x10, y));
    // The release finds no move since the press and sets both ends to -1, the value for no
    // selection.
    control.SendMessage(WM_LBUTTONUP, 0, At(x10, y));
    EXPECT_EQ(control.selectionFirst, -1);
    EXPECT_EQ(control.selectionLast, -1);

    // A press outside the plot and the handles does nothing.
    owner->Take(kSelection);
    // y = 2 lies above the plot and the handle columns, which start at 11. The record was emptied
    // just before, so the check below speaks for this press alone.
    control.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(plot.left + 10, 2));
    EXPECT_EQ(control.dragging, 0);
    EXPECT_TRUE(owner->Take(kSelection).empty());

    // Hovering posts the bin; the right button clears the selection.
    control.SendMessage(WM_MOUSEMOVE, 0, At(x40, y));
    const auto hovers = owner->Take(kHover);
    ASSERT_EQ(hovers.size(), 1u);
    // The bin under the mouse travels in lParam.
    EXPECT_EQ(hovers[0].lParam, 40);
    Drag(control, x10, y, x40, y);
    control.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, At(x10, y));
    EXPECT_EQ(control.selectionFirst, -1);
}

TEST_F(HistogramControlTest, GainHandlesFollowTheDragAndADoubleClickResetsThem)
{
    COIPHistogramControl control;
    Make(control);
    // Each drag below starts where the one before left the pointer, because the press has to hit
    // it.
    const CRect column = control.rightHandleRect;
    const int cx = (column.left + column.right) / 2;
    // At gain 1 the pointer sits near the column's bottom.
    Drag(control, cx, column.bottom - 1, cx, column.top - 30);
    // The drag ends 30 pixels above the column, yet the gain stops at 100.
    EXPECT_EQ(control.gain, 100);
    Drag(control, cx, column.top, cx, column.top + column.Height() / 2);
    // Half the column height corresponds to half the range, hence 50.
    EXPECT_EQ(control.gain, 50);
    Drag(control, cx, column.top + column.Height() / 2, cx, column.bottom + 40);
    EXPECT_EQ(control.gain, 1);  // 0 becomes 1
    control.gain = 70;
    // The double click lands in the plot, not on a handle, and still resets the gain.
    control.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, At(control.plotRect.left + 5, control.plotRect.top + 5));
    EXPECT_EQ(control.gain, 1);
}

TEST_F(HistogramControlTest, LevelSettersKeepTheMarkersInOrder)
{
    COIPHistogramLevelControl control;
    Make(control);
    // One setter call and the three values expected after it. The steps build on each other, so
    // their order matters.
    struct Step {
        char which;  // l, n (minimum), x (maximum)
        int value;
        int level, minimum, maximum;
    };
    // Minimum and maximum stop at the level, while the level pushes them along. With the level at
    // 128, a minimum of 200 ends at 128 and a maximum of 20 ends at 128; a level of 50 then pulls
    // the minimum down to 50, and 240 pushes the maximum up to 240.
    const Step steps[] = {
        {'l', 128, 128, 0, 255}, {'n', 200, 128, 128, 255}, {'x', 20, 128, 128, 128},
        {'l', 50, 50, 50, 128},  {'l', 240, 240, 50, 240},  {'n', 10, 240, 10, 240},
    };
    for (const Step& s : steps) {
        if (s.which == 'l')
            control.SetLevel(s.value);
        else if (s.which == 'n')
            control.SetMinimum(s.value);
        else
            control.SetMaximum(s.value);
        EXPECT_EQ(control.level, s.level) << s.which << s.value;
        EXPECT_EQ(control.minimum, s.minimum) << s.which << s.value;
        EXPECT_EQ(control.maximum, s.maximum) << s.which << s.value;
    }
    EXPECT_TRUE(owner->Take(kLevel).empty());  // setters post nothing
}

TEST_F(HistogramControlTest, DraggingAMarkerPastTheLevelStopsThereButPostsWhereItWent)
{
    COIPHistogramLevelControl control;
    Make(control);
    // The three markers share one message and are told apart by wParam.
    control.levelMessage = static_cast<int>(kLevel);
    control.minimumWParam = 11;
    control.levelWParam = 22;
    control.maximumWParam = 33;
    const CRect strip = control.markerStripRect;
    EXPECT_EQ(strip.bottom, 148);
    // The plot ends at 133 instead of 139, which leaves room for the marker strip below it.
    EXPECT_EQ(control.plotRect.bottom, 150 - 10 - 7);
    const int y = strip.top + 2;

    Drag(control, control.MarkerX(0), y, control.MarkerX(200), y);
    // The level starts at 128 and holds the minimum there, although the mouse goes on to 200.
    EXPECT_EQ(control.minimum, 128);
    const auto posted = owner->Take(kLevel);
    ASSERT_EQ(posted.size(), 4u);  // press, two moves, release
    EXPECT_EQ(posted[0].wParam, 11u);
    EXPECT_EQ(posted[0].lParam, 0);
    // lParam carries the value under the mouse, not the limited value that the control stored.
    EXPECT_EQ(posted.back().lParam, control.ValueAtX(control.MarkerX(200)));
    EXPECT_GT(posted.back().lParam, 128);

    // The level marker lies on top of the minimum now: it wins the press.
    Drag(control, control.MarkerX(128), y, strip.right + 50, y);
    // The drag runs 50 pixels past the strip and is clamped to 255.
    EXPECT_EQ(control.level, 255);
    EXPECT_EQ(control.maximum, 255);
    EXPECT_EQ(owner->Take(kLevel).back().wParam, 22u);
    EXPECT_EQ(control.ValueAtX(strip.left - 20), 0);
}

TEST(GammaControl, OneWhiteCurveForEqualGammasAndTheOddOneInItsColour)
{
    qm::platform::ui::EnsureApplication();
    Owner owner;
    COIPGammaControl control;
    ASSERT_TRUE(control.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), &owner, 3));
    // Collects the distinct colours of the painted control, sorted so that they compare with a
    // list in ascending order.
    const auto colours = [&] {
        const QImage image = Render(&control);
        std::vector<QRgb> seen;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y) & 0xFFFFFFu;
                if (std::find(seen.begin(), seen.end(), p) == seen.end())
                    seen.push_back(p);
            }
        std::sort(seen.begin(), seen.end());
        return seen;
    };
    control.SetGammas(1, 1, 1);
    EXPECT_EQ(colours(), (std::vector<QRgb>{0x000000, 0xFFFFFF}));
    // The identity runs corner to corner: white beside the centre only.
    const QImage diagonal = Render(&control);
    // Row 0 is at the top, so the identity curve passes near y = 200 - x: column 20 is white
    // around row 180. One row of rounding is allowed.
    for (int x : {20, 100, 180}) {
        int white = 0;
        for (int y = 0; y < 200; ++y)
            if ((diagonal.pixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu) {
                EXPECT_LE(std::abs(y - (200 - x)), 1) << x << "," << y;
                ++white;
            }
        EXPECT_GE(white, 1) << x;
    }

    // Red and green share 1.5 and merge into one white curve; blue differs and keeps its own
    // colour.
    control.SetGammas(1.5, 1.5, 0.5);
    EXPECT_EQ(colours(), (std::vector<QRgb>{0x000000, 0x0000FF, 0xFFFFFF}));  // black, blue, white
    control.SetGammas(0.5, 1, 2);
    // Three different gammas leave no white. The exact list also rules out mixed colours where the
    // curves meet.
    EXPECT_EQ(colours(), (std::vector<QRgb>{0x000000, 0x0000FF, 0x00FF00, 0xFF0000}));
}

class DialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        owner = std::make_unique<Owner>();
        dial = std::make_unique<COIP2DRotationControl>(140, owner.get());
        // A client of 300 by 300 puts the centre at (150, 150), from which the mouse positions
        // below are worked out.
        ASSERT_TRUE(dial->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 300), owner.get(), 5));
        dial->SetNotifyMessage(static_cast<int>(kDial));
    }
    void TearDown() override
    {
        // The child window goes first, then its object, then the parent that it was created in.
        dial->DestroyWindow();
        dial.reset();
        owner.reset();
    }
    std::unique_ptr<Owner> owner;
    std::unique_ptr<COIP2DRotationControl> dial;
};

TEST_F(DialTest, AQuarterTurnDragReads90AndPostsWhileDraggingAndOnRelease)
{
    // The press lies 100 pixels right of the centre, at angle 0.
    dial->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(250, 150));
    // y grows downwards, so rising angles turn clockwise on screen. The points in between are
    // rounded to whole pixels, but the ninth is exactly (150, 250), and the result of 90 shows
    // that the rounding does not add up.
    for (int step = 1; step <= 9; ++step) {
        const double a = step * 10 * 3.14159265358979 / 180;
        dial->SendMessage(WM_MOUSEMOVE, MK_LBUTTON,
                          At(150 + static_cast<int>(std::lround(100 * std::cos(a))),
                             150 + static_cast<int>(std::lround(100 * std::sin(a)))));
    }
    dial->SendMessage(WM_LBUTTONUP, 0, At(150, 250));
    EXPECT_NEAR(dial->GetAngle(), 90.0, 1e-9);
    const auto posted = owner->Take(kDial);
    // Nine moves and the release make ten; the press posts nothing.
    ASSERT_EQ(posted.size(), 10u);
    EXPECT_EQ(posted.front().wParam, kOIPRotationDragging);
    EXPECT_EQ(posted.back().wParam, kOIPRotationDone);
}

TEST_F(DialTest, CrossingTheHorizontalThroughTheCentreMakesNoJump)
{
    dial->SetAngleRaw(30);
    dial->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(250, 160));
    double previous = dial->GetAngle();
    // The mouse passes y = 150, where its own angle jumps between 0 and 360 degrees. A step of 2
    // pixels at distance 100 is about 1.15 degrees, hence the limit of 2.
    for (int y = 158; y >= 140; y -= 2) {
        dial->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(250, y));
        const double now = dial->GetAngle();
        double change = std::fabs(now - previous);
        // Takes the shorter way round, so that going from 359 to 1 counts as 2 degrees and not
        // 358.
        change = std::min(change, 360 - change);
        EXPECT_LT(change, 2.0) << y;
        previous = now;
    }
    dial->SendMessage(WM_LBUTTONUP, 0, At(250, 140));
    // The mouse goes from 10 below to 10 above the horizontal, twice atan(0.1) or about 11.4
    // degrees, so the dial ends near 18.6.
    EXPECT_NEAR(dial->GetAngle(), 30 - 2 * std::atan(10.0 / 100) * 180 / 3.14159265358979 + 360 - 360, 1.0);
}

TEST_F(DialTest, SetAngleNormalisesAndResetPosts)
{
    struct Case {
        double degrees;
        int clockwise;
        double shown;
    };
    // Counterclockwise angles are shown as their clockwise equal: 450 is reduced to 90 and shown
    // as 270. A full turn clockwise stays 360, while 0 counterclockwise stays 0 and does not
    // become 360.
    for (const Case& c : {Case{90, 0, 270}, Case{370, 1, 10}, Case{-30, 1, 330}, Case{360, 1, 360}, Case{450, 0, 270},
                          Case{0, 0, 0}}) {
        dial->SetAngle(c.degrees, c.clockwise);
        EXPECT_NEAR(dial->GetAngle(), c.shown, 1e-9) << c.degrees << "," << c.clockwise;
    }
    dial->ResetAngle();
    EXPECT_EQ(dial->GetAngle(), 0);
    const auto posted = owner->Take(kDial);
    // The single message comes from ResetAngle; the six SetAngle calls post nothing.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].wParam, kOIPRotationDone);
}

TEST_F(DialTest, SpokesTurnWithTheAngle)
{
    // A light background, so that black pixels belong to what the dial draws.
    dial->SetBackgroundColor(RGB(200, 200, 200));
    // Spokes 2 × trunc(150 / 3) = 100 pixels long; the right spoke lies at the angle.
    EXPECT_EQ(dial->SpokeEnd(0, 300, 300), CPoint(250, 150));
    EXPECT_EQ(dial->SpokeEnd(90, 300, 300), CPoint(150, 250));
    QImage image = Render(dial.get());
    EXPECT_TRUE(IsBlack(image.pixel(200, 150)));   // on the right spoke
    EXPECT_TRUE(IsBlack(image.pixel(150, 100)));   // on the top spoke
    // (190, 190) is about 57 pixels from the centre, well within the spoke length, so it would be
    // black if a spoke ran that way.
    EXPECT_FALSE(IsBlack(image.pixel(190, 190)));  // between them
    // At 45 degrees the right spoke runs along the diagonal through (185, 185) and leaves the
    // horizontal.
    dial->SetAngleRaw(45);
    image = Render(dial.get());
    EXPECT_TRUE(IsBlack(image.pixel(185, 185)));
    EXPECT_FALSE(IsBlack(image.pixel(200, 150)));
}

}  // namespace operation_controls_test
