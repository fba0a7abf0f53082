// The handle-level drawing calls: DIB sections selected into memory device
// contexts, blits between contexts and DIBs drawn from memory. A DIB section
// (platform/dib_section.h) selects like any bitmap; drawing into it changes
// its bits at once, so they may be read after any call.
#pragma once

#include "platform/dib_section.h"
#include "platform/ui/gdi_types.h"

// The object it replaced, or null (a DC that is not a memory DC takes no bitmap).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSource, int ySource, DWORD rop);
BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSource, int ySource, int sourceWidth,
                int sourceHeight, DWORD rop);
int SetStretchBltMode(HDC dc, int mode);
// A DIB from memory (BI_RGB or BI_BITFIELDS, DIB_RGB_COLORS); the source
// rectangle counts from the DIB's origin, the lower-left corner of a bottom-up
// DIB. Returns the scan lines drawn, 0 on failure.
int StretchDIBits(HDC dc, int x, int y, int width, int height, int xSource, int ySource, int sourceWidth,
                  int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
// `lines` stored rows from `startScan` on, drawn at their own size.
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int xSource, int ySource, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
// The colour table of the section selected into a memory DC (8 bits or fewer).
UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors);
UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors);
