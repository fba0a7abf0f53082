/*
 * Checks a full-screen monitor calibration pattern, from the arithmetic of its bands to the life
 * of its window. A recording subclass notes each part before the real drawing runs, so tests can
 * find a band by name and then read its pixels from an image. Windows are created with new and
 * free themselves once destroyed, so the tests count destructor calls and run the event loop until
 * the count rises. Layouts with several screens are drawn by running this same program again as a
 * child process and reading back the PNG it writes.
 */
#include "controls/monitor_test_pattern.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/ui/gdi.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd_class.h"
#include "testsupport/event_loop.h"
#include "testsupport/isolated_folders.h"
#include "utility_ui/message_pump_monitors.h"
#include "utility/translator.h"

namespace fs = std::filesystem;

namespace monitor_test_pattern_test {

using qm::test::RunUntil;

// Raised by the recorder's destructor. Tests compare it with a value taken beforehand, because it
// is never reset.
int g_freed = 0;

// Records what the pattern draws, in order, with the band each part got.
class RecordingPattern : public COSPMonitorTestPatternWnd {
public:
    using COSPMonitorTestPatternWnd::COSPMonitorTestPatternWnd;
    ~RecordingPattern() override { ++g_freed; }

    // Top and height are pixels in the coordinates of the drawing surface. The name carries the
    // cell count and, for delta ramps, the factor in percent, as in delta25x95.
    struct Part {
        std::string what;
        int top;
        int height;
    };
    std::vector<Part> parts;
    std::vector<CString> texts;
    std::vector<CRect> monitors;
    // Set before creation to make OnCreate refuse the window.
    int failCreate = 0;

    // Recorded before the base class looks at the clip, so a monitor is listed here even when
    // nothing is then drawn for it.
    void DrawMonitor(CDC* dc, const CRect* clip, const CRect& monitor) override
    {
        monitors.push_back(monitor);
        COSPMonitorTestPatternWnd::DrawMonitor(dc, clip, monitor);
    }
    // The band's top is read before the base call, which moves the band on. The same order matters
    // for text rows.
    void AdvanceGap() override
    {
        parts.push_back({"gap", m_band.top, m_gapHeight});
        COSPMonitorTestPatternWnd::AdvanceGap();
    }
    void DrawTextRow(CDC* dc, const CString& text) override
    {
        parts.push_back({"text", m_band.top, m_textRowHeight});
        texts.push_back(text);
        COSPMonitorTestPatternWnd::DrawTextRow(dc, text);
    }
    void DrawGrayRamp(CDC* dc, const CRect& band) override
    {
        parts.push_back({"grey", band.top, band.Height()});
        COSPMonitorTestPatternWnd::DrawGrayRamp(dc, band);
    }
    void DrawColorRamp(CDC* dc, const CRect& band) override
    {
        parts.push_back({"colour", band.top, band.Height()});
        COSPMonitorTestPatternWnd::DrawColorRamp(dc, band);
    }
    void DrawStepRamp(CDC* dc, const CRect& band, int cells) override
    {
        parts.push_back({"step" + std::to_string(cells), band.top, band.Height()});
        COSPMonitorTestPatternWnd::DrawStepRamp(dc, band, cells);
    }
    void DrawDeltaRamp(CDC* dc, const CRect& band, int cells, double factor) override
    {
        // Rounding is needed because a factor such as 0.95 times 100 may fall just below 95 in
        // floating point, and cutting it off would give the wrong name.
        parts.push_back({"delta" + std::to_string(cells) + "x" + std::to_string(std::lround(factor * 100)),
                         band.top, band.Height()});
        COSPMonitorTestPatternWnd::DrawDeltaRamp(dc, band, cells, factor);
    }
    int OnCreate(LPCREATESTRUCT cs) override
    {
        // Returning -1 from OnCreate makes window creation fail.
        return failCreate ? -1 : COSPMonitorTestPatternWnd::OnCreate(cs);
    }

    // Gives the first part of that name, or null. The pointer leads into the vector, so drawing
    // again or clearing the parts invalidates it.
    const Part* Find(const std::string& what) const
    {
        for (const Part& part : parts)
            if (part.what == what)
                return &part;
        return nullptr;
    }
};

// Reads the red channel alone, so it stands for the grey level only where IsGrey holds.
int Grey(COLORREF c)
{
    return GetRValue(c);
}

bool IsGrey(COLORREF c)
{
    return GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c);
}

