/*
 * Mirrors an image or turns it by a quarter or a half, handing back a new image that the caller
 * owns and leaving the source as it was. The flips rearrange pixels inside a clone, while the
 * three rotations share RotateBy, which fills a fresh result from the source. One-bit images go
 * pixel by pixel through GetBit and SetBit; other depths move whole bytes through buffer rows.
 * Rows are walked in order, the columns of a row are shared out to tasks, and FinishRow closes
 * each step and can end the work with nullptr.
 */
#include "imaging/flips.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "imaging/image.h"
#include "operations/new_result.h"
#include "imaging/row_loop.h"

using namespace oip_detail;

namespace {

void SwapPixels(BYTE* a, BYTE* b, DWORD bytesPerPixel)
{
    for (DWORD i = 0; i < bytesPerPixel; ++i)
        std::swap(a[i], b[i]);
}

void CopyPixel(const BYTE* from, BYTE* to, DWORD bytesPerPixel)
{
    for (DWORD i = 0; i < bytesPerPixel; ++i)
        to[i] = from[i];
}

}  // namespace

COIPImage* OIPFlipHorizontal(const COIPImage* image, OSPPositionCallback progress)
{
    if (image == nullptr || !image->IsValid())
        return nullptr;
    // The clone has to hold the source pixels, because the byte branch swaps them in place and
    // does not read the source again.
    std::unique_ptr<COIPImage> result(image->Clone(TRUE));
    if (!result)
        return nullptr;
    StartRows();
    const DWORD width = image->GetWidth();
    const DWORD height = image->GetHeight();
    // This is 0 for a one-bit image, whose branch does not use it.
    const DWORD bytesPerPixel = image->GetBitsPerPixel() / 8;
    COIPImage& out = *result;
    for (DWORD row = 0; row < height; ++row) {
        if (image->GetBitsPerPixel() == 1) {
            // Each byte of the result row is written by one task; the
            // pixels come from the untouched source.
            RunBitColumns(0, width, [&](uint32_t x) { out.SetBit(x, row, image->GetBit(width - 1 - x, row)); });
        } else {
            BYTE* line = out.GetBufferRow(row);
            // Going only halfway keeps a pair from being swapped back. With width 5, x = 0 and 1
            // trade with 4 and 3, and column 2 stays put. No pixel belongs to two pairs, so tasks
            // do not collide.
            RunColumns(0, width / 2, [&](uint32_t x) {
                SwapPixels(line + size_t(x) * bytesPerPixel, line + size_t(width - 1 - x) * bytesPerPixel,
                           bytesPerPixel);
            });
        }
        // A false here drops the half-done result, which the unique_ptr frees on the way out.
        if (!FinishRow(row, height, progress))
            return nullptr;
    }
    return result.release();
}

COIPImage* OIPFlipVertical(const COIPImage* image, OSPPositionCallback progress)
{
    if (image == nullptr || !image->IsValid())
        return nullptr;
    std::unique_ptr<COIPImage> result(image->Clone(TRUE));
    if (!result)
        return nullptr;
    const DWORD width = image->GetWidth();
    const DWORD height = image->GetHeight();
    // A single row is its own mirror image, so the clone is already the answer.
    if (height < 2)
        return result.release();
    StartRows();
    // The pixels of a row lie together in its bytes, so two rows trade
    // places as two runs of bytes rather than pixel by pixel.
    const size_t rowBytes = size_t(width) * (image->GetBitsPerPixel() / 8);
    COIPImage& out = *result;
    // Each step settles two rows. With height 5 the pairs are 0 and 4, then 1 and 3; the middle
    // row already sits right in the clone.
    for (DWORD e = 0; e < height / 2; ++e) {
        const DWORD other = height - 1 - e;
        if (image->GetBitsPerPixel() == 1) {
            // Two rows are written at once, but at the same column, so a split that gives each
            // task whole bytes in one row does so in the other too. The clone is both source and
            // target here, hence the saved bit.
            RunBitColumns(0, width, [&](uint32_t x) {
                const int top = out.GetBit(x, e);
                out.SetBit(x, e, out.GetBit(x, other));
                out.SetBit(x, other, top);
            });
        } else {
            BYTE* first = out.GetBufferRow(e);
            std::swap_ranges(first, first + rowBytes, out.GetBufferRow(other));
        }
        // A step finishes two rows, so the row number passed on advances by two to keep progress
        // in proportion to height.
        if (!FinishRow(2 * e, height, progress))
            return nullptr;
    }
    return result.release();
}

