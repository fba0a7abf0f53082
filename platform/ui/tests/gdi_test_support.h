// A memory device context over a white colour bitmap, for drawing tests.
#pragma once

#include <memory>

#include "platform/ui/gdi.h"
#include "platform/ui/gdi_qt.h"

struct TestCanvas {
    CDC dc;
    CBitmap bitmap;
    CBitmap* previous = nullptr;

    TestCanvas(int width, int height, COLORREF fill = RGB(255, 255, 255))
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, width, height);
        previous = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, width, height, fill);
        dc.SetBkColor(RGB(255, 255, 255));
    }
    // Pixels by logical coordinates (At) and by device pixels (Device).
    COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }
    COLORREF Device(int x, int y) const
    {
        QRgb p = qm::ui::BitmapImage(bitmap)->pixel(x, y);
        return RGB(qRed(p), qGreen(p), qBlue(p));
    }
    // Number of pixels in [l, r) x [t, b) that are not the colour.
    int CountNot(COLORREF color, int l, int t, int r, int b) const
    {
        int n = 0;
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x)
                n += dc.GetPixel(x, y) != color;
        return n;
    }
};