// Hue in degrees from 0 up to 360, with 0 for greys, which have none. Pure green gives (0 - 0) / 1
// + 2 = 2, times 60 = 120. Where red leads and blue exceeds green the value is negative, so 360 is
// added: RGB(255, 0, 128) comes to about -30 and becomes 330.
double HueOf(COLORREF c)
{
    const double r = GetRValue(c) / 255.0, g = GetGValue(c) / 255.0, b = GetBValue(c) / 255.0;
    const double high = std::max({r, g, b}), low = std::min({r, g, b}), span = high - low;
    if (span == 0)
        return 0;
    double hue = high == r ? std::fmod((g - b) / span, 6.0) : high == g ? (b - r) / span + 2 : (r - g) / span + 4;
    hue *= 60;
    return hue < 0 ? hue + 360 : hue;
}

// A pattern window (made hidden, as drawing needs a live window) and a
// 1000 by 1000 picture to draw one monitor into.
class MonitorPattern : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        freedBefore = g_freed;
        window = new RecordingPattern;
        ASSERT_TRUE(window->CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
        image = QImage(1000, 1000, QImage::Format_RGB32);
        image.fill(Qt::white);
        // The context draws straight into the image, so pixels can be read at once. TearDown
        // detaches it before either is destroyed.
        dc.AttachImage(&image);
    }
    void TearDown() override
    {
        dc.DetachImage();
        window->DestroyWindow();
        // The window object deletes itself, which may happen after DestroyWindow has returned, so
        // the loop runs until exactly one more has been freed. The test must not delete it.
        EXPECT_TRUE(RunUntil([&] { return g_freed == freedBefore + 1; }));
    }
    COLORREF Pixel(int x, int y) const { return dc.GetPixel(x, y); }

    RecordingPattern* window = nullptr;
    int freedBefore = 0;
    QImage image;
    CDC dc;
    const CRect monitor{0, 0, 1000, 1000};
};

// Gap, ramp and band are 2, 7 and 3 percent of the monitor's height, with fractions dropped: 1080
// gives 21.6, 75.6 and 32.4, hence 21, 75 and 32. The width has no part in it.
TEST_F(MonitorPattern, SizesFollowTheMonitorsHeight)
{
    struct Case {
        int height, gap, ramp, band;
    };
    for (const Case c : {Case{1000, 20, 70, 30}, Case{600, 12, 42, 18}, Case{1080, 21, 75, 32}}) {
        SCOPED_TRACE(c.height);
        window->DrawMonitor(&dc, nullptr, CRect(0, 0, 900, c.height));
        EXPECT_EQ(window->m_gapHeight, c.gap);
        EXPECT_EQ(window->m_rampHeight, c.ramp);
        EXPECT_EQ(window->m_bandHeight, c.band);
    }
    // A text row is the measured height of one line plus 5 pixels, so it follows the font and not
    // the monitor.
    EXPECT_EQ(window->m_textRowHeight, window->m_overlay.MeasureTextHeight(&dc, "WWW", monitor) + 5);
    EXPECT_GT(window->m_textRowHeight, 5);
}

TEST_F(MonitorPattern, BandsFollowOneAnotherDownTheMonitorInOrder)
{
    // The monitor starts at y 40, which would expose a layout that counts from the top of the
    // surface instead of the top of the monitor.
    window->DrawMonitor(&dc, nullptr, CRect(0, 40, 1000, 1040));
    std::string order;
    int top = 40;
    for (const auto& part : window->parts) {
        order += part.what + " ";
        EXPECT_EQ(part.top, top) << part.what;
        // Adding up the heights predicts where the next part begins, so a hole or an overlap
        // between two parts fails here. The final sum must match where the band is left.
        top += part.height;
    }
    EXPECT_EQ(order,
              "gap text text text gap text step20 step50 gap text grey gap text delta25x95 delta25x105 "
              "gap text delta25x98 delta25x102 gap text delta25x99 delta25x101 gap text colour ");
    EXPECT_EQ(window->m_band.top, top);
    for (const auto& part : window->parts) {
        // Gaps are 20 high, the two smooth ramps use the band height of 30, and the step and delta
        // ramps use the ramp height of 70, all for a monitor 1000 high.
        const int expected = part.what == "gap"                             ? 20
                             : part.what == "text"                          ? window->m_textRowHeight
                             : part.what == "grey" || part.what == "colour" ? 30
                                                                            : 70;
        EXPECT_EQ(part.height, expected) << part.what;
    }
    ASSERT_EQ(window->texts.size(), 9u);
    EXPECT_EQ(window->texts[0],
              CString("   This is a monitor calibration tool that is used to optimize the grayscale display of each "
                      "individual monitor."));
    EXPECT_EQ(window->texts[8], CString("   Standard Color Ramp - This should be a smooth color transition."));
}

