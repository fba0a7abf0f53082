/*
 * Combines one image with another in place at an offset that may be negative or reach past the
 * edge; what falls outside the destination is dropped. Pasting copies pixels, optionally leaving
 * out a key colour, while the two mask operations change destination pixels under the 0 bits of a
 * one-bit stencil and share one walker for clipping and progress. Positions count from the top,
 * whereas GetBufferRow is given rows from the bottom, hence the flipped row numbers. A stop
 * through progress returns FALSE and leaves the rows already done changed.
 */
#include "imaging/paste.h"

#include <algorithm>
#include <cstring>

#include "imaging/image.h"
#include "imaging/row_loop.h"

using namespace oip_detail;

namespace {

// Takes 64 bits so that a negative position stays negative instead of wrapping in DWORD
// arithmetic.
bool Inside(int64_t value, DWORD limit)
{
    return value >= 0 && value < int64_t(limit);
}

// Rows of the stencil that land inside the destination: visit(column, row)
// for their 0 pixels inside it; Esc and progress after each block of rows
// (a block is a few million stencil pixels: the Esc check pumps the user
// interface's input, dear beside a row of a stencil).
template <class Visit>
BOOL ThroughStencil(const COIPImage& stencil, COIPImage& destination, int x, int y, OSPPositionCallback progress,
                    const Visit& visit)
{
    const DWORD rows = stencil.GetHeight();
    const uint32_t blockRows = RowsPerBlock(stencil.GetWidth());
    // The stencil's columns that land inside, found once; its rows are read
    // a byte at a time, and a byte of eight 1 pixels is passed over whole.
    const int64_t firstColumn = std::max<int64_t>(0, -int64_t(x));
    // With a stencil 20 wide at x = 90 over a destination 100 wide, columns 0 to 9 remain; at x =
    // -3 the first column is 3. Without overlap the end does not exceed the start and the loop
    // does nothing.
    const int64_t endColumn = std::min<int64_t>(stencil.GetWidth(), int64_t(destination.GetWidth()) - x);
    const int64_t firstRow = std::max<int64_t>(0, -int64_t(y));
    const int64_t endRow = std::min<int64_t>(rows, int64_t(destination.GetHeight()) - y);
    for (int64_t r = firstRow; r < endRow; ++r) {
        const BYTE* bits = stencil.GetBufferRow(DWORD(rows - 1 - r));
        for (int64_t c = firstColumn; c < endColumn; ++c) {
            const BYTE byte = bits[c >> 3];
            // Skips only from a byte boundary and only when all eight columns are wanted; the
            // loop's own step adds the eighth. A start at column 3 goes bit by bit up to column 8.
            if (byte == 0xFF && (c & 7) == 0 && c + 8 <= endColumn) {
                c += 7;
                continue;
            }
            // The leftmost pixel is the highest bit: column 2 is read by shifting right 5.
            if (((byte >> (7 - (c & 7))) & 1) == 0)
                visit(DWORD(c + x), DWORD(r + y));
        }
        // Blocks are counted from the first row that lands, and the last such row is reported even
        // when its block is not full.
        if ((r + 1 == endRow || (r + 1 - firstRow) % blockRows == 0) && !FinishRow(DWORD(r), rows, progress))
            return FALSE;
    }
    return TRUE;
}

}  // namespace

