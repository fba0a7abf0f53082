// The image viewer driven offscreen by the layer's messages: zoom ladder and
// coordinates, mouse modes, painted pixels, links, clipboard and full screen.
#include "imaging_ui/image_viewer_control.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "imaging/image_files.h"
#include "platform/ui/menu.h"
#include "platform/ui/posted_messages.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/win_messages.h"
#include "testsupport/isolated_folders.h"
#include "viewer_test_support.h"

namespace image_viewer_control_test {

using namespace viewer_test;

// Fixture that owns the offscreen window tree. A test builds its controls through MakeViewer,
// drives them with direct calls or SendMessage, then calls Settle before it reads the
// notifications that the owner recorded. Members are destroyed in reverse order, so the viewers
// would go before the owner they are children of even without TearDown.
class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        owner = std::make_unique<Owner>();
    }
    // Runs with the application and the owner still alive: child viewers first, then their parent.
    // No event loop runs between tests, so objects released through deleteLater would stay behind
    // and reach the next test; sending the DeferredDelete events by hand removes them here.
    void TearDown() override
    {
        viewers.clear();
        owner.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Returns a pointer that the fixture keeps owning, valid until TearDown. The vector holds
    // unique_ptrs, so a later MakeViewer may reallocate it without moving a control. The child id
    // is 100 plus the number of viewers so far: 100, 101 and so on. The checks are EXPECT because
    // gtest's ASSERT macros need a function returning void.
    COIPImageViewerControl* MakeViewer(int width, int height, DWORD style = WS_CHILD | WS_VISIBLE)
    {
        auto viewer = std::make_unique<COIPImageViewerControl>();
        EXPECT_TRUE(viewer->Create(CRect(0, 0, width, height), owner.get(), 100 + UINT(viewers.size()), style));
        viewer->SetToolbarOptions(FALSE, TRUE, 0xFFFFFFFFu, 0xFFFFFFFFu);
        viewer->SetNotifyWindow(owner.get(), kNotify);
        viewers.push_back(std::move(viewer));
        return viewers.back().get();
    }
    // Goes through a PNG in the temporary folder. The same name is reused, which works because
    // QImage has read the file before the next call overwrites it. Format_RGB32 makes alpha 255 in
    // pixel(), so a result compares directly with qRgb() and with other grabs.
    QImage Grab(CWnd* window)
    {
        const std::string path = (dir / "grab.png").string();
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(window, path));
        return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    }
    qm::test::TempFolder dir;
    std::unique_ptr<Owner> owner;
    std::vector<std::unique_ptr<COIPImageViewerControl>> viewers;
};

// The picture is 4000 x 3000 for a 400 x 300 window, so both directions give the same fit of 0.1.
TEST_F(ViewerTest, ZoomLadderClampAndFitOnAJpegFromImageMagick)
{
    const std::string path = (dir / "big.jpg").string();
    const std::string command = "convert -size 4000x3000 gradient:white-black \"" + path + "\" 2>/dev/null";
    // A nonzero status means that the file could not be made. That is a failure where the CI
    // variable is set and a skip on any other machine.
    if (std::system(command.c_str()) != 0) {
        if (std::getenv("CI"))
            FAIL() << "ImageMagick's convert is needed";
        GTEST_SKIP() << "ImageMagick's convert is missing";
    }
    auto* image = new COIPImage;
    CString error;
    ASSERT_TRUE(OIPOpenImageFile(image, path.c_str(), nullptr, &error)) << error.GetString();
    COIPImageViewerControl* viewer = MakeViewer(400, 300);
    viewer->SetImage(image, nullptr, TRUE, TRUE);
    // The rungs lie powers of 1.5 apart: 0.31640625 x 1.5 x 1.5 = 0.7119140625, and twice more
    // gives 1.601806640625. Between those two stands 1.0 itself, not 1.0679. With snap, 0.3 moves
    // to 0.31640625 and 20 ends at 16; without snap a value is only held within 0.05 and 30.
    const struct {
        double asked;
        BOOL snap;
        double expected;
    } cases[] = {{1.5, TRUE, 1.601806640625}, {1.0, TRUE, 1.0}, {20, TRUE, 16},  {40, FALSE, 30},
                 {0.01, FALSE, 0.05},         {0.3, TRUE, 0.31640625}};
    for (const auto& c : cases) {
        viewer->SetZoom(c.asked, c.snap);
        EXPECT_DOUBLE_EQ(viewer->GetZoom(), c.expected) << c.asked;
    }
    // Back to exactly 1.0 before each button, so that both start from the same rung and show its
    // neighbours above and below.
    viewer->SetZoom(1.0, TRUE);
    viewer->OnZoomInButton();
    EXPECT_DOUBLE_EQ(viewer->GetZoom(), 1.601806640625);
    viewer->SetZoom(1.0, TRUE);
    viewer->OnZoomOutButton();
    EXPECT_DOUBLE_EQ(viewer->GetZoom(), 0.7119140625);
    viewer->SetZoom(0.05, FALSE);  // no scroll bars take from the client area
    viewer->ZoomToFit();
    EXPECT_DOUBLE_EQ(viewer->GetZoom(), 0.1);  // 300 / 3000
    Settle();
    // A lower bound: twelve zoom calls were made above, and the count is not pinned to one
    // notification per call. The parameter of the notification is the viewer's own window handle,
    // which lets an owner of several viewers tell them apart.
    EXPECT_GE(owner->Count(OIPIV_NOTIFY_VIEW_CHANGED), 6);
    EXPECT_EQ(owner->Last(OIPIV_NOTIFY_VIEW_CHANGED), reinterpret_cast<LPARAM>(viewer->GetSafeHwnd()));
}