TEST_F(MonitorPattern, TextsPassThroughTheTranslator)
{
    qm::test::TempFolder folder;
    const fs::path file = folder.path() / "de.lng";
    // The first line names the language, and each further line pairs a quoted original with its
    // translation. The three leading spaces are part of the key and must match the drawn text
    // exactly.
    std::ofstream(file) << "Deutsch\n"
                        << "\"   Standard Color Ramp - This should be a smooth color transition.\" "
                           "\"   Farbverlauf\"\n"
                        << "\"   Standard Grayscale Ramp - This should be a smooth black-to-white transition.\" "
                           "\"   Grauverlauf\"\n";
    ASSERT_TRUE(OSPGetTranslator().LoadLanguageFile(file.c_str()));
    window->DrawMonitor(&dc, nullptr, monitor);
    // The translator is shared by the whole program, so it is reset before the assertions, which
    // could leave the test early.
    OSPGetTranslator().Reset();
    // Index 4 is the heading of the grey ramp and 8 that of the colour ramp; the first three texts
    // stand together at the top.
    ASSERT_EQ(window->texts.size(), 9u);
    EXPECT_EQ(window->texts[4], CString("   Grauverlauf"));
    EXPECT_EQ(window->texts[8], CString("   Farbverlauf"));
}

TEST_F(MonitorPattern, StepRampOfTwentyCellsOverAThousandPixels)
{
    window->DrawMonitor(&dc, nullptr, monitor);
    const auto* step = window->Find("step20");
    ASSERT_NE(step, nullptr);
    const int y = step->top + step->height / 2;
    for (int x = 0; x < 1000; ++x) {
        const int k = x / 50;  // 50-pixel cells
        // Cell k has grey level 255 * k / 19, rounded, so that cell 0 is black and cell 19 is
        // white: cell 1 is 13.4, thus 13. Multiplying by 0x010101 copies the level into all three
        // channels.
        ASSERT_EQ(Pixel(x, y), RGB(0, 0, 0) + 0x010101u * static_cast<COLORREF>(std::lround(255.0 * k / 19)))
            << "x " << x;
    }
    EXPECT_EQ(Pixel(0, step->top), RGB(0, 0, 0));
    EXPECT_EQ(Pixel(999, step->top + step->height - 1), RGB(255, 255, 255));
    // Fifty cells in the next band: 20 pixels each.
    const auto* fifty = window->Find("step50");
    ASSERT_NE(fifty, nullptr);
    // Pixels 19 and 20 lie on either side of the first cell border, which pins the cell width to
    // exactly 20.
    EXPECT_EQ(Pixel(19, fifty->top + 1), RGB(0, 0, 0));
    EXPECT_NE(Pixel(20, fifty->top + 1), RGB(0, 0, 0));
    EXPECT_EQ(Pixel(999, fifty->top + 1), RGB(255, 255, 255));

    // One cell has no step to divide by: it is black across the band.
    window->DrawStepRamp(&dc, CRect(0, 0, 1000, 10), 1);
    EXPECT_EQ(Pixel(0, 5), RGB(0, 0, 0));
    EXPECT_EQ(Pixel(999, 5), RGB(0, 0, 0));
}