namespace {

enum class Turn { kClockwise, kHalf, kCounterClockwise };

// Walks the source by buffer row l and works out where each pixel lands. Buffer rows count from
// the bottom, GetBit and SetBit rows from the top, so the one-bit and byte branches use different
// formulas for the same turn.
COIPImage* RotateBy(const COIPImage* image, Turn turn, OSPPositionCallback progress)
{
    if (image == nullptr || !image->IsValid())
        return nullptr;
    StartRows();
    const DWORD width = image->GetWidth();
    const DWORD height = image->GetHeight();
    const bool quarter = turn != Turn::kHalf;
    // A quarter turn exchanges width with height, and the two resolutions with them, so that the
    // printed proportions follow the picture.
    std::unique_ptr<COIPImage> result(NewResultLike(*image, quarter ? height : width, quarter ? width : height,
                                                    quarter ? image->GetYResolution() : image->GetXResolution(),
                                                    quarter ? image->GetXResolution() : image->GetYResolution()));
    if (!result)
        return nullptr;
    COIPImage& out = *result;
    const DWORD bytesPerPixel = image->GetBitsPerPixel() / 8;
    const DWORD outHeight = out.GetHeight();
    for (DWORD l = 0; l < height; ++l) {
        if (image->GetBitsPerPixel() == 1) {
            const DWORD sourceRow = height - 1 - l;  // image row of buffer row l
            switch (turn) {
            case Turn::kClockwise:
                // One result row per source column: no byte is shared.
                RunColumns(0, width, [&](uint32_t x) {
                    // outHeight equals width here, so the row comes down to x. In a source 3 wide
                    // and 2 high, the top left pixel has l = 1 and lands in column 1, row 0, the
                    // top right corner.
                    out.SetBit(l, outHeight - 1 - (width - 1 - x), image->GetBit(x, sourceRow));
                });
                break;
            case Turn::kHalf:
                // Walked by result column so each task owns whole bytes.
                RunBitColumns(0, width, [&](uint32_t column) {
                    // outHeight equals height, so the target row is l, the mirror of sourceRow.
                    out.SetBit(column, outHeight - 1 - (height - 1 - l), image->GetBit(width - 1 - column, sourceRow));
                });
                break;
            case Turn::kCounterClockwise:
                RunColumns(0, width, [&](uint32_t x) {
                    out.SetBit(height - 1 - l, outHeight - 1 - x, image->GetBit(x, sourceRow));
                });
                break;
            }
        } else {
            const BYTE* from = image->GetBufferRow(l);
            switch (turn) {
            case Turn::kClockwise:
                RunColumns(0, width, [&](uint32_t x) {
                    // Buffer row width - 1 - x is image row x, which agrees with the one-bit case
                    // above. Each x has its own result row, so tasks write apart.
                    CopyPixel(from + size_t(x) * bytesPerPixel,
                              out.GetBufferRow(width - 1 - x) + size_t(l) * bytesPerPixel, bytesPerPixel);
                });
                break;
            case Turn::kHalf: {
                BYTE* to = out.GetBufferRow(height - 1 - l);
                RunColumns(0, width, [&](uint32_t x) {
                    CopyPixel(from + size_t(x) * bytesPerPixel, to + size_t(width - 1 - x) * bytesPerPixel,
                              bytesPerPixel);
                });
                break;
            }
            case Turn::kCounterClockwise:
                RunColumns(0, width, [&](uint32_t x) {
                    CopyPixel(from + size_t(x) * bytesPerPixel,
                              out.GetBufferRow(x) + size_t(height - 1 - l) * bytesPerPixel, bytesPerPixel);
                });
                break;
            }
        }
        if (!FinishRow(l, height, progress))
            return nullptr;
    }
    return result.release();
}

}  // namespace

COIPImage* OIPRotate90(const COIPImage* image, OSPPositionCallback progress)
{
    return RotateBy(image, Turn::kClockwise, progress);
}

COIPImage* OIPRotate180(const COIPImage* image, OSPPositionCallback progress)
{
    return RotateBy(image, Turn::kHalf, progress);
}

COIPImage* OIPRotate90CounterClockwise(const COIPImage* image, OSPPositionCallback progress)
{
    return RotateBy(image, Turn::kCounterClockwise, progress);
}
