// Bitmap drawing helpers of the backgrounds: transparent, embossed and tiled
// drawing, icon conversion and rectangle centring. None changes the objects
// selected into the caller's device context.
#pragma once

#include "platform/afx.h"
#include "platform/ui/gdi_bitmap.h"
#include "platform/ui/win_messages.h"

class CDC;
class CWnd;

// The bitmap at its size at (x, y); its pixels of the transparent colour
// leave the background visible.
void OSPDrawTransparentBitmap(CDC* dc, CBitmap* bitmap, int x, int y, COLORREF transparent);
// The same stretched into a rectangle: the background is shrunk to the
// bitmap's size, combined there and stretched back.
void OSPStretchTransparentBitmap(CDC* dc, CBitmap* bitmap, int x, int y, int width, int height,
                                 COLORREF transparent);
// The bitmap's dark (not white) pixels in the first colour at (x + 1, y + 1),
// then in the second at (x, y); the rest leaves the background.
void OSPEmbossBitmap(CDC* dc, CBitmap* bitmap, int x, int y, COLORREF first, COLORREF second);
// The disabled look: embossed in the highlight and shadow colours.
void OSPDrawBitmapDisabled(CDC* dc, CBitmap* bitmap, int x, int y);
// Copies at (originX + i * width, originY + j * height), i, j >= 0, clipped
// to the rectangle.
void OSPTileBitmap(CDC* dc, CBitmap* bitmap, const RECT& rect, int originX, int originY);
// As OSPTileBitmap, with every odd column mirrored left to right and every
// odd row top to bottom.
void OSPTileBitmapMirrored(CDC* dc, CBitmap* bitmap, const RECT& rect, int originX, int originY);

// The size of the icon's colour bitmap, else of its mask; 0, 0 for a
// missing icon or one that cannot be read.
CSize OSPGetIconSize(HICON icon);
// A new bitmap (the caller's) of the icon's size, filled with the colour
// (none for CLR_INVALID, -1: the bitmap stays black) with the icon drawn
// over it; null for an icon without size.
CBitmap* OSPIconToBitmap(HICON icon, COLORREF background);

// The rectangle of that size centred in the rectangle (halves truncated).
CRect OSPCenterRect(int width, int height, const RECT& rect);
CRect OSPCenterSizeInRect(const SIZE& size, const RECT& rect);
// TRUE for an existing window with a caption, dialog frame or sizing frame.
BOOL OSPIsFramedWindow(CWnd* window);