TEST_F(MonitorPattern, DeltaRampCellsHoldAScaledInnerSquare)
{
    window->DrawMonitor(&dc, nullptr, monitor);
    // 25 cells of 40 pixels, 70 high: the inner square is 10 in from the sides
    // and 17 from the top and bottom. The middle cell is grey 128.
    // The last, white cell's square darkens below 1 and stays white above.
    struct Case {
        const char* band;
        int inner;
        int innerOfWhite;
    };
    // The middle cell is 255 * 12 / 24 = 127.5, rounded to 128, and its square is that times the
    // factor: 128 * 0.95 = 121.6 gives 122, and 128 * 1.05 = 134.4 gives 134. For white, 255 *
    // 0.95 = 242.25 gives 242, while factors above 1 are capped at 255.
    for (const Case c : {Case{"delta25x95", 122, 242}, Case{"delta25x105", 134, 255}, Case{"delta25x98", 125, 250},
                         Case{"delta25x102", 131, 255}, Case{"delta25x99", 127, 252},
                         Case{"delta25x101", 129, 255}}) {
        SCOPED_TRACE(c.band);
        const auto* band = window->Find(c.band);
        ASSERT_NE(band, nullptr);
        // Cell 12 starts at x 480. The probes stand in pairs just outside and just inside each
        // edge of the square, which covers columns 10 to 29 and rows 17 to 52 of the cell.
        const int left = 12 * 40, top = band->top;
        EXPECT_EQ(Pixel(left, top), RGB(128, 128, 128));
        EXPECT_EQ(Pixel(left + 9, top + 30), RGB(128, 128, 128));
        EXPECT_EQ(Pixel(left + 20, top + 16), RGB(128, 128, 128));
        EXPECT_EQ(Pixel(left + 10, top + 17), RGB(c.inner, c.inner, c.inner));
        EXPECT_EQ(Pixel(left + 29, top + 52), RGB(c.inner, c.inner, c.inner));
        EXPECT_EQ(Pixel(left + 30, top + 30), RGB(128, 128, 128));
        EXPECT_EQ(Pixel(left + 20, top + 53), RGB(128, 128, 128));
        EXPECT_EQ(Pixel(20, top + 35), RGB(0, 0, 0));  // black stays black
        // The last cell starts at x 960, so 962 is in its border and 980 inside its square.
        EXPECT_EQ(Pixel(962, top + 35), RGB(255, 255, 255));
        EXPECT_EQ(Pixel(980, top + 35), RGB(c.innerOfWhite, c.innerOfWhite, c.innerOfWhite));
    }
}

TEST_F(MonitorPattern, GreyRampRisesSteadilyAndColourRampRunsThroughTheHues)
{
    window->DrawMonitor(&dc, nullptr, monitor);
    const auto* grey = window->Find("grey");
    ASSERT_NE(grey, nullptr);
    int previous = -1;
    for (int x = 0; x < 1000; ++x) {
        const COLORREF c = Pixel(x, grey->top + grey->height / 2);
        ASSERT_TRUE(IsGrey(c)) << x;
        // Levels may repeat, as 1000 columns share 256 greys, but they must not fall. The top and
        // bottom rows are compared too, so each column has one colour over its full height.
        ASSERT_GE(Grey(c), previous) << x;
        ASSERT_EQ(Pixel(x, grey->top), c) << x;
        ASSERT_EQ(Pixel(x, grey->top + grey->height - 1), c) << x;
        previous = Grey(c);
    }
    EXPECT_EQ(Pixel(0, grey->top + 1), RGB(0, 0, 0));
    // Halfway along, 255 * 0.5 = 127.5 rounds to 128.
    EXPECT_EQ(Pixel(500, grey->top + 1), RGB(128, 128, 128));
    EXPECT_GE(Grey(Pixel(999, grey->top + 1)), 254);

    const auto* colour = window->Find("colour");
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(Pixel(0, colour->top + 1), RGB(255, 0, 0));
    for (int x = 0; x < 1000; x += 50) {
        const COLORREF c = Pixel(x, colour->top + colour->height / 2);
        const int high = std::max({GetRValue(c), GetGValue(c), GetBValue(c)});
        const int low = std::min({GetRValue(c), GetGValue(c), GetBValue(c)});
        EXPECT_EQ(high, 255) << x;  // full saturation at half lightness
        EXPECT_EQ(low, 0) << x;
        // The whole circle of 360 degrees is spread over 1000 pixels, or 0.36 degrees each, so x
        // 500 is 180 degrees, cyan. The last sample is at 342 degrees, which keeps the comparison
        // clear of the jump from 360 to 0.
        EXPECT_NEAR(HueOf(c), x * 0.36, 1.5) << x;
    }
}

