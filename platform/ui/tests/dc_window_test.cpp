#include <gtest/gtest.h>

#include <QBackingStore>
#include <QImage>
#include <QWidget>
#include <QWindow>

#include <utility>

#include "platform/ui/dc_window.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "testsupport/event_loop.h"
#include "testsupport/isolated_folders.h"

namespace dc_window_test {

// Erases blue (unless told not to) and paints a red square through CPaintDC.
class PaintedWindow : public CWnd {
public:
    bool erase = true;
    bool eraseGotDC = false;
    RECT paintStructRect{};

    BOOL OnEraseBkgnd(CDC* dc) override
    {
        eraseGotDC = dc != nullptr;
        if (erase && dc) {
            CRect r;
            GetClientRect(&r);
            dc->FillSolidRect(&r, RGB(0, 0, 255));
        }
        return TRUE;
    }
    void OnPaint() override
    {
        CPaintDC dc(this);
        paintStructRect = dc.m_ps.rcPaint;
        dc.FillSolidRect(0, 0, 10, 10, RGB(255, 0, 0));
    }
};

QImage Render(CWnd& window, const qm::test::TempFolder& dir)
{
    const std::string path = (dir / "window.png").string();
    EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&window, path));
    return QImage(QString::fromStdString(path));
}

COLORREF At(const QImage& image, int x, int y)
{
    QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

class WindowDCTest : public ::testing::Test {
protected:
    void SetUp() override { qm::platform::ui::EnsureApplication(); }
    qm::test::TempFolder dir;
};

TEST_F(WindowDCTest, PaintDCShowsWhatEraseAndPaintDrew)
{
    PaintedWindow w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "Paint", WS_OVERLAPPED, CRect(0, 0, 60, 40), nullptr, 0));
    QImage image = Render(w, dir);
    ASSERT_EQ(image.size(), QSize(60, 40));
    EXPECT_TRUE(w.eraseGotDC);
    EXPECT_EQ(At(image, 5, 5), RGB(255, 0, 0));
    EXPECT_EQ(At(image, 30, 30), RGB(0, 0, 255));
    EXPECT_EQ(CRect(w.paintStructRect), CRect(0, 0, 60, 40));
    w.DestroyWindow();
}

TEST_F(WindowDCTest, ClientDCDrawingStaysWithTheWindow)
{
    PaintedWindow w;
    w.erase = false;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "Client", WS_OVERLAPPED, CRect(0, 0, 60, 40), nullptr, 0));
    {
        CClientDC dc(&w);
        ASSERT_NE(dc.GetSafeHdc(), nullptr);
        EXPECT_EQ(dc.GetWindow(), &w);
        dc.FillSolidRect(20, 20, 10, 10, RGB(0, 255, 0));
        EXPECT_EQ(dc.GetPixel(25, 25), RGB(0, 255, 0));
        CRect clip;
        dc.GetClipBox(&clip);
        EXPECT_EQ(clip, CRect(0, 0, 60, 40));
    }
    QImage image = Render(w, dir);
    EXPECT_EQ(At(image, 25, 25), RGB(0, 255, 0));
    EXPECT_EQ(At(image, 5, 5), RGB(255, 0, 0));
    {
        // A window DC covers the same client area.
        CWindowDC dc(&w);
        EXPECT_EQ(dc.GetPixel(25, 25), RGB(0, 255, 0));
    }
    CWindowDC none(nullptr);
    EXPECT_EQ(none.GetSafeHdc(), nullptr);
    w.DestroyWindow();
}

}  // namespace dc_window_test

