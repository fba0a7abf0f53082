// Lines, frames and images drawn on a device context, and the printed size
// of an image. A missing device context makes each do nothing.
#pragma once

#include "platform/afx.h"

class CDC;
class CWnd;
class QImage;

// A solid line of the colour and width; the previous pen is put back.
void OSPDrawLine(CDC* dc, int x1, int y1, int x2, int y2, COLORREF colour, int width);
// A line with the current pen that inverts the pixels, so drawing it twice removes it.
void OSPDrawInvertedLine(CDC* dc, int x1, int y1, int x2, int y2);
// The outline only, inverted like OSPDrawInvertedLine.
void OSPDrawInvertedRectangle(CDC* dc, int left, int top, int right, int bottom);
// The same two under the names the image views use: an R2_NOT line, and an
// R2_NOT hollow rectangle (null brush); drawing either twice erases it.
inline void OSPDrawXorLine(CDC* dc, int x1, int y1, int x2, int y2) { OSPDrawInvertedLine(dc, x1, y1, x2, y2); }
inline void OSPDrawXorRect(CDC* dc, int left, int top, int right, int bottom)
{
    OSPDrawInvertedRectangle(dc, left, top, right, bottom);
}
// Orders the corners: left <= right, top <= bottom.
void OSPNormalizeRect(RECT* rect);
// A dotted frame of the colour with the background colour in the gaps.
void OSPDrawDottedFrame(CDC* dc, int left, int top, int right, int bottom, COLORREF colour, COLORREF background,
                        int width);
// n + 1 one-pixel frames, each inside the one before.
void OSPDrawThickFrame(CDC* dc, int left, int top, int right, int bottom, COLORREF colour, int n);

// Inches in pixels of the window's screen (the desktop's without a window); 50 without a screen.
int OSPInchesToPixels(double inches, CWnd* window, BOOL horizontal);

// The image's printed size in the device's pixels, from its size and its
// resolution; scaled down, aspect kept, to fit a maximum. 0, 0 when the
// context or the image is missing or any size or resolution is 0.
CSize OSPGetImagePrintSize(CDC* dc, const QImage* image, const SIZE* maximum);
CSize OSPGetImagePrintSizeInRect(CDC* dc, const QImage* image, const RECT* rect);
// Stretches the image to its printed size within the rectangle, on the
// rectangle's bottom and centred across.
BOOL OSPDrawImageBottomCentred(CDC* dc, const RECT& rect, const QImage* image);