TEST_F(ViewerTest, CoordinatesOfFittedSnappedAndCentredImages)
{
    COIPImageViewerControl* viewer = MakeViewer(400, 400);
    viewer->SetImage(Solid(1000, 500, 1, 2, 3).release(), nullptr, TRUE, TRUE);
    // At 0.1 the picture is 100 x 50 and needs no scroll bars, so the fit is worked out from the
    // full 400 x 400 client: the smaller of 400 / 1000 and 400 / 500.
    viewer->SetZoom(0.1, FALSE);
    viewer->ZoomToFit();
    EXPECT_DOUBLE_EQ(viewer->GetZoom(), 0.4);

    // Zoom 2 with origin (0, 0): the content is larger than the client.
    COIPImageViewerControl* small = MakeViewer(30, 30);
    small->SetImage(Solid(20, 20, 1, 2, 3).release(), nullptr, TRUE, TRUE);
    small->SetZoom(2.0, FALSE);
    // The flag decides how far the far edges may go: without it they reach 20, the width of the
    // image, and with it they stop at 19, the index of the last pixel. Callers that need an
    // exclusive edge add 1 to the second form.
    EXPECT_EQ(small->ClientRectToImage(CRect(0, 0, 35, 35), FALSE), CRect(0, 0, 20, 20));
    EXPECT_EQ(small->ClientRectToImage(CRect(0, 0, 35, 35), TRUE), CRect(0, 0, 19, 19));
    EXPECT_EQ(small->ImageToClient(10, 10), CPoint(20, 20));

    // A small image in a large window is centred: the window's corner lies
    // before the image.
    COIPImageViewerControl* centred = MakeViewer(300, 200);
    centred->SetImage(Solid(100, 50, 1, 2, 3).release(), nullptr, TRUE, TRUE);
    // Half of the free space on either side: (300 - 100) / 2 = 100 and (200 - 50) / 2 = 75.
    EXPECT_EQ(centred->GetImageOffset(), CPoint(100, 75));
    // The corner is 100 pixels left of the image; with 0.5 added that is -99.5, which becomes -99
    // because the fraction is dropped towards zero. Likewise -74.5 becomes -74. With the flag set
    // the result is held inside the image instead.
    EXPECT_EQ(centred->ClientToImage(0, 0, FALSE, 0.5), CPoint(-99, -74));
    EXPECT_EQ(centred->ClientToImage(0, 0, TRUE, 0.5), CPoint(0, 0));
    EXPECT_EQ(centred->GetImageClientRect(), CRect(100, 75, 200, 125));
}