namespace dc_window_test {

class CountingWindow : public PaintedWindow {
public:
    int paints = 0;
    void OnPaint() override
    {
        ++paints;
        PaintedWindow::OnPaint();
    }
};

void XorFrame(CWnd& window)
{
    CClientDC dc(&window);
    dc.SetROP2(R2_NOT);
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(5, 5, 30, 30);
}

TEST_F(WindowDCTest, WindowDCDrawingIsShownWithoutPaintingOverIt)
{
    CountingWindow w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "Xor", WS_OVERLAPPED, CRect(0, 0, 60, 40), nullptr, 0));
    const QImage before = Render(w, dir);
    const int paints = w.paints;
    ASSERT_GE(paints, 1);
    XorFrame(w);
    const QImage once = Render(w, dir);
    EXPECT_EQ(w.paints, paints);  // shown as drawn, OnPaint did not run over it
    EXPECT_EQ(At(once, 5, 20), RGB(255, 255, 0));  // blue inverted on the frame's left edge
    EXPECT_EQ(At(once, 7, 5), RGB(0, 255, 255));   // red inverted on the top edge
    EXPECT_EQ(At(once, 15, 15), At(before, 15, 15));
    XorFrame(w);
    EXPECT_EQ(Render(w, dir), before);
    // An invalidation meanwhile paints again, over the drawing.
    XorFrame(w);
    w.Invalidate();
    EXPECT_EQ(Render(w, dir), before);
    EXPECT_GT(w.paints, paints);
    w.DestroyWindow();
}

// A hidden window keeps no pixels: when it shows again it is painted whole,
// and window-DC drawing it had not shown yet is gone with its pixels.
TEST_F(WindowDCTest, AWindowShownAgainIsPaintedWhole)
{
    CountingWindow w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "Shown again", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 60, 40), nullptr, 0));
    const QImage before = Render(w, dir);
    XorFrame(w);
    w.ShowWindow(SW_HIDE);
    const int paints = w.paints;
    w.ShowWindow(SW_SHOW);
    EXPECT_EQ(Render(w, dir), before);
    EXPECT_GT(w.paints, paints);
    // Drawing through a window DC works on the new pixels as before.
    XorFrame(w);
    EXPECT_EQ(At(Render(w, dir), 5, 20), RGB(255, 255, 0));
    w.DestroyWindow();
}

// What the screen shows of a window: its top-level window's backing store.
QImage ScreenPixels(CWnd& window)
{
    QWidget* widget = window.GetWidget();
    QBackingStore* store = widget ? widget->backingStore() : nullptr;
    auto* screen = store ? dynamic_cast<QImage*>(store->paintDevice()) : nullptr;
    if (!screen)
        return QImage();
    return screen->copy(QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()))
        .convertToFormat(QImage::Format_RGB32);
}

// The images the window keeps of its own pixels (the layer names them).
int KeptImages(CWnd& window)
{
    return static_cast<int>(window.GetWidget()->findChildren<QObject*>("qm_gdi_surface").size());
}

bool OnScreen(CWnd& window)
{
    QWindow* handle = window.GetWidget()->windowHandle();
    return handle && handle->isExposed();
}

// Paints itself in one colour; may run another window's paint from its
// OnPaint before its own paint DC shows what it drew.
class ColourWindow : public CWnd {
public:
    explicit ColourWindow(COLORREF colour) : m_colour(colour) {}
    CWnd* paintInside = nullptr;
    // Draws a spot through a window DC at the end of each paint.
    bool spotInPaint = false;
    int paints = 0;
    int imagesWhilePainting = -1;
    void OnPaint() override
    {
        ++paints;
        CPaintDC dc(this);
        CRect r;
        GetClientRect(&r);
        dc.FillSolidRect(&r, m_colour);
        imagesWhilePainting = KeptImages(*this);
        if (paintInside)
            paintInside->UpdateWindow();
        dc.FillSolidRect(0, 0, 4, 4, RGB(0, 0, 0));
        if (spotInPaint) {
            CClientDC client(this);
            client.FillSolidRect(50, 50, 10, 10, RGB(255, 255, 0));
        }
    }

private:
    COLORREF m_colour;
};

class ScreenWindowDCTest : public WindowDCTest {
protected:
    void Show(CWnd& window, const char* title, int x)
    {
        ASSERT_TRUE(window.CreateEx(0, nullptr, title, WS_OVERLAPPED | WS_VISIBLE, CRect(x, 0, x + 120, 90), nullptr, 0));
        ASSERT_TRUE(qm::test::RunUntil([&] { return OnScreen(window) && !ScreenPixels(window).isNull(); }, 10000));
    }
};