TEST_F(MonitorPattern, MonitorIsGreyWithTheClosingNoticeAtTheBottomCentre)
{
    window->m_title = "Calibration";
    window->DrawAllMonitors(&dc, nullptr);
    ASSERT_EQ(window->monitors.size(), 1u);  // one offscreen screen
    CRect screen;
    OSPGetVirtualScreenRect(screen, FALSE);
    // The monitor is given relative to the virtual screen's corner, so its rectangle starts at 0,
    // 0 wherever the desktop begins.
    EXPECT_EQ(window->monitors[0], CRect(0, 0, screen.Width(), screen.Height()));
    EXPECT_EQ(window->m_overlay.m_textColor, RGB(255, 255, 255));
    EXPECT_EQ(window->m_overlay.m_topCenter, CString("Calibration"));
    const CString notice = window->m_overlay.m_bottomCenter;
    const int firstBreak = notice.Find('\n');
    // A position above 0 means the first line has text. Its wording is not checked, only the two
    // lines after it.
    ASSERT_GT(firstBreak, 0);
    EXPECT_EQ(notice.Mid(firstBreak + 1), CString("When you are done calibrating your monitor\npush the <ESC> key, "
                                                  "left mouse button, or right mouse button to exit"));

    // Draw one 1000-pixel monitor again on its own: grey around the bands,
    // white notice lines ending at the bottom margin, centred.
    image.fill(Qt::white);
    // Drawing all monitors has already recorded a colour band. Without clearing, Find would return
    // that older one, with a position for another monitor height.
    window->parts.clear();
    window->DrawMonitor(&dc, nullptr, monitor);
    EXPECT_EQ(Pixel(5, 5), RGB(128, 128, 128));
    const auto* colour = window->Find("colour");
    ASSERT_NE(colour, nullptr);
    // Starts inside out so that the first pixel sets all four edges. Right and bottom are one past
    // the last pixel, as in a CRect.
    CRect ink(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    // The search begins below the last band, where anything other than grey 128 belongs to the
    // notice.
    for (int y = colour->top + colour->height; y < 1000; ++y)
        for (int x = 0; x < 1000; ++x) {
            const COLORREF c = Pixel(x, y);
            ASSERT_TRUE(IsGrey(c)) << x << "," << y;
            if (c != RGB(128, 128, 128)) {
                ink.left = std::min<LONG>(ink.left, x);
                ink.right = std::max<LONG>(ink.right, x + 1);
                ink.top = std::min<LONG>(ink.top, y);
                ink.bottom = std::max<LONG>(ink.bottom, y + 1);
            }
        }
    ASSERT_LT(ink.left, ink.right);
    // The notice ends 10 pixels above the bottom edge. Its last ink may stop a little higher, but
    // by less than one text row.
    EXPECT_LE(ink.bottom, 990);
    EXPECT_GT(ink.bottom, 990 - window->m_textRowHeight);
    EXPECT_GT(ink.Height(), 2 * (window->m_textRowHeight - 5));  // three lines
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 500.0, 3.0);
    // Smoothed glyph edges are greys between the two colours, so a single pure white pixel is
    // enough to prove the text colour.
    bool white = false;
    for (int y = ink.top; y < ink.bottom && !white; ++y)
        for (int x = ink.left; x < ink.right && !white; ++x)
            white = Pixel(x, y) == RGB(255, 255, 255);
    EXPECT_TRUE(white);
}

TEST_F(MonitorPattern, ClipRectanglesOutsideTheMonitorDrawNothing)
{
    const CRect away(2000, 0, 2100, 100);
    window->DrawMonitor(&dc, &away, monitor);
    const CRect empty(10, 10, 10, 40);
    window->DrawAllMonitors(&dc, &empty);
    EXPECT_TRUE(window->parts.empty());
    // The single entry comes from the first call. The empty clip stops DrawAllMonitors before it
    // reaches any monitor, whereas a clip beside the monitor is rejected inside DrawMonitor.
    EXPECT_TRUE(window->monitors.size() == 1 && window->monitors[0] == monitor);
    EXPECT_EQ(Pixel(500, 500), RGB(255, 255, 255));
    const CRect part(0, 0, 10, 10);
    window->DrawMonitor(&dc, &part, monitor);
    EXPECT_EQ(Pixel(500, 500), RGB(128, 128, 128));  // a touching clip draws the whole monitor
}