// One viewer goes through the modes in turn, so each block sets the mode and, where it matters,
// the zoom that it starts from. SendMessage returns after the handler has run, so the viewer's
// state can be read at once; what the owner received is read after Settle.
TEST_F(ViewerTest, MouseModesDrivenByMessages)
{
    COIPImageViewerControl* viewer = MakeViewer(512, 512);
    viewer->SetImage(Pattern(256, 256).release(), nullptr, TRUE, TRUE);

    // Free zoom: a 50-pixel drag upwards multiplies by 1.02^10.
    viewer->SetMouseMode(OIPIV_MODE_FREE_ZOOM, TRUE);
    viewer->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Point(100, 300));
    // Five pixels make one step of 1.02, so 50 pixels are ten steps, about 1.219. The button-up at
    // the same point must not apply the drag a second time.
    viewer->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, Point(100, 250));
    viewer->SendMessage(WM_LBUTTONUP, 0, Point(100, 250));
    EXPECT_NEAR(viewer->GetZoom(), std::pow(1.02, 10), 1e-12);
    // A click without movement zooms in on the ladder.
    viewer->SetZoom(1.0, TRUE);
    viewer->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Point(100, 100));
    viewer->SendMessage(WM_LBUTTONUP, 0, Point(100, 100));
    EXPECT_DOUBLE_EQ(viewer->GetZoom(), 1.601806640625);

    // Click zoom is capped at 10.
    viewer->SetMouseMode(OIPIV_MODE_CLICK_ZOOM, TRUE);
    // Set without snap so that the start is exactly 8. SetZoom itself accepts values up to 30, so
    // ending at 10 shows a limit that belongs to the click.
    viewer->SetZoom(8.0, FALSE);
    viewer->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Point(10, 10));
    viewer->SendMessage(WM_LBUTTONUP, 0, Point(10, 10));
    EXPECT_DOUBLE_EQ(viewer->GetZoom(), 10.0);

    // Brightness/contrast: 100 pixels up in a 512-pixel client is 50.
    viewer->SetZoom(1.0, TRUE);
    viewer->SetMouseMode(OIPIV_MODE_BRIGHTNESS_CONTRAST, TRUE);
    viewer->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Point(200, 300));
    // Half a unit per pixel at this client size: 100 pixels up raise the brightness by 50 and 20
    // pixels to the right raise the contrast by 10.
    viewer->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, Point(220, 200));
    viewer->SendMessage(WM_LBUTTONUP, 0, Point(220, 200));
    int brightness = 0, contrast = 0;
    EXPECT_TRUE(viewer->GetBrightnessContrast(&brightness, &contrast));
    EXPECT_EQ(brightness, 50);
    EXPECT_EQ(contrast, 10);
    EXPECT_NE(viewer->GetDisplayImage(), nullptr);

    // Gamma: a full leftward drag gives 0.01, rightward 6, vertical only 0.
    viewer->SetMouseMode(OIPIV_MODE_GAMMA, TRUE);
    // The horizontal drags end at x = -44 and x = 556, beyond both sides of the 512-pixel client,
    // so the gamma must stop at its limits instead of running on with the distance.
    const struct {
        int dx, dy;
        double gamma;
    } gammas[] = {{-300, 0, 0.01}, {300, 0, 6.0}, {0, 40, 0.0}};
    for (const auto& g : gammas) {
        viewer->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Point(256, 256));
        // No WM_MOUSEMOVE is sent, so the position of the button-up alone has to decide the value.
        viewer->SendMessage(WM_LBUTTONUP, 0, Point(256 + g.dx, 256 + g.dy));
        // Starting at -1, a value none of the cases expects, shows a GetGamma that fills in
        // nothing.
        double gamma = -1, gamma2 = -1;
        viewer->GetGamma(&gamma, &gamma2);
        EXPECT_NEAR(gamma, g.gamma, 1e-12) << g.dx;
    }

    // Selection from right to left is ordered and reported with 1; a click is empty, 0.
    viewer->SetMouseMode(OIPIV_MODE_SELECT, TRUE);
    // Drags up and to the left, so that the raw corners come in the wrong order and the viewer has
    // to swap both pairs.
    viewer->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Point(300, 300));
    viewer->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, Point(200, 220));
    viewer->SendMessage(WM_LBUTTONUP, 0, Point(200, 220));
    Settle();
    const CRect selection = viewer->GetSelection();
    EXPECT_LT(selection.left, selection.right);
    EXPECT_LT(selection.top, selection.bottom);
    EXPECT_EQ(owner->Last(OIPIV_NOTIFY_SELECTION), 1);
    viewer->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Point(50, 50));
    viewer->SendMessage(WM_LBUTTONUP, 0, Point(50, 50));
    Settle();
    EXPECT_TRUE(viewer->GetSelection().IsRectEmpty());
    EXPECT_EQ(owner->Last(OIPIV_NOTIFY_SELECTION), 0);

    // Ctrl pans in the selection mode and returns to it.
    viewer->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, Point(50, 50));
    EXPECT_TRUE(viewer->IsMouseMode(1002));
    viewer->SendMessage(WM_LBUTTONUP, 0, Point(60, 60));
    EXPECT_TRUE(viewer->IsMouseMode(OIPIV_MODE_SELECT));

    // The dropper reports the pixel's colour as a COLORREF, then -1.
    viewer->SetMouseMode(OIPIV_MODE_DROPPER, TRUE);
    // The client point is derived from image pixel (10, 20), since the image may be centred or
    // scrolled at this zoom.
    const CPoint at = viewer->ImageToClient(10, 20);
    viewer->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Point(at.x, at.y));
    Settle();
    EXPECT_EQ(owner->Last(OIPIV_NOTIFY_COLOR_PICKED), static_cast<LPARAM>(RGB(70, 100, 30)));
    viewer->SendMessage(WM_LBUTTONUP, 0, Point(at.x, at.y));
    Settle();
    // A COLORREF uses the low 24 bits, so -1 cannot be mistaken for a colour; 0 would be black.
    EXPECT_EQ(owner->Last(OIPIV_NOTIFY_COLOR_PICKED), -1);
    EXPECT_EQ(owner->Last(OIPIV_NOTIFY_MOUSE_MODE), OIPIV_MODE_DROPPER);
}