TEST_F(ScreenWindowDCTest, APaintRunInsideAnotherShowsEachWindowsOwnPixels)
{
    ColourWindow outer(RGB(255, 0, 0));
    ColourWindow inner(RGB(0, 160, 0));
    Show(outer, "Outer", 0);
    Show(inner, "Inner", 200);
    outer.paintInside = &inner;
    const int innerPaints = inner.paints;
    outer.UpdateWindow();
    ASSERT_GT(inner.paints, innerPaints);  // it ran inside the outer paint
    for (auto [window, colour] : {std::pair{&outer, RGB(255, 0, 0)}, std::pair{&inner, RGB(0, 160, 0)}}) {
        const QImage shown = ScreenPixels(*window);
        ASSERT_EQ(shown.size(), QSize(120, 90));
        EXPECT_EQ(At(shown, 2, 2), RGB(0, 0, 0));
        EXPECT_EQ(At(shown, 60, 45), colour);
        EXPECT_EQ(At(shown, 119, 89), colour);
    }
    outer.DestroyWindow();
    inner.DestroyWindow();
}

// Erases itself in one colour and paints nothing over it; may run another
// window's paint from its erase step.
class ErasingWindow : public CWnd {
public:
    explicit ErasingWindow(COLORREF erasedIn) : colour(erasedIn) {}
    COLORREF colour;
    CWnd* paintInside = nullptr;
    BOOL OnEraseBkgnd(CDC* dc) override
    {
        CRect r;
        GetClientRect(&r);
        dc->FillSolidRect(&r, colour);
        if (paintInside)
            paintInside->UpdateWindow();
        return TRUE;
    }
    void OnPaint() override { CPaintDC dc(this); }
};

// What a window's erase step drew shows even when another window painted
// inside that step.
TEST_F(ScreenWindowDCTest, AnEraseThatRunsAnotherPaintStillShowsWhatItDrew)
{
    ErasingWindow outer(RGB(200, 0, 200));
    ErasingWindow inner(RGB(0, 160, 0));
    Show(outer, "Outer erase", 0);
    Show(inner, "Inner erase", 200);
    ASSERT_TRUE(qm::test::RunUntil([&] { return At(ScreenPixels(outer), 60, 45) == RGB(200, 0, 200); }, 10000));
    outer.paintInside = &inner;
    outer.colour = RGB(255, 128, 0);
    outer.UpdateWindow();
    EXPECT_EQ(At(ScreenPixels(outer), 60, 45), RGB(255, 128, 0));
    EXPECT_EQ(At(ScreenPixels(inner), 60, 45), RGB(0, 160, 0));
    outer.DestroyWindow();
    inner.DestroyWindow();
}

// A window drawn only in its paints keeps no image between them; drawing on
// it outside a paint gives it one, measuring does not.
TEST_F(ScreenWindowDCTest, OnlyAWindowDrawnOutsideItsPaintKeepsAnImage)
{
    ColourWindow w(RGB(0, 0, 255));
    Show(w, "Kept", 0);
    w.paints = 0;
    w.UpdateWindow();
    ASSERT_EQ(w.paints, 1);
    EXPECT_EQ(w.imagesWhilePainting, 1);
    EXPECT_EQ(KeptImages(w), 0);
    EXPECT_EQ(At(ScreenPixels(w), 60, 45), RGB(0, 0, 255));
    {
        CClientDC dc(&w);
        CRect measure(0, 0, 400, 40);
        dc.DrawText(CString("Measured"), &measure, DT_CALCRECT | DT_SINGLELINE);
        EXPECT_GT(measure.Width(), 0);
        EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 96);
    }
    EXPECT_EQ(KeptImages(w), 0);
    {
        CClientDC dc(&w);
        dc.FillSolidRect(10, 10, 5, 5, RGB(255, 255, 0));
    }
    EXPECT_EQ(KeptImages(w), 1);
    w.UpdateWindow();
    EXPECT_EQ(KeptImages(w), 1);
    w.ShowWindow(SW_HIDE);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(KeptImages(w), 0);
    w.DestroyWindow();
}

