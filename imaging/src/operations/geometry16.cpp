/*
 * Flips, turns, crops and trims 16-bit images, each time into a new image that the caller owns, or
 * nullptr on bad input, failed allocation or a stop by Esc. Flips and the half turn give Remap a
 * small function from result position to source position; quarter turns go through Quarter, which
 * works on the sample buffers in tiles. Trimming first finds the content rectangle and then hands
 * it to the crop. Rectangles here include their right and bottom edges.
 */
#include "imaging/geometry16.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "imaging/image16.h"
#include "imaging/row_loop.h"

using namespace oip_detail;

namespace {

using Geometry16Result = std::unique_ptr<COIPImage16Bit>;

// Gives a result of the same size and format, checked for validity, and only then calls StartRows.
// Remap replaces each sample, so from this copy it needs just the shape and the properties.
Geometry16Result Geometry16CopyOf(const COIPImage16Bit* source)
{
    if (source == nullptr || !source->IsValid())
        return nullptr;
    Geometry16Result result(new (std::nothrow) COIPImage16Bit(source, true));
    if (!result || !result->IsValid())
        return nullptr;
    StartRows();
    return result;
}

// result(x, y) = source(mapX(x, y), mapY(x, y)) over the result rows.
template <class Source>
COIPImage16Bit* Remap(const COIPImage16Bit* source, const Source& from, OSPPositionCallback progress)
{
    // This also does the null check for the callers, so it must come before source is touched.
    Geometry16Result result = Geometry16CopyOf(source);
    if (!result)
        return nullptr;
    const uint32_t W = source->GetWidth();
    const uint32_t H = uint32_t(source->GetHeight());
    for (uint32_t y = 0; y < H; ++y) {
        uint16_t* row = result->GetRow(LONG(y));
        RunColumns(0, W, [&](uint32_t x) {
            uint32_t sx = 0;
            uint32_t sy = 0;
            // The mapping runs on several tasks at once and its answer is not range-checked, so it
            // must keep no changing state and stay within W and H.
            from(x, y, sx, sy);
            row[x] = source->GetRow(LONG(sy))[sx];
        });
        if (!FinishRow(y, H, progress))
            return nullptr;
    }
    return result.release();
}

// Turns by a quarter with the same row and column formulas as the byte branch of RotateBy. A
// source row becomes a result column, so blocks of source rows write separate samples even though
// they share result rows.
COIPImage16Bit* Quarter(const COIPImage16Bit* source, bool clockwise, OSPPositionCallback progress)
{
    if (source == nullptr || !source->IsValid())
        return nullptr;
    const uint32_t W = source->GetWidth();
    const uint32_t H = uint32_t(source->GetHeight());
    Geometry16Result result(clockwise ? new (std::nothrow) COIPImage16Bit : new (std::nothrow) COIPImage16Bit(source, false));
    // The new width is H and the new height W; the third argument repeats the width.
    if (!result || !result->Create(H, LONG(W), H, source->GetBitsStored(), source->GetXResolution(),
                                   source->GetYResolution()))
        return nullptr;
    StartRows();
    // Source rows in blocks; each task turns its rows in tiles of columns,
    // so that its writes to a result row stay together in the cache.
    const uint16_t* from = source->GetSamples();
    // Pitches count samples, not bytes, as they are added to uint16_t pointers.
    const size_t fromPitch = source->GetPitch();
    uint16_t* to = result->GetSamples();
    const size_t toPitch = result->GetPitch();
    constexpr uint32_t kTile = 64;
    const bool done = RunRowBlocks(0, H, RowsPerBlock(W, 2), progress, [&](uint32_t first, uint32_t last) {
        // Within a tile at most 64 result rows are in use, and each next y writes the neighbouring
        // sample in those same rows. Running x over the full width would touch W rows before
        // coming back to the first.
        for (uint32_t left = 0; left < W; left += kTile) {
            const uint32_t right = std::min(W, left + kTile);
            for (uint32_t y = first; y < last; ++y) {
                const uint16_t* row = from + size_t(y) * fromPitch;
                for (uint32_t x = left; x < right; ++x) {
                    // With W = 3 and H = 2, sample x = 0 of row 0 goes to row 2, column 0 when
                    // clockwise, and to row 0, column 1 otherwise.
                    if (clockwise)
                        to[size_t(W - 1 - x) * toPitch + y] = row[x];
                    else
                        to[size_t(x) * toPitch + (H - 1 - y)] = row[x];
                }
            }
        }
    }, 0.0, 1.0, 16);
    return done ? result.release() : nullptr;
}

}  // namespace