TEST_F(ViewerTest, PaintedPixels)
{
    // At zoom 1 an image of the client's size is the window's picture.
    COIPImageViewerControl* viewer = MakeViewer(64, 48);
    auto pattern = Pattern(64, 48);
    // Kept for reading after release() has handed the image to the viewer. The pointer is good as
    // long as this image is not replaced.
    const COIPImage* shown = pattern.get();
    viewer->SetImage(pattern.release(), nullptr, TRUE, TRUE);
    QImage grabbed = Grab(viewer);
    ASSERT_EQ(grabbed.size(), QSize(64, 48));
    int different = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            RGBQUAD c{};
            shown->GetPixelColor(DWORD(x), DWORD(y), &c);
            // Adds 1 for each pixel that differs, so a wrong paint gives one failure with a count,
            // not up to 3072 messages.
            different += grabbed.pixel(x, y) != qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue);
        }
    EXPECT_EQ(different, 0);

    // A smaller image sits centred on the black background.
    COIPImageViewerControl* centred = MakeViewer(60, 40);
    centred->SetImage(Solid(20, 10, 200, 0, 0).release(), nullptr, TRUE, TRUE);
    grabbed = Grab(centred);
    EXPECT_EQ(grabbed.pixel(30, 20), qRgb(200, 0, 0));
    // The first image pixel: (60 - 20) / 2 = 20 across and (40 - 10) / 2 = 15 down. The checks at
    // x = 19 and y = 14 lie one pixel outside, so a centring that is off by one shows.
    EXPECT_EQ(grabbed.pixel(20, 15), qRgb(200, 0, 0));
    EXPECT_EQ(grabbed.pixel(19, 15), qRgb(0, 0, 0));
    EXPECT_EQ(grabbed.pixel(30, 14), qRgb(0, 0, 0));
    EXPECT_EQ(grabbed.pixel(2, 2), qRgb(0, 0, 0));
}