// Input that reaches the window's widget as the user's would.
void SendInput(QWidget* widget, int kind)
{
    // Kind 0 is the Escape key, 1 the left mouse button and 2 the right one.
    if (kind == 0) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(0x1B)));
        QCoreApplication::sendEvent(widget, &key);
        return;
    }
    const Qt::MouseButton button = kind == 1 ? Qt::LeftButton : Qt::RightButton;
    const QPointF at(50, 50);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), button, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// Goes through the three ways of closing, with a new window for each. The comparison of painted
// pixels is done in the first round only, as it does not depend on how the window is closed.
TEST(MonitorPatternWindow, ShowsOverTheScreenPaintsThePatternAndClosesOnEscOrAButton)
{
    qm::platform::ui::EnsureApplication();
    CRect screen;
    OSPGetVirtualScreenRect(screen, FALSE);
    for (int kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        const int freed = g_freed;
        auto* window = new RecordingPattern("Calibration");
        ASSERT_TRUE(window->CreateOverScreen(screen));
        // Kept because the object deletes itself on closing; afterwards the handle can still be
        // asked about, but the pointer must not be used.
        const HWND handle = window->GetSafeHwnd();
        EXPECT_TRUE(window->IsWindowVisible());
        EXPECT_EQ(window->GetStyle() & WS_POPUP, static_cast<DWORD>(WS_POPUP));
        CRect placed;
        window->GetWindowRect(&placed);
        EXPECT_EQ(placed, screen);
        WNDCLASS wc{};
        ASSERT_TRUE(GetClassInfo(AfxGetInstanceHandle(), "COSPMonitorTestPatternWnd", &wc));
        EXPECT_EQ(wc.style, 11u);
        EXPECT_EQ(wc.hCursor, nullptr);
        EXPECT_EQ(wc.hbrBackground, nullptr);
        EXPECT_EQ(window->GetClassName(), CString("COSPMonitorTestPatternWnd"));

        if (kind == 0) {
            // What the window paints is the pattern drawn off screen.
            qm::test::TempFolder folder;
            const std::string png = (folder.path() / "pattern.png").string();
            ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(window, png));
            QImage shown(QString::fromStdString(png));
            // Both pictures must have the same format to compare equal, hence RGB32 here and the
            // conversion of the loaded PNG.
            QImage drawn(screen.Width(), screen.Height(), QImage::Format_RGB32);
            drawn.fill(Qt::white);
            CDC memory;
            memory.AttachImage(&drawn);
            window->DrawAllMonitors(&memory, nullptr);
            memory.DetachImage();
            EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), drawn);

            // Other characters do not close it.
            QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
            QCoreApplication::sendEvent(window->GetWidget(), &key);
            // Runs the loop so that a close that was merely queued would take effect before the
            // window is checked.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            EXPECT_TRUE(IsWindow(handle));
        }
        // Becomes null by itself when the widget is destroyed, which shows that the widget goes
        // along with the window object.
        QPointer<QWidget> widget = window->GetWidget();
        SendInput(widget, kind);
        EXPECT_TRUE(RunUntil([&] { return g_freed == freed + 1; }));
        EXPECT_FALSE(IsWindow(handle));
        EXPECT_TRUE(widget.isNull());
    }
}

TEST(MonitorPatternWindow, ShowingOpensOnePopupOverTheVirtualScreen)
{
    qm::platform::ui::EnsureApplication();
    CRect screen;
    OSPGetVirtualScreenRect(screen, FALSE);
    // The function returns no window, so the new one is found as the visible top-level widget that
    // was not there before.
    const QWidgetList before = QApplication::topLevelWidgets();
    ASSERT_TRUE(OSPShowMonitorTestPattern(nullptr));
    QPointer<QWidget> shown;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (!before.contains(widget) && widget->isVisible())
            shown = widget;
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown->geometry(), QRect(screen.left, screen.top, screen.Width(), screen.Height()));
    EXPECT_TRUE(shown->windowFlags() & Qt::FramelessWindowHint);
    SendInput(shown, 2);
    EXPECT_TRUE(RunUntil([&] { return shown.isNull(); }));
}

