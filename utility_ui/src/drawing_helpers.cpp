#include "utility_ui/drawing_helpers.h"

#include <QImage>

#include <algorithm>
#include <cmath>

#include "platform/ui/dc.h"

namespace {

// Images keep their resolution in dots per metre; whole dots per inch as the image library reports them.
int DotsPerInch(int dotsPerMeter)
{
    return static_cast<int>(std::lround(dotsPerMeter * 0.0254));
}

}  // namespace

void OSPDrawLine(CDC* dc, int x1, int y1, int x2, int y2, COLORREF colour, int width)
{
    if (dc == nullptr)
        return;
    CPen pen(PS_SOLID, width, colour);
    CPen* previous = dc->SelectObject(&pen);
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
    dc->SelectObject(previous);
}

void OSPDrawInvertedLine(CDC* dc, int x1, int y1, int x2, int y2)
{
    if (dc == nullptr)
        return;
    const int previous = dc->SetROP2(R2_NOT);
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
    dc->SetROP2(previous);
}

void OSPDrawInvertedRectangle(CDC* dc, int left, int top, int right, int bottom)
{
    if (dc == nullptr)
        return;
    CGdiObject* previousBrush = dc->SelectStockObject(HOLLOW_BRUSH);
    const int previous = dc->SetROP2(R2_NOT);
    dc->Rectangle(left, top, right, bottom);
    dc->SetROP2(previous);
    if (previousBrush != nullptr)
        dc->SelectObject(previousBrush);
}

void OSPNormalizeRect(RECT* rect)
{
    if (rect == nullptr)
        return;
    if (rect->left > rect->right)
        std::swap(rect->left, rect->right);
    if (rect->top > rect->bottom)
        std::swap(rect->top, rect->bottom);
}

void OSPDrawDottedFrame(CDC* dc, int left, int top, int right, int bottom, COLORREF colour, COLORREF background,
                        int width)
{
    if (dc == nullptr)
        return;
    CPen pen(PS_DOT, width, colour);
    CPen* previousPen = dc->SelectObject(&pen);
    const COLORREF previousBackground = dc->SetBkColor(background);
    const int previousMode = dc->SetBkMode(OPAQUE);
    dc->MoveTo(left, top);
    dc->LineTo(right, top);
    dc->LineTo(right, bottom);
    dc->LineTo(left, bottom);
    dc->LineTo(left, top);
    dc->SetBkMode(previousMode);
    dc->SetBkColor(previousBackground);
    dc->SelectObject(previousPen);
}

void OSPDrawThickFrame(CDC* dc, int left, int top, int right, int bottom, COLORREF colour, int n)
{
    if (dc == nullptr)
        return;
    CBrush brush(colour);
    CRect frame(left, top, right, bottom);
    for (int i = 0; i <= n; ++i) {
        dc->FrameRect(&frame, &brush);
        frame.DeflateRect(1, 1);
    }
}

int OSPInchesToPixels(double inches, CWnd* window, BOOL horizontal)
{
    // A window draws at the resolution of the screen; there is one screen resolution for all windows.
    (void)window;
    CDC screen;
    if (!screen.CreateDC("DISPLAY", nullptr, nullptr, nullptr))
        return 50;
    const int dpi = screen.GetDeviceCaps(horizontal ? LOGPIXELSX : LOGPIXELSY);
    return static_cast<int>(inches * dpi + 0.5);
}

CSize OSPGetImagePrintSize(CDC* dc, const QImage* image, const SIZE* maximum)
{
    if (dc == nullptr || image == nullptr || image->isNull())
        return CSize(0, 0);
    const int xDpi = DotsPerInch(image->dotsPerMeterX());
    const int yDpi = DotsPerInch(image->dotsPerMeterY());
    const int deviceX = dc->GetDeviceCaps(LOGPIXELSX);
    const int deviceY = dc->GetDeviceCaps(LOGPIXELSY);
    if (xDpi == 0 || yDpi == 0 || deviceX == 0 || deviceY == 0)
        return CSize(0, 0);
    double width = static_cast<double>(image->width()) / xDpi * deviceX;
    double height = static_cast<double>(image->height()) / yDpi * deviceY;
    if (maximum != nullptr && (width > maximum->cx || height > maximum->cy)) {
        const double scale = std::min(maximum->cy / height, maximum->cx / width);
        width *= scale;
        height *= scale;
    }
    return CSize(static_cast<int>(width), static_cast<int>(height));
}

CSize OSPGetImagePrintSizeInRect(CDC* dc, const QImage* image, const RECT* rect)
{
    if (rect == nullptr)
        return OSPGetImagePrintSize(dc, image, nullptr);
    const CSize maximum(CRect(*rect).Width(), CRect(*rect).Height());
    return OSPGetImagePrintSize(dc, image, &maximum);
}

BOOL OSPDrawImageBottomCentred(CDC* dc, const RECT& rect, const QImage* image)
{
    if (dc == nullptr || image == nullptr)
        return FALSE;
    const CSize size = OSPGetImagePrintSizeInRect(dc, image, &rect);
    CRect target(rect.left, rect.bottom - size.cy, rect.left + size.cx, rect.bottom);
    target.OffsetRect((rect.right - target.right) / 2, 0);
    if (image->isNull())
        return TRUE;
    // Through a bitmap in a memory context, so the target's mapping mode and clipping apply.
    CBitmap bitmap;
    if (!bitmap.CreateFromImage(*image))
        return TRUE;
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap* previous = memory.SelectObject(&bitmap);
    dc->StretchBlt(target.left, target.top, target.Width(), target.Height(), &memory, 0, 0, image->width(),
                   image->height(), SRCCOPY);
    memory.SelectObject(previous);
    return TRUE;
}