TEST_F(ViewerTest, SpotsMagnifyAndInvertOnlyTheirCircleUntilTheNextPaint)
{
    COIPImageViewerControl* viewer = MakeViewer(120, 120);
    auto pattern = Pattern(120, 120);
    const COIPImage* shown = pattern.get();
    viewer->SetImage(pattern.release(), nullptr, TRUE, TRUE);
    // Also brings the first paint before a spot is drawn. Spots go straight onto the window's
    // picture, and a paint still pending would wipe them.
    const QImage before = Grab(viewer);
    viewer->SetSpotSize(20);

    // Invert: inside the circle inverted, its square's corner untouched.
    viewer->DrawInvertSpot(60, 60, 60, 60);
    QImage spot = Grab(viewer);
    EXPECT_EQ(spot.pixel(60, 60), before.pixel(60, 60) ^ 0x00FFFFFFu);
    // The size is a radius. (70, 70) is about 14 pixels from the centre and so inside 20, while
    // (42, 42) is about 25 away but within 20 along each axis. The mask leaves the alpha byte
    // alone.
    EXPECT_EQ(spot.pixel(70, 70), before.pixel(70, 70) ^ 0x00FFFFFFu);
    EXPECT_EQ(spot.pixel(42, 42), before.pixel(42, 42));  // in the square, outside the circle
    EXPECT_EQ(spot.pixel(10, 10), before.pixel(10, 10));
    // The next paint removes it.
    viewer->Invalidate(FALSE);
    EXPECT_EQ(Grab(viewer), before);

    // Magnifier F = 2: the pixel 8 right of the centre shows the image 4 right.
    viewer->SetSpotFactor(2);
    viewer->DrawMagnifierSpot(60, 60, 60, 60);
    spot = Grab(viewer);
    RGBQUAD c{};
    // 60 + 8 / 2 = 64: distances from the centre are divided by the factor to find the source
    // pixel.
    shown->GetPixelColor(64, 60, &c);
    const QRgb expected = qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue);
    EXPECT_LE(std::abs(qRed(spot.pixel(68, 60)) - qRed(expected)), 8);
    EXPECT_LE(std::abs(qGreen(spot.pixel(68, 60)) - qGreen(expected)), 8);
    // Needed beside the tolerance above: if neighbouring colours are close, a spot that magnified
    // nothing could also stay within 8 levels.
    EXPECT_NE(spot.pixel(68, 60), before.pixel(68, 60));
    EXPECT_EQ(spot.pixel(10, 10), before.pixel(10, 10));
    viewer->Invalidate(FALSE);
    EXPECT_EQ(Grab(viewer), before);
}

TEST_F(ViewerTest, LinkedViewersFollowOnceAndUnlinkWhenDestroyed)
{
    COIPImageViewerControl* a = MakeViewer(200, 200);
    COIPImageViewerControl* b = MakeViewer(200, 200);
    a->SetImage(Solid(800, 800, 1, 2, 3).release(), nullptr, TRUE, TRUE);
    b->SetImage(Solid(800, 800, 1, 2, 3).release(), nullptr, TRUE, TRUE);
    a->LinkViewers(b);
    a->OnZoomInButton();
    EXPECT_DOUBLE_EQ(a->GetZoom(), 1.601806640625);
    // An echo would show as a further rung: a second step from 1.6018 would leave one of the two
    // near 2.4.
    EXPECT_DOUBLE_EQ(b->GetZoom(), 1.601806640625);  // once, and nothing came back to a

    // The free-zoom drag reaches the other through 0x464 with a float factor.
    a->SetZoom(1.0, TRUE);
    b->SetZoom(1.0, TRUE);
    a->SetMouseMode(OIPIV_MODE_FREE_ZOOM, FALSE);
    EXPECT_TRUE(b->IsMouseMode(OIPIV_MODE_FREE_ZOOM));
    a->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Point(100, 150));
    a->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, Point(100, 100));
    a->SendMessage(WM_LBUTTONUP, 0, Point(100, 100));
    // The factor passes through a float, good for about seven digits, hence 1e-6 here. The viewer
    // being dragged keeps the double and is held to 1e-12.
    EXPECT_NEAR(b->GetZoom(), static_cast<float>(std::pow(1.02, 10)), 1e-6);
    EXPECT_NEAR(a->GetZoom(), std::pow(1.02, 10), 1e-12);

    // Destroyed while linked: the other forgets it and keeps working.
    b->DestroyWindow();
    EXPECT_FALSE(a->HasLinkedViewers());
    a->OnZoomOutButton();
    SUCCEED();
}

