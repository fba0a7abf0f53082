/*
 * Cuts a rectangle out of an image, either given by the caller or found by searching for pixels
 * that differ from a background colour. OIPTrimColor repacks its colour for OIPCropToContent,
 * which takes bounds from OIPFindContentBounds, widens those that are one pixel thin and passes
 * them to OIPCrop. Rectangles include both edges and count rows from the top, while the buffer
 * rows run from the bottom, so OIPCrop converts between the two. A user escape during the search
 * yields an all-zero rectangle, which has to be told apart from real bounds by asking the monitor.
 */
#include "imaging/crop.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

#include "imaging/image.h"
#include "operations/new_result.h"
#include "imaging/row_loop.h"

using namespace oip_detail;

// Accepts the corners in either order and pulls them into the picture. Both edges belong to the
// crop, and equal edges are refused, so the smallest result is 2 x 2.
COIPImage* OIPCrop(const COIPImage* image, int left, int top, int right, int bottom, OSPPositionCallback progress)
{
    if (image == nullptr || !image->IsValid())
        return nullptr;
    StartRows();
    const int W = int(image->GetWidth());
    const int H = int(image->GetHeight());
    left = std::clamp(left, 0, W - 1);
    right = std::clamp(right, 0, W - 1);
    top = std::clamp(top, 0, H - 1);
    bottom = std::clamp(bottom, 0, H - 1);
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    // A rectangle wholly outside also ends here: columns 200 to 300 of a picture 100 wide both
    // clamp to 99.
    if (left == right || top == bottom)
        return nullptr;
    const DWORD width = DWORD(right - left + 1);
    const DWORD height = DWORD(bottom - top + 1);
    std::unique_ptr<COIPImage> result(
        NewResultLike(*image, width, height, image->GetXResolution(), image->GetYResolution()));
    if (!result)
        return nullptr;
    const DWORD bytesPerPixel = image->GetBitsPerPixel() / 8;
    for (DWORD k = 0; k < height; ++k) {
        // One-bit pixels go one at a time because `left` need not fall on a byte boundary, and
        // bytesPerPixel is 0 for them.
        if (image->GetBitsPerPixel() == 1) {
            // Result image row: from the bottom corner upwards, as the buffer rows run.
            const DWORD resultRow = height - 1 - k;
            const DWORD sourceRow = DWORD(bottom) - k;
            RunBitColumns(0, width, [&](uint32_t c) { result->SetBit(c, resultRow, image->GetBit(left + c, sourceRow)); });
        } else {
            // With H = 100 and bottom = 79 the copy starts at buffer row 20, which holds picture
            // row 79.
            const BYTE* from = image->GetBufferRow(DWORD(H - 1 - bottom) + k) + size_t(left) * bytesPerPixel;
            BYTE* to = result->GetBufferRow(k);
            RunColumns(0, width, [&](uint32_t c) {
                for (DWORD b = 0; b < bytesPerPixel; ++b)
                    to[size_t(c) * bytesPerPixel + b] = from[size_t(c) * bytesPerPixel + b];
            });
        }
        if (!FinishRow(k, height, progress))
            return nullptr;
    }
    return result.release();
}

namespace {

// Tells whether any channel differs from the reference by more than the tolerance. The reference
// holds blue in its low byte, then green, then red.
bool IsContent(const COIPImage& image, DWORD x, DWORD y, int tolerance, DWORD reference)
{
    RGBQUAD colour{};
    image.GetPixelColorUnchecked(x, y, &colour);
    const int db = std::abs(int(colour.rgbBlue) - int(reference & 0xFF));
    const int dg = std::abs(int(colour.rgbGreen) - int((reference >> 8) & 0xFF));
    const int dr = std::abs(int(colour.rgbRed) - int((reference >> 16) & 0xFF));
    if (tolerance == 0)
        return db != 0 || dg != 0 || dr != 0;
    // The tolerance compares as an unsigned value: a negative one takes everything as background.
    const auto limit = static_cast<unsigned>(tolerance);
    // With tolerance 10 and a reference channel of 255, a value of 245 is still background and 244
    // is content.
    return unsigned(db) > limit || unsigned(dg) > limit || unsigned(dr) > limit;
}

}  // namespace

