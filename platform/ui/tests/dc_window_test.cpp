#include <gtest/gtest.h>

#include <QImage>

#include "platform/ui/dc_window.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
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

}  // namespace dc_window_test