COIPImage16Bit* OIPFlipHorizontal16(const COIPImage16Bit* source, OSPPositionCallback progress)
{
    // The 0 for a null source is not used: Remap returns before it calls the mapping.
    const uint32_t W = source ? source->GetWidth() : 0;
    return Remap(source, [W](uint32_t x, uint32_t y, uint32_t& sx, uint32_t& sy) { sx = W - 1 - x, sy = y; },
                 progress);
}

COIPImage16Bit* OIPFlipVertical16(const COIPImage16Bit* source, OSPPositionCallback progress)
{
    const uint32_t H = source ? uint32_t(source->GetHeight()) : 0;
    return Remap(source, [H](uint32_t x, uint32_t y, uint32_t& sx, uint32_t& sy) { sx = x, sy = H - 1 - y; },
                 progress);
}

COIPImage16Bit* OIPRotate180_16(const COIPImage16Bit* source, OSPPositionCallback progress)
{
    const uint32_t W = source ? source->GetWidth() : 0;
    const uint32_t H = source ? uint32_t(source->GetHeight()) : 0;
    return Remap(source,
                 [W, H](uint32_t x, uint32_t y, uint32_t& sx, uint32_t& sy) { sx = W - 1 - x, sy = H - 1 - y; },
                 progress);
}

COIPImage16Bit* OIPRotate90_16(const COIPImage16Bit* source, OSPPositionCallback progress)
{
    return Quarter(source, true, progress);
}

COIPImage16Bit* OIPRotate90CounterClockwise_16(const COIPImage16Bit* source, OSPPositionCallback progress)
{
    return Quarter(source, false, progress);
}

// Copies the part of the rectangle that lies in the image. Edges are inclusive, so left 10 and
// right 19 give 10 columns, yet right must exceed left and bottom must exceed top.
COIPImage16Bit* OIPCrop16(const COIPImage16Bit* source, int left, int top, int right, int bottom,
                          OSPPositionCallback progress)
{
    if (source == nullptr || !source->IsValid() || right <= left || bottom <= top)
        return nullptr;
    const int W = int(source->GetWidth());
    const int H = int(source->GetHeight());
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, W - 1);
    bottom = std::min(bottom, H - 1);
    // Needed again after clamping: in an image 100 wide, left 120 and right 150 become 120 and 99.
    if (right <= left || bottom <= top)
        return nullptr;
    const DWORD width = DWORD(right - left + 1);
    auto result = std::make_unique<COIPImage16Bit>();
    if (!result->Create(width, bottom - top + 1, width, source->GetBitsStored(), source->GetXResolution(),
                        source->GetYResolution()))
        return nullptr;
    StartRows();
    for (int y = top; y <= bottom; ++y) {
        // Only the cropped samples are copied, two bytes each; rows are addressed through GetRow,
        // so the two pitches may differ.
        std::memcpy(result->GetRow(y - top), source->GetRow(y) + left, size_t(width) * 2);
        if (OIPGetEscapeMonitor().CheckEscape())
            return nullptr;
        // The divisor cannot be 0, since bottom is above top by now. Progress runs from 0 to
        // exactly 1.
        if (progress != nullptr)
            progress(double(y - top) / double(bottom - top));
    }
    return result.release();
}