// Finds top and bottom in a pass by columns, then left and right in a pass by rows. Without
// content the bounds stay at their start values, left = W, top = H, right = 0 and bottom = 0,
// which callers recognise as inverted. An invalid image or an escape gives four zeros.
RECT OIPFindContentBounds(const COIPImage* image, int tolerance, DWORD reference, const RECT* search,
                          OSPPositionCallback progress)
{
    if (image == nullptr || !image->IsValid())
        return RECT{0, 0, 0, 0};
    StartRows();
    const DWORD W = image->GetWidth();
    const DWORD H = image->GetHeight();
    DWORD areaLeft = 0;
    DWORD areaTop = 0;
    DWORD areaRight = W - 1;
    DWORD areaBottom = H - 1;
    // Negative edges turn into huge unsigned values here, which `fit` then replaces: a negative
    // left becomes 0 and a negative right the last column.
    if (search != nullptr) {
        areaLeft = DWORD(search->left);
        areaTop = DWORD(search->top);
        areaRight = DWORD(search->right);
        areaBottom = DWORD(search->bottom);
    }
    // Forces a range into 0 to limit - 1 and makes it two wide where there is room. With limit
    // 100, (40, 10) becomes (40, 41), and (99, 5) becomes (99, 99).
    const auto fit = [](DWORD& first, DWORD& last, DWORD limit) {
        if (first >= limit)
            first = 0;
        if (last >= limit)
            last = limit - 1;
        if (last <= first && first + 1 < limit)
            last = first + 1;
        if (last < first)
            last = first;
    };
    fit(areaTop, areaBottom, H);
    fit(areaLeft, areaRight, W);
    LONG left = LONG(W);
    LONG top = LONG(H);
    LONG right = 0;
    LONG bottom = 0;
    for (DWORD x = areaLeft; x <= areaRight; ++x) {
        for (DWORD y = areaTop; y <= areaBottom; ++y) {
            const bool wantTop = LONG(y) < top;
            const bool wantBottom = LONG(y) > bottom;
            // Reads a pixel only if it could move a bound, which skips the rows between the top
            // and bottom found so far.
            if ((wantTop || wantBottom) && IsContent(*image, x, y, tolerance, reference)) {
                if (wantTop)
                    top = LONG(y);
                if (wantBottom)
                    bottom = LONG(y);
            }
        }
        if (OIPGetEscapeMonitor().CheckEscape())
            return RECT{0, 0, 0, 0};
        // The column pass reports the first half, x = 50 of 100 giving 0.25, and the row pass goes
        // on from 0.5.
        if (progress != nullptr)
            progress(double(x) / (2.0 * W));
    }
    for (DWORD y = areaTop; y <= areaBottom; ++y) {
        for (DWORD x = areaLeft; x <= areaRight; ++x) {
            const bool wantLeft = LONG(x) < left;
            const bool wantRight = LONG(x) > right;
            if ((wantLeft || wantRight) && IsContent(*image, x, y, tolerance, reference)) {
                if (wantLeft)
                    left = LONG(x);
                if (wantRight)
                    right = LONG(x);
            }
        }
        if (OIPGetEscapeMonitor().CheckEscape())
            return RECT{0, 0, 0, 0};
        if (progress != nullptr)
            progress(double(y + H) / (2.0 * H));
    }
    return RECT{left, top, right, bottom};
}

COIPImage* OIPCropToContent(const COIPImage* image, int tolerance, DWORD reference, RECT* cropped,
                            OSPPositionCallback progress)
{
    // Nothing to search: no progress either.
    if (image == nullptr || !image->IsValid())
        return nullptr;
    RECT r = OIPFindContentBounds(image, tolerance, reference, nullptr, progress);
    // Must come before the bounds are used: the zeros of an escaped search would pass for a single
    // pixel at the origin and be widened into a 2 x 2 crop.
    if (OIPGetEscapeMonitor().CheckEscape())
        return nullptr;
    if (progress != nullptr)
        progress(0);
    const LONG W = LONG(image->GetWidth());
    const LONG H = LONG(image->GetHeight());
    if (r.right <= r.left || r.bottom <= r.top) {
        if (W <= 2 || H <= 2)
            return nullptr;
        // Catches the search that found nothing, whose left is W and top is H.
        if (r.left >= W || r.right >= W || r.top >= H || r.bottom >= H)
            return nullptr;
        // OIPCrop refuses equal edges, so a single column gains a neighbour: 5 to 5 becomes 5 to
        // 6, and in a picture 100 wide 99 to 99 becomes 98 to 99. Rows are treated the same way
        // below.
        if (r.left == r.right) {
            if (r.right + 1 < W)
                ++r.right;
            else
                --r.left;
        }
        if (r.top == r.bottom) {
            if (r.bottom + 1 < H)
                ++r.bottom;
            else
                --r.top;
        }
    }
    // The caller gets the widened bounds, those that are really cropped, and gets them even if the
    // crop itself then returns null.
    if (cropped != nullptr)
        *cropped = r;
    return OIPCrop(image, r.left, r.top, r.right, r.bottom, progress);
}

COIPImage* OIPTrimColor(const COIPImage* image, int tolerance, COLORREF colour, RECT* cropped,
                        OSPPositionCallback progress)
{
    // A COLORREF keeps red in its low byte and the reference keeps blue there, so the outer
    // channels swap: pure red 0x0000FF becomes 0xFF0000.
    const DWORD reference = (DWORD(GetRValue(colour)) << 16) | (DWORD(GetGValue(colour)) << 8) | GetBValue(colour);
    return OIPCropToContent(image, tolerance, reference, cropped, progress);
}