TEST_F(ViewerTest, ClipboardCopiesTheSelectionUnlessTheOwnerSaysNo)
{
    COIPImageViewerControl* viewer = MakeViewer(100, 100);
    viewer->SetImage(Pattern(100, 100).release(), nullptr, TRUE, TRUE);
    viewer->SetMouseMode(OIPIV_MODE_SELECT, FALSE);
    // Image and window have the same size, so at zoom 1 client and image coordinates agree and the
    // selection can be compared with the mouse positions directly.
    viewer->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Point(10, 20));
    viewer->SendMessage(WM_LBUTTONUP, 0, Point(40, 35));
    ASSERT_EQ(viewer->GetSelection(), CRect(10, 20, 40, 35));
    // Emptied first, so that what is read below can only come from this copy and not from an
    // earlier one.
    QGuiApplication::clipboard()->clear();
    viewer->RunImageOperation(5);
    Settle();
    const QImage pasted = QGuiApplication::clipboard()->image();
    EXPECT_EQ(pasted.size(), QSize(31, 16));  // corners inclusive
    EXPECT_EQ(owner->Count(OIPIV_NOTIFY_BEFORE_COPY), 1);
    EXPECT_EQ(owner->Count(OIPIV_NOTIFY_COPIED), 1);

    // The owner now answers the question asked before copying with 0. The clipboard has to stay
    // empty, and the count of finished copies stays at the 1 from the first round.
    owner->beforeCopyAnswer = 0;
    QGuiApplication::clipboard()->clear();
    viewer->RunImageOperation(5);
    Settle();
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
    EXPECT_EQ(owner->Count(OIPIV_NOTIFY_COPIED), 1);
}

TEST_F(ViewerTest, OperationsMenuAndRestoreSourceOnTool)
{
    COIPImageViewerControl* viewer = MakeViewer(100, 100);
    auto image = Solid(50, 50, 10, 20, 30);
    COIPImage* source = image.get();
    viewer->SetImage(image.release(), nullptr, TRUE, TRUE);

    // The menu's items in order, answered by the hook.
    std::vector<UINT> ids;
    // The hook stands in for the user: it notes the ids and returns the chosen one. Separators
    // have id 0, and an item that opens a submenu gives UINT(-1).
    qm::platform::ui::SetMenuChoiceHook([&](CMenu& menu) {
        for (int i = 0; i < menu.GetMenuItemCount(); ++i)
            ids.push_back(menu.GetMenuItemID(i));
        return UINT(2);
    });
    viewer->OnImageOperationsButton();
    // The hook is global and its lambda refers to the local ids, so it must be removed before this
    // function ends.
    qm::platform::ui::SetMenuChoiceHook(nullptr);
    const std::vector<UINT> expected = {1, 0, 5, 14, 0, 6, 7, 0, 2, 4, 3, 0, 13, 8, UINT(-1)};
    EXPECT_EQ(ids, expected);
    ASSERT_NE(viewer->GetDisplayImage(), source);  // inverted
    RGBQUAD c{};
    viewer->GetDisplayImage()->GetPixelColor(0, 0, &c);
    // 255 - 10 = 245. The inversion is made in a separate display image, which is why comparing
    // pointers with the source tells whether it is in effect.
    EXPECT_EQ(c.rgbRed, 245);

    viewer->OnPanButton();  // restore source on tool is off: the inversion stays
    EXPECT_NE(viewer->GetDisplayImage(), source);
    viewer->SetRestoreSourceOnTool(TRUE);
    viewer->OnPanButton();
    EXPECT_EQ(viewer->GetDisplayImage(), source);

    // Ice colorize: mode 7, spectrum 10, an 8-bit grey display image.
    viewer->RunImageOperation(10);
    EXPECT_TRUE(viewer->IsMouseMode(OIPIV_MODE_COLORIZE_SPOT));
    EXPECT_EQ(viewer->GetColorizeSpectrum(), 10);
    EXPECT_EQ(viewer->GetDisplayImage()->GetBitsPerPixel(), 8u);
}

