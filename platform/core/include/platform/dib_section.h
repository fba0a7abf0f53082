// GDI object handles, the bitmap records and DIB sections. A DIB section is
// a self-describing object in plain memory, so a handle made by one binary's
// copy of the platform libraries is read by another's without any table:
// every GDI handle points at a GdiHandleHeader whose marker says what it is.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dib_records.h"
#include "platform/win_types.h"

namespace qm::ui {
struct GdiObjectData;
}
namespace qm::platform {

struct GdiHandleHeader;

// How the library copy that made an object deletes and describes it. Every
// binary's DeleteObject and GetObject go through the object's own table, so
// a handle reaches the code that made it whichever copy is asked.
struct GdiObjectOps {
    BOOL (*destroy)(GdiHandleHeader* object);
    int (*describe)(const GdiHandleHeader* object, int size, void* out);
};

// First member of every object a GDI handle points at.
struct GdiHandleHeader {
    uint32_t marker;
    const GdiObjectOps* ops;  // null for DIB sections, which this layer handles itself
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
    // A UI layer drawing this section keeps its own record of it here; the
    // release function (of that layer's copy) is asked before the section is
    // freed and may refuse while a device context has the section selected.
    void* uiLink;
    BOOL (*uiRelease)(DibSection* section);
};

// Bytes from one row to the next and the address of picture row y (0 = top),
// whatever the section's row order.
inline BYTE* DibSectionRow(const DibSection& section, LONG y) noexcept
{
    const LONG height = section.info.biHeight < 0 ? -section.info.biHeight : section.info.biHeight;
    const LONG stored = section.info.biHeight < 0 ? y : height - 1 - y;
    return section.bits + static_cast<std::ptrdiff_t>(stored) * section.stride;
}

// The DIB section a handle points at, or null for any other handle.
const DibSection* DibSectionOf(HGDIOBJ handle) noexcept;
DibSection* MutableDibSectionOf(HGDIOBJ handle) noexcept;

// As CreateDIBSection below, but the bits are left as the allocator hands
// them out instead of zeroed: for a caller that writes every byte it reads
// before reading it, which then touches the memory once instead of twice.
HBITMAP CreateDibSectionForOverwrite(const BITMAPINFO* info, UINT usage, void** bits);

}  // namespace qm::platform

// A DIB section of 1, 4, 8, 16, 24 or 32 bits per pixel, BI_RGB (16 and 32
// bits also BI_BITFIELDS); null with the last error set (ERROR_INVALID_PARAMETER,
// ERROR_NOT_ENOUGH_MEMORY). The device context is not needed and may be null;
// file-mapping sections are not supported.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
// Fills a BITMAP (size >= sizeof(BITMAP)) or DIBSECTION record of a DIB section
// and returns the bytes written; other objects are described by the layer that
// made them (BITMAP, LOGPEN, LOGBRUSH, LOGFONT); 0 with ERROR_INVALID_HANDLE
// for a handle nobody made.
int GetObjectW(HGDIOBJ handle, int size, void* out);
inline int GetObject(HGDIOBJ handle, int size, void* out) { return GetObjectW(handle, size, out); }
// Frees a DIB section, or hands any other object to the layer that made it;
// FALSE for a null handle, a stock object, or a section still selected into
// a device context.
BOOL DeleteObject(HGDIOBJ handle);
// Drawing is synchronous here; kept for callers that flush before reading bits.
inline BOOL GdiFlush() { return TRUE; }