// The first drawing outside a paint acts on the pixels the window shows,
// without OnPaint running for it: an R2_NOT frame drawn twice leaves the
// screen as it was.
TEST_F(ScreenWindowDCTest, AnInvertedFrameDrawnTwiceOnTheScreenLeavesTheWindowAsItWas)
{
    ColourWindow w(RGB(0, 0, 255));
    Show(w, "Frame", 0);
    ASSERT_TRUE(qm::test::RunUntil([&] { return At(ScreenPixels(w), 60, 45) == RGB(0, 0, 255); }, 10000));
    const QImage before = ScreenPixels(w);
    const int paints = w.paints;
    XorFrame(w);
    EXPECT_TRUE(qm::test::RunUntil([&] { return At(ScreenPixels(w), 5, 20) == RGB(255, 255, 0); }, 5000))
        << "the frame's left edge shows the window's blue inverted";
    EXPECT_EQ(At(ScreenPixels(w), 15, 15), RGB(0, 0, 255));
    XorFrame(w);
    EXPECT_TRUE(qm::test::RunUntil([&] { return ScreenPixels(w) == before; }, 5000));
    EXPECT_EQ(w.paints, paints);
    w.DestroyWindow();
}

}  // namespace dc_window_test

namespace dc_window_test {

// A window DC made in the window's own paint, of a part of the window: the
// image the window keeps from then on holds what that paint drew and, around
// it, what the screen showed; the drawing shows after the paint.
TEST_F(ScreenWindowDCTest, AWindowDCInAPartialPaintKeepsTheRestOfTheWindow)
{
    ColourWindow w(RGB(0, 0, 255));
    Show(w, "Spot", 0);
    ASSERT_TRUE(qm::test::RunUntil([&] { return At(ScreenPixels(w), 60, 45) == RGB(0, 0, 255); }, 10000));
    w.spotInPaint = true;
    const int paints = w.paints;
    const CRect corner(0, 0, 20, 20);
    w.InvalidateRect(&corner, TRUE);
    ASSERT_TRUE(qm::test::RunUntil([&] { return w.paints > paints; }, 5000));
    EXPECT_EQ(KeptImages(w), 1);
    EXPECT_TRUE(qm::test::RunUntil([&] { return At(ScreenPixels(w), 55, 55) == RGB(255, 255, 0); }, 5000));
    const QImage shown = ScreenPixels(w);
    EXPECT_EQ(At(shown, 2, 2), RGB(0, 0, 0));
    EXPECT_EQ(At(shown, 10, 10), RGB(0, 0, 255));
    EXPECT_EQ(At(shown, 100, 80), RGB(0, 0, 255));
    w.DestroyWindow();
}

}  // namespace dc_window_test

namespace dc_window_test {

// What a window DC reads under a child window is the window's own drawing,
// as the window keeps it whether the child shows or not (the screen shows
// the child there).
TEST_F(ScreenWindowDCTest, AWindowDCReadsTheWindowsOwnPixelsUnderItsChildren)
{
    ColourWindow parent(RGB(0, 0, 255));
    Show(parent, "Parent", 0);
    ColourWindow child(RGB(0, 160, 0));
    ASSERT_TRUE(child.CreateEx(0, nullptr, "Child", WS_CHILD | WS_VISIBLE, CRect(10, 10, 40, 40), &parent, 1));
    ASSERT_TRUE(qm::test::RunUntil([&] { return At(ScreenPixels(parent), 25, 25) == RGB(0, 160, 0); }, 10000));
    COLORREF underChild = 0;
    {
        CClientDC dc(&parent);
        underChild = dc.GetPixel(25, 25);
        EXPECT_EQ(dc.GetPixel(60, 60), RGB(0, 0, 255));
    }
    EXPECT_EQ(underChild, RGB(0, 0, 255));
    child.ShowWindow(SW_HIDE);
    ASSERT_TRUE(qm::test::RunUntil([&] { return At(ScreenPixels(parent), 25, 25) == RGB(0, 0, 255); }, 5000));
    CClientDC dc(&parent);
    EXPECT_EQ(dc.GetPixel(25, 25), underChild);
    child.DestroyWindow();
    parent.DestroyWindow();
}

}  // namespace dc_window_test