TEST_F(ViewerTest, SpotMenuChoiceBecomesTheDefaultOfNewViewers)
{
    COIPImageViewerControl* viewer = MakeViewer(100, 100);
    viewer->SetImage(Solid(50, 50, 1, 2, 3).release(), nullptr, TRUE, TRUE);
    viewer->SetMouseMode(OIPIV_MODE_MAGNIFIER_SPOT, FALSE);
    const int radius = viewer->GetSpotSize();
    qm::platform::ui::SetMenuChoiceHook([](CMenu&) { return UINT(8); });  // "Magnify x&4"
    viewer->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, Point(20, 20));
    qm::platform::ui::SetMenuChoiceHook(nullptr);
    EXPECT_EQ(viewer->GetSpotFactor(), 4);
    EXPECT_EQ(viewer->GetSpotSize(), radius);
    // Never given a window: the factor must already come from the shared defaults when the object
    // is constructed.
    COIPImageViewerControl later;
    EXPECT_EQ(later.GetSpotFactor(), 4);
    // The defaults outlive the viewers of this test, so they are set to radius 150 and factor 2
    // for whatever runs next in the process.
    OIPSetSpotDefaults(150, 2);
}

TEST_F(ViewerTest, FullScreenOpensOnTheViewersScreenAndEscClosesIt)
{
    COIPImageViewerControl* viewer = MakeViewer(200, 200);
    viewer->SetImage(Solid(100, 100, 9, 9, 9).release(), nullptr, TRUE, TRUE);
    viewer->SetZoom(1.5, FALSE);
    viewer->OnFullScreenButton();
    HWND frameHandle = viewer->GetFullScreenWindow();
    ASSERT_TRUE(IsWindow(frameHandle));
    // The cast checks that the handle leads to the real frame object, whose GetViewer is needed
    // below, and not to a plain CWnd.
    auto* frame = dynamic_cast<COIPImageViewerControlFullScreenWnd*>(CWnd::FromHandle(frameHandle));
    ASSERT_NE(frame, nullptr);
    COIPImageViewerControl* inner = frame->GetViewer();
    EXPECT_TRUE(inner->IsFullScreenViewer());
    // The same pointer, not a copy: the frame borrows the source viewer's image, so it must not
    // outlive it.
    EXPECT_EQ(inner->GetDisplayImage(), viewer->GetDisplayImage());
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfo(MonitorFromWindow(viewer->GetSafeHwnd(), MONITOR_DEFAULTTONEAREST), &monitor);
    CRect placed;
    frame->GetWindowRect(&placed);
    // Compared with rcMonitor, not rcWork, so the frame also covers the strip a taskbar would
    // reserve.
    EXPECT_EQ(placed, CRect(monitor.rcMonitor));

    inner->SendMessage(WM_CHAR, VK_ESCAPE, 0);
    Settle();
    // Closing leaves the frame to a deferred delete, and with no event loop running it is carried
    // out only when these events are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(IsWindow(frameHandle));
    EXPECT_DOUBLE_EQ(viewer->GetZoom(), 1.5);

    // A new image for the source viewer closes an open frame first: it
    // showed the old image without owning it.
    viewer->OnFullScreenButton();
    frameHandle = viewer->GetFullScreenWindow();
    ASSERT_TRUE(IsWindow(frameHandle));
    viewer->SetImage(Solid(10, 10, 1, 1, 1).release(), nullptr, TRUE, TRUE);
    // No Settle this time: SetImage itself has to close the frame before it returns, and only the
    // deferred deletes are left to deliver.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(IsWindow(frameHandle));
}

}  // namespace image_viewer_control_test