// Both images must have the same depth. Pixels are carried as stored: 8-bit ones as palette
// indices, without colour conversion.
BOOL OIPPasteImage(const COIPImage* source, COIPImage* destination, int x, int y, COLORREF transparent,
                   OSPPositionCallback progress)
{
    if (source == nullptr || destination == nullptr || !source->IsValid() || !destination->IsValid() ||
        source->GetBitsPerPixel() != destination->GetBitsPerPixel())
        return FALSE;
    StartRows();
    const DWORD rows = source->GetHeight();
    const DWORD columns = source->GetWidth();
    // One-bit images go bit by bit, since an arbitrary x seldom lines up the bytes of the two
    // rows; the transparent colour plays no part here.
    if (source->GetBitsPerPixel() == 1) {
        for (DWORD r = 0; r < rows; ++r) {
            if (Inside(int64_t(r) + y, destination->GetHeight()))
                for (DWORD c = 0; c < columns; ++c)
                    if (Inside(int64_t(c) + x, destination->GetWidth()))
                        destination->SetBit(DWORD(int64_t(c) + x), DWORD(int64_t(r) + y), source->GetBit(c, r));
            if (!FinishRow(r, rows, progress))
                return FALSE;
        }
        return TRUE;
    }
    const bool keyed = transparent != kOIPNoColor;
    // At 8 bits the key is the index nearest to the transparent colour; the search runs without a
    // key too, but then keyed keeps its answer from being used.
    BYTE keyIndex = 0;
    if (source->GetBitsPerPixel() == 8)
        destination->FindNearestPaletteIndexColorref(transparent, &keyIndex);
    const DWORD bytesPerPixel = source->GetBitsPerPixel() / 8;
    const DWORD destinationHeight = destination->GetHeight();
    for (DWORD r = 0; r < rows; ++r) {
        const int64_t dy = int64_t(r) + y;
        if (!Inside(dy, destinationHeight))
            continue;
        const BYTE* from = source->GetBufferRow(rows - 1 - r);
        BYTE* to = destination->GetBufferRow(DWORD(destinationHeight - 1 - dy));
        if (!keyed) {
            // Every pixel that lands inside is copied: the row's span in one go.
            const int64_t first = std::max<int64_t>(0, -int64_t(x));
            // For 50 columns at x = -10 over a destination 30 wide, first is 10 and end is 40: 30
            // pixels go to column 0 onwards.
            const int64_t end = std::min<int64_t>(columns, int64_t(destination->GetWidth()) - x);
            // Without this test a row that misses the destination would give a negative length,
            // huge once cast to size_t.
            if (first < end)
                std::memcpy(to + size_t(first + x) * bytesPerPixel, from + size_t(first) * bytesPerPixel,
                            size_t(end - first) * bytesPerPixel);
            if (!FinishRow(r, rows, progress))
                return FALSE;
            continue;
        }
        for (DWORD c = 0; c < columns; ++c) {
            const int64_t dx = int64_t(c) + x;
            if (!Inside(dx, destination->GetWidth()))
                continue;
            const BYTE* pixel = from + size_t(c) * bytesPerPixel;
            BYTE* target = to + size_t(dx) * bytesPerPixel;
            if (bytesPerPixel == 1) {
                if (!(keyed && *pixel == keyIndex))
                    *target = *pixel;
            } else if (!(keyed && pixel[0] == GetBValue(transparent) && pixel[1] == GetGValue(transparent) &&
                         pixel[2] == GetRValue(transparent))) {
                std::memcpy(target, pixel, 3);
            }
        }
        if (!FinishRow(r, rows, progress))
            return FALSE;
    }
    return TRUE;
}

BOOL OIPBrightenThroughMask(const COIPImage* stencil, COIPImage* destination, int x, int y, int percent,
                            OSPPositionCallback progress)
{
    if (stencil == nullptr || destination == nullptr || !stencil->IsValid() || !destination->IsValid() ||
        stencil->GetBitsPerPixel() != 1)
        return FALSE;
    const DWORD bits = destination->GetBitsPerPixel();
    // The amount is added to the stored byte, so an 8-bit image needs a grey palette for that to
    // mean brighter.
    if (!(bits == 24 || (bits == 8 && destination->HasGrayscalePalette())))
        return FALSE;
    StartRows();
    // Percent of the full range, cut towards zero: 50 gives 127 and -50 gives -127, which darkens.
    const int h = static_cast<int>(percent / 100.0 * 255.0);
    const DWORD bytesPerPixel = bits / 8;
    return ThroughStencil(*stencil, *destination, x, y, progress, [&](DWORD dx, DWORD dy) {
        BYTE* pixel = destination->GetBufferRow(destination->GetHeight() - 1 - dy) + size_t(dx) * bytesPerPixel;
        for (DWORD c = 0; c < bytesPerPixel; ++c)
            pixel[c] = static_cast<BYTE>(std::clamp(pixel[c] + h, 0, 255));
    });
}

// Takes any destination depth the branches below can handle: bits are flipped, colour channels and
// greys are mirrored around the middle, and other palette images get the index nearest to the
// inverse colour. The palette itself stays unchanged.
BOOL OIPInvertThroughMask(const COIPImage* stencil, COIPImage* destination, int x, int y,
                          OSPPositionCallback progress)
{
    if (stencil == nullptr || destination == nullptr || !stencil->IsValid() || !destination->IsValid() ||
        stencil->GetBitsPerPixel() != 1)
        return FALSE;
    StartRows();
    const DWORD bits = destination->GetBitsPerPixel();
    // Found once here, so the palette is not examined again for every pixel.
    const bool grey = bits == 8 && destination->HasGrayscalePalette();
    return ThroughStencil(*stencil, *destination, x, y, progress, [&](DWORD dx, DWORD dy) {
        if (bits == 1) {
            destination->SetBit(dx, dy, destination->GetBit(dx, dy) ^ 1);
            return;
        }
        BYTE* pixel = destination->GetBufferRow(destination->GetHeight() - 1 - dy) + size_t(dx) * (bits / 8);
        if (bits == 24) {
            for (int c = 0; c < 3; ++c)
                pixel[c] = static_cast<BYTE>(255 - pixel[c]);
        } else if (grey) {
            *pixel = static_cast<BYTE>(255 - *pixel);
        } else {
            BYTE inverse = 0;
            // When no inverse entry is found the pixel gets index 0.
            if (!destination->FindNearestInverseIndex(*pixel, &inverse))
                inverse = 0;
            *pixel = inverse;
        }
    });
}
