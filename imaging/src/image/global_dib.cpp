/*
 * Answers questions about a device-independent bitmap held in a global memory block, makes a
 * 16-bit image from one, and copies the resolution between two. The readers hand a lambda to
 * WithLockedBlock and take what they need from the header it passes in. The resolution copy reads
 * its source the same way, then locks the target itself to write.
 */
#include "imaging/global_dib.h"

#include <cmath>
#include <cstring>

#include "image/packed_dib.h"
#include "imaging/image16.h"

using namespace oip_detail;

int OIPGetGlobalDIBKind(HGLOBAL block)
{
    return WithLockedBlock(block, [](const BITMAPINFOHEADER* header, size_t size) -> int {
        DibLayout layout;
        if (!Lay(*header, size, layout))
            return 0;
        // The depth alone settles 1, 16, 24 and 32 bits; other depths go on to the colour table.
        switch (header->biBitCount) {
        case 1: return 1;
        case 16: return 5;
        case 24:
        case 32: return 4;
        default: break;
        }
        const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(header) + layout.tableAt);
        // One entry with unequal channels makes the block kind 2; a table of greys, or one with no
        // entries, gives 3.
        for (DWORD i = 0; i < layout.colours; ++i)
            if (table[i].rgbRed != table[i].rgbGreen || table[i].rgbGreen != table[i].rgbBlue)
                return 2;
        return 3;
    });
}

COIPImage16Bit* OIPImage16FromGlobalDIB(HGLOBAL block)
{
    return WithLockedBlock(block, [](const BITMAPINFOHEADER* header, size_t size) -> COIPImage16Bit* {
        return Image16From(header, size);
    });
}

BOOL OIPGetGlobalDIBSize(HGLOBAL block, LONG* width, LONG* height)
{
    return WithLockedBlock(block, [&](const BITMAPINFOHEADER* header, size_t) -> BOOL {
        if (width)
            *width = header->biWidth;
        if (height)
            *height = header->biHeight;
        return TRUE;
    });
}

BOOL OIPGetGlobalDIBResolution(HGLOBAL block, LONG* x, LONG* y)
{
    return WithLockedBlock(block, [&](const BITMAPINFOHEADER* header, size_t) -> BOOL {
        // 11811 pixels per metre is 299.9994 dpi, which rounding makes 300.
        if (x)
            *x = static_cast<LONG>(std::lround(header->biXPelsPerMeter / 100.0 * 2.54));
        if (y)
            *y = static_cast<LONG>(std::lround(header->biYPelsPerMeter / 100.0 * 2.54));
        return TRUE;
    });
}

// Pixels per metre are copied as stored, so no rounding through dpi creeps in.
BOOL OIPCopyGlobalDIBResolution(HGLOBAL source, HGLOBAL target)
{
    LONG ppm[2] = {0, 0};
    const BOOL read = WithLockedBlock(source, [&](const BITMAPINFOHEADER* header, size_t) -> BOOL {
        ppm[0] = header->biXPelsPerMeter;
        ppm[1] = header->biYPelsPerMeter;
        return TRUE;
    });
    if (!read || target == nullptr || GlobalSize(target) < sizeof(BITMAPINFOHEADER))
        return FALSE;
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(target));
    if (header == nullptr)
        return FALSE;
    header->biXPelsPerMeter = ppm[0];
    header->biYPelsPerMeter = ppm[1];
    GlobalUnlock(target);
    return TRUE;
}