namespace image_viewer_control_test {

// QM_IMAGING_DOC_DIR=docs writes the pictures of the viewer for the docs.
TEST_F(ViewerTest, Screenshots)
{
    const char* docs = std::getenv("QM_IMAGING_DOC_DIR");
    if (!docs)
        GTEST_SKIP() << "QM_IMAGING_DOC_DIR is not set";
    auto picture = std::make_unique<COIPImage>();
    picture->Create(480, 320, 24);
    for (DWORD y = 0; y < 320; ++y)
        for (DWORD x = 0; x < 480; ++x) {
            const int dx = int(x) - 240, dy = int(y) - 160;
            // The brightness falls by 1.2 per pixel from the centre and would reach about -91 in
            // the corners, 288 pixels away. Held at 0 it stays valid in the unsigned sums below,
            // and all three results fit a BYTE.
            const int v = std::max(0, 255 - int(std::sqrt(double(dx * dx + dy * dy)) * 1.2));
            picture->SetPixelRGB(x, y, BYTE(v), BYTE((v + x) / 2), BYTE(v * 3 / 4 + y / 8));
        }
    COIPImageViewerControl* viewer = MakeViewer(560, 380);
    viewer->SetImage(picture.release(), nullptr, TRUE, TRUE);
    viewer->SetToolbarOptions(TRUE, TRUE, 0xFFFFFFFFu, 0xFFFFFFFFu);
    viewer->ExpandToolbars(TRUE, OIPIV_TOOLBAR_LEFT);
    viewer->SetOverlay(TRUE, RGB(255, 255, 0), "Patient: Example, Anna");
    viewer->SetOverlayTopRight("2026-12-17");
    viewer->GetOverlay()->m_topCenter = "Bite-wing, left";
    viewer->GetOverlay()->m_bottomRight = "Zoom 100 %";
    viewer->SetMouseMode(OIPIV_MODE_SELECT, FALSE);
    viewer->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Point(150, 120));
    viewer->SendMessage(WM_LBUTTONUP, 0, Point(330, 250));
    // The result is not used: this grab lets the pending paint happen first. The selection is then
    // drawn straight onto the window, and a later paint would remove it before the picture is
    // saved. The spot below follows the same order.
    Grab(viewer);
    viewer->DrawSelectionOnWindow(TRUE);
    Grab(viewer).save(QString::fromUtf8(docs) + "/image-viewer.png");
    viewer->SetOverlay(FALSE, 0, nullptr);
    viewer->SetToolbarOptions(FALSE, TRUE, 0xFFFFFFFFu, 0xFFFFFFFFu);
    viewer->SetSpotSize(70);
    viewer->SetSpotFactor(3);
    Grab(viewer);
    viewer->DrawMagnifierSpot(280, 190, 280, 190);
    Grab(viewer).save(QString::fromUtf8(docs) + "/image-viewer-spot.png");
}

}  // namespace image_viewer_control_test

namespace image_viewer_control_test {

TEST_F(ViewerTest, NavigationKeysBecomeNotificationTwelveOnlyWithAnOwner)
{
    COIPImageViewerControl* viewer = MakeViewer(100, 100);
    viewer->SetImage(Solid(50, 50, 1, 2, 3).release(), nullptr, TRUE, TRUE);
    // The messages are built by hand because PreTranslateMessage normally sees them in the message
    // loop, before dispatch. The key-up is consumed as well but adds no notification, so the count
    // stays at 1; the letter passes on untouched.
    MSG down{viewer->GetSafeHwnd(), WM_KEYDOWN, VK_RIGHT, 0, 0, {}};
    MSG up{viewer->GetSafeHwnd(), WM_KEYUP, VK_RIGHT, 0, 0, {}};
    MSG letter{viewer->GetSafeHwnd(), WM_KEYDOWN, 'A', 0, 0, {}};
    EXPECT_TRUE(viewer->PreTranslateMessage(&down));
    EXPECT_TRUE(viewer->PreTranslateMessage(&up));
    EXPECT_FALSE(viewer->PreTranslateMessage(&letter));
    Settle();
    EXPECT_EQ(owner->Count(OIPIV_NOTIFY_KEY), 1);
    EXPECT_EQ(owner->Last(OIPIV_NOTIFY_KEY), static_cast<LPARAM>(VK_RIGHT));
    // Without an owner nothing is posted and the key is not consumed.
    viewer->SetNotifyWindow(nullptr, 0);
    EXPECT_FALSE(viewer->PreTranslateMessage(&down));
    // Commands 2000 to 2500 are handed to the owner as notification 11.
    viewer->SetNotifyWindow(owner.get(), kNotify);
    viewer->SendMessage(WM_COMMAND, 2042, 0);
    Settle();
    EXPECT_EQ(owner->Last(OIPIV_NOTIFY_COMMAND), 2042);
}

}  // namespace image_viewer_control_test