// Finds the smallest rectangle around samples further than tolerance from background, looking only
// inside start if given. If none is found the result is {W, H, 0, 0}, whose right lies left of its
// left; bad input or Esc gives all zeros.
RECT OIPFindContentRect16(const COIPImage16Bit* source, uint32_t tolerance, uint32_t background, const RECT* start,
                          OSPPositionCallback progress)
{
    if (source == nullptr || !source->IsValid())
        return RECT{0, 0, 0, 0};
    StartRows();
    const uint32_t W = source->GetWidth();
    const uint32_t H = uint32_t(source->GetHeight());
    uint32_t areaLeft = 0, areaTop = 0, areaRight = W - 1, areaBottom = H - 1;
    if (start != nullptr) {
        // A negative coordinate turns into a very large unsigned value, which fit then treats as
        // out of range.
        areaLeft = uint32_t(start->left);
        areaTop = uint32_t(start->top);
        areaRight = uint32_t(start->right);
        areaBottom = uint32_t(start->bottom);
    }
    // Brings a range into 0..limit - 1. With limit 100, 150..50 becomes 0..50, and 40..20 becomes
    // 40..41. Only a range starting at limit - 1 keeps a single position.
    const auto fit = [](uint32_t& first, uint32_t& last, uint32_t limit) {
        if (first >= limit)
            first = 0;
        if (last >= limit)
            last = limit - 1;
        if (last <= first)
            last = std::min(first + 1, limit - 1);
    };
    fit(areaTop, areaBottom, H);
    fit(areaLeft, areaRight, W);
    const auto differs = [&](uint32_t x, uint32_t y) {
        // 64-bit signed arithmetic keeps the difference from wrapping when background is the
        // larger. A distance equal to tolerance still counts as background.
        const int64_t d = int64_t(source->GetRow(LONG(y))[x]) - int64_t(background);
        return uint64_t(d < 0 ? -d : d) > tolerance;
    };
    // Starting values are the wrong way round so that the first hit sets both edges.
    LONG left = LONG(W), top = LONG(H), right = 0, bottom = 0;
    for (uint32_t x = areaLeft; x <= areaRight; ++x) {
        for (uint32_t y = areaTop; y <= areaBottom; ++y) {
            // A sample is read only if it could move an edge outward, so rows between top and
            // bottom are skipped once those are known.
            const bool wantTop = LONG(y) < top;
            const bool wantBottom = LONG(y) > bottom;
            if ((wantTop || wantBottom) && differs(x, y)) {
                if (wantTop)
                    top = LONG(y);
                if (wantBottom)
                    bottom = LONG(y);
            }
        }
        if (OIPGetEscapeMonitor().CheckEscape())
            return RECT{0, 0, 0, 0};
        // The column pass fills the first half of progress and the row pass the second: x = 50 of
        // 100 gives 0.25, y = 40 of 80 gives 0.75.
        if (progress != nullptr)
            progress(double(x) / (2.0 * W));
    }
    for (uint32_t y = areaTop; y <= areaBottom; ++y) {
        for (uint32_t x = areaLeft; x <= areaRight; ++x) {
            const bool wantLeft = LONG(x) < left;
            const bool wantRight = LONG(x) > right;
            if ((wantLeft || wantRight) && differs(x, y)) {
                if (wantLeft)
                    left = LONG(x);
                if (wantRight)
                    right = LONG(x);
            }
        }
        if (OIPGetEscapeMonitor().CheckEscape())
            return RECT{0, 0, 0, 0};
        if (progress != nullptr)
            progress(double(H + y) / (2.0 * H));
    }
    return RECT{left, top, right, bottom};
}

COIPImage16Bit* OIPTrim16(const COIPImage16Bit* source, uint32_t tolerance, uint32_t background,
                          OSPPositionCallback progress)
{
    if (source == nullptr || !source->IsValid())
        return nullptr;
    const RECT r = OIPFindContentRect16(source, tolerance, background, nullptr, progress);
    // Catches an empty find and a stopped search alike; content only one sample wide or high also
    // ends here.
    if (r.right <= r.left || r.bottom <= r.top)
        return nullptr;
    // The crop reports from 0 again, so the caller sees two runs of progress.
    if (progress != nullptr)
        progress(0);
    return OIPCrop16(source, r.left, r.top, r.right, r.bottom, progress);
}