// A refused creation frees the object as well, so the caller must not touch it after FALSE. Trying
// to create a window that is already live also returns FALSE but frees nothing, so the return
// value alone does not tell the two apart.
TEST(MonitorPatternWindow, FailedCreationReturnsFalseAndFreesTheObject)
{
    qm::platform::ui::EnsureApplication();
    const int freed = g_freed;
    auto* failing = new RecordingPattern;
    failing->failCreate = 1;
    EXPECT_FALSE(failing->CreateOverScreen(CRect(0, 0, 200, 100)));
    EXPECT_TRUE(RunUntil([&] { return g_freed == freed + 1; }));

    // A second creation of a live window fails and leaves it alone.
    auto* live = new RecordingPattern;
    ASSERT_TRUE(live->CreateOverScreen(CRect(0, 0, 200, 100)));
    EXPECT_FALSE(live->CreateOverScreen(CRect(0, 0, 200, 100)));
    // Gives a pending deletion the chance to run, so that the unchanged count below means
    // something.
    QCoreApplication::processEvents();
    EXPECT_EQ(g_freed, freed + 1);
    EXPECT_TRUE(IsWindow(live->GetSafeHwnd()));
    live->Close();
    EXPECT_TRUE(RunUntil([&] { return g_freed == freed + 2; }));
}

// The pattern over screens laid out as the JSON list says, drawn by this test
// program run again on an offscreen platform with those screens.
QImage RenderInChild(const std::string& screens, const fs::path& folder)
{
    // The offscreen platform reads its screens when the application starts, so another layout
    // needs another process. The layout goes in through a JSON file and the picture comes back as
    // a PNG, both in the caller's folder.
    const fs::path config = folder / "screens.json";
    const fs::path png = folder / "pattern.png";
    std::ofstream(config) << "{ \"screens\": [" << screens << "] }\n";
    qm::test::SavedEnvironment saved{"QT_QPA_PLATFORM", "QM_PATTERN_PNG"};
    // Set before the child starts, since it inherits the environment as it is at that moment.
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.string()).c_str(), 1);
    setenv("QM_PATTERN_PNG", png.c_str(), 1);
    qm::platform::ChildProcess child;
    // /proc/self/exe is the running program itself on Linux. The filter selects one test, and the
    // second option is needed because that test is disabled in ordinary runs.
    if (child.Start({"/proc/self/exe", "--gtest_filter=MonitorPatternChild.DISABLED_RenderOverAllScreens",
                     "--gtest_also_run_disabled_tests"}) != ERROR_SUCCESS)
        return QImage();
    DWORD exitCode = 1;
    // The wait is limited to two minutes. A failed assertion in the child makes its exit code
    // non-zero; each such failure yields a null image, which the callers' size checks catch.
    if (child.Wait(120000) != WAIT_OBJECT_0 || !child.GetExitCode(exitCode) || exitCode != 0)
        return QImage();
    return QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32);
}

// The name is built from x, so screens listed together need different x positions to have
// different names. A pixel ratio of 1 keeps screen coordinates and image pixels the same.
std::string Screen(int x, int y, int width, int height)
{
    return "{ \"name\": \"s" + std::to_string(x) + "\", \"x\": " + std::to_string(x) + ", \"y\": " +
           std::to_string(y) + ", \"width\": " + std::to_string(width) + ", \"height\": " +
           std::to_string(height) + ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1 }";
}

// Gives -1 for a coloured pixel, which cannot equal an expected grey level.
int GreyAt(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) ? qRed(p) : -1;
}

// The top of the twenty-cell step ramp on a monitor whose gap is 20 pixels.
int StepRampTop()
{
    // The small picture serves only to give the text measurement a surface; nothing is drawn on
    // it.
    QImage scratch(10, 10, QImage::Format_RGB32);
    CDC dc;
    dc.AttachImage(&scratch);
    COCTRLPTextOverlay overlay;
    const int row = overlay.MeasureTextHeight(&dc, "WWW", CRect(0, 0, 1000, 1000)) + 5;
    dc.DetachImage();
    // Adds up the parts above the ramp: a gap, three text rows, another gap and one more row. It
    // holds for heights of 1000 and 1024 alike, because 20.48 is cut to 20.
    return 20 + 3 * row + 20 + row;
}

