// GDI object handles, the bitmap records and DIB sections. A DIB section is
// a self-describing object in plain memory, so a handle made by one binary's
// copy of the platform libraries is read by another's without any table:
// every GDI handle points at a GdiHandleHeader whose marker says what it is.
#pragma once

#include <cstdint>

#include "platform/dib_records.h"
#include "platform/win_types.h"

namespace qm::ui {
struct GdiObjectData;
}
namespace qm::platform {

// First member of every object a GDI handle points at.
struct GdiHandleHeader {
    uint32_t marker;
};

// The UI layer's objects (pens, brushes, fonts, bitmaps drawn through Qt).
inline constexpr uint32_t kUiGdiObjectMarker = 0x4F494447u;  // "GDIO"
// A DIB section of this layer.
inline constexpr uint32_t kDibSectionMarker = 0x53424944u;  // "DIBS"

}  // namespace qm::platform

// One handle type for every GDI object; the object's kind travels with it.
using HGDIOBJ = qm::ui::GdiObjectData*;
using HPEN = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HFONT = HGDIOBJ;
using HBITMAP = HGDIOBJ;
using HRGN = HGDIOBJ;
// A device context handle is the UI layer's CDC itself.
struct HDC__;
using HDC = HDC__*;

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;  // bytes per row, rounded up to an even number (DIB sections: to 4)
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
};


namespace qm::platform {

// The memory behind a DIB section handle: marker, header, colour table and
// the bits (rows of `stride` bytes, in the order the height's sign gives).
struct DibSection {
    GdiHandleHeader header;
    uint32_t colorCount;
    BITMAPINFOHEADER info;
    RGBQUAD colors[256];
    LONG stride;
    BYTE* bits;
};

// The DIB section a handle points at, or null for any other handle.
const DibSection* DibSectionOf(HGDIOBJ handle) noexcept;

}  // namespace qm::platform

// A DIB section of 1, 4, 8, 16, 24 or 32 bits per pixel, BI_RGB (16 and 32
// bits also BI_BITFIELDS); null with the last error set (ERROR_INVALID_PARAMETER,
// ERROR_NOT_ENOUGH_MEMORY). The device context is not needed and may be null;
// file-mapping sections are not supported.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
// Fills a BITMAP (size >= sizeof(BITMAP)) or DIBSECTION record of a DIB section
// and returns the bytes written; 0 with ERROR_INVALID_HANDLE for another handle.
int GetObjectW(HGDIOBJ handle, int size, void* out);
inline int GetObject(HGDIOBJ handle, int size, void* out) { return GetObjectW(handle, size, out); }
// Frees a DIB section; FALSE for handles this layer did not make.
BOOL DeleteObject(HGDIOBJ handle);
// Drawing is synchronous here; kept for callers that flush before reading bits.
inline BOOL GdiFlush() { return TRUE; }
