// Pictures from packed DIBs, icons and bitmaps, and the colour-depth
// conversions. Sources are never changed; results belong to the caller.
#pragma once

#include "platform/afx.h"
#include "platform/dib_records.h"
#include "platform/global_memory.h"
#include "platform/ui/gdi_types.h"
#include "platform/ui/win_messages.h"
#include "utility/status_model.h"

class CPalette;
class COIPImage;
class COIPImage16Bit;

// The block is only read; every header field, colour count and row is
// checked against GlobalSize, since plug-ins hand these blocks back.
COIPImage* OIPImageFromGlobalDIB(HGLOBAL block);
// A packed DIB in memory the caller vouches for.
COIPImage* OIPImageFromDIB(const BITMAPINFOHEADER* header);
// The same, never reading beyond length bytes from the header's start.
COIPImage* OIPImageFromDIBBytes(const BITMAPINFOHEADER* header, size_t length);
COIPImage16Bit* OIPImage16BitFromDIB(const BITMAPINFOHEADER* header);
COIPImage16Bit* OIPImage16BitFromDIBBytes(const BITMAPINFOHEADER* header, size_t length);

// new BYTE[]: one palette index per pixel, rows bottom-up, each padded to 4.
BYTE* OIPGetDIBits8(HDC dc, HBITMAP bitmap, int* width, int* height, int* rowPadding);
COIPImage* OIPImageFromIconSized(HICON icon, int width, int height, COLORREF background);
COIPImage* OIPImageFromIcon(HICON icon, COLORREF background);

bool OIPIsTrueColorDisplay();
CPalette* OIPCreateDisplayPalette(const COIPImage* image, int treeDepth, OSPPositionCallback progress);

COIPImage* OIPConvertTo24Bit(const COIPImage* image, OSPPositionCallback progress);
COIPImage* OIPConvertTo8BitGray(const COIPImage* image, OSPPositionCallback progress);
COIPImage* OIPConvertTo1Bit(const COIPImage* image, DWORD threshold, OSPPositionCallback progress);
COIPImage* OIPConvertToPalette(const COIPImage* image, OSPPositionCallback progress);