TEST(MonitorPatternScreens, EachMonitorOfTheDesktopGetsItsOwnPattern)
{
    qm::platform::ui::EnsureApplication();
    qm::test::TempFolder folder;
    // A 1280 x 1024 monitor and a 1000 x 1000 one to its right, tops aligned.
    const QImage shown = RenderInChild(Screen(0, 0, 1280, 1024) + "," + Screen(1280, 0, 1000, 1000), folder.path());
    // The picture covers the rectangle around both screens: 1280 + 1000 wide and as high as the
    // taller one.
    ASSERT_EQ(shown.size(), QSize(2280, 1024));
    const int top = StepRampTop();
    struct Monitor {
        int left, width;
    };
    for (const Monitor m : {Monitor{0, 1280}, Monitor{1280, 1000}}) {
        SCOPED_TRACE(m.left);
        EXPECT_EQ(GreyAt(shown, m.left + 3, 3), 128);
        // Cells are 64 pixels wide on the first monitor and 50 on the second, so a pattern
        // stretched across the whole desktop would fail. Thirty rows down is well inside a ramp at
        // least 70 high.
        const int cell = m.width / 20;
        for (int k = 0; k < 20; ++k)
            EXPECT_EQ(GreyAt(shown, m.left + cell * k + cell / 2, top + 30), std::lround(255.0 * k / 19)) << k;
        EXPECT_EQ(GreyAt(shown, m.left + cell - 1, top + 30), 0);
        // The first pixel of cell 1 is 255 / 19 = 13.4, rounded to 13, directly after the last
        // black one.
        EXPECT_EQ(GreyAt(shown, m.left + cell, top + 30), 13);
        // The title, white, centred at the top of each monitor.
        bool white = false;
        for (int y = 10; y < 30 && !white; ++y)
            for (int x = m.left + m.width / 2 - 40; x < m.left + m.width / 2 + 40 && !white; ++x)
                white = shown.pixel(x, y) == qRgb(255, 255, 255);
        EXPECT_TRUE(white);
    }
    // Below the shorter monitor no monitor is drawn.
    EXPECT_EQ(shown.pixel(1800, 1010), qRgb(0, 0, 0));
}

// Also the picture of the pattern for the documentation (written where
// QM_UI_DOC_DIR says, e.g. QM_UI_DOC_DIR=docs).
TEST(MonitorPatternScreens, OneMonitorPicture)
{
    qm::platform::ui::EnsureApplication();
    qm::test::TempFolder folder;
    const QImage shown = RenderInChild(Screen(0, 0, 1280, 1024), folder.path());
    ASSERT_EQ(shown.size(), QSize(1280, 1024));
    EXPECT_EQ(GreyAt(shown, 3, 3), 128);
    // 1280 divides evenly into twenty cells of 64, so the white last cell reaches the right edge.
    EXPECT_EQ(GreyAt(shown, 1279, StepRampTop() + 30), 255);
    // The picture is saved only when the variable is set, so an ordinary run leaves the
    // documentation alone.
    if (const char* docs = std::getenv("QM_UI_DOC_DIR")) {
        EXPECT_TRUE(shown.save(QString::fromStdString((fs::path(docs) / "monitor-test-pattern.png").string()), "PNG"));
    }
}

// Run by RenderInChild: shows the pattern over this process's screens and
// renders it into the file QM_PATTERN_PNG names.
TEST(MonitorPatternChild, DISABLED_RenderOverAllScreens)
{
    const char* out = std::getenv("QM_PATTERN_PNG");
    // Stops at once if the test is run by hand without the variable.
    ASSERT_NE(out, nullptr);
    qm::platform::ui::EnsureApplication();
    CRect screen;
    OSPGetVirtualScreenRect(screen, FALSE);
    auto* window = new COSPMonitorTestPatternWnd("Monitor calibration");
    ASSERT_TRUE(window->CreateOverScreen(screen));
    const HWND handle = window->GetSafeHwnd();
    // Rendered while the window is still live, and asserted, so that a failure reaches the parent
    // through the exit code.
    ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(window, out));
    window->Close();
    // Waits on the handle, as the window object may already have deleted itself.
    EXPECT_TRUE(RunUntil([&] { return !IsWindow(handle); }));
}

}  // namespace monitor_test_pattern_test
