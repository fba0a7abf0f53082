/*
 * Turns a picture by a free angle about its centre, and inverts pictures of 1, 8 and 24 bits. The
 * rotation works backwards: each result pixel is mapped to a source position and sampled there.
 * OIPRotateCustom settles the size and terms once in a Rotation, then tasks read it and write
 * separate blocks of rows. Grey and 24-bit pictures without a background go through RotateRow and
 * its kernels, the rest through RotatePixel, and both must choose the same source points.
 * OIPInvert picks an in-place inversion by format and runs it on a clone.
 */
#include "imaging/rotate_custom.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "imaging/crop.h"
#include "imaging/image.h"
#include "imaging/paste.h"
#include "imaging/point_tone.h"
#include "operations/new_result.h"
#include "operations/row_kernels.h"
#include "imaging/row_loop.h"

using namespace oip_detail;

namespace {

// The terms of one rotation, filled before the row tasks start and only read by them. W and H are
// the source's size, Wr and Hr the result's, held as doubles because their halves are needed: a
// width of 5 has its centre at 2.5. OIPRotateCustom initialises it by position, so a field that is
// added or moved must be matched there.
struct Rotation {
    const COIPImage* source;
    COIPImage* result;
    double cosE;
    double sinE;
    double W;
    double H;
    double Wr;
    double Hr;
    bool interpolate;
    bool hasBackground;
    COLORREF background;
    BYTE backgroundIndex;  // grey: nearest in the source palette; colour palette: in the result's
    // Written outside the source by a colour-palette picture without a background, where index 0
    // could be any colour.
    BYTE blackIndex;
};

// Packs the colour with blue in the low byte, the reverse of a COLORREF: pure red is passed as
// 0x00FF0000. The answer is 0 if the lookup writes nothing.
BYTE NearestIndex(const COIPImage& image, int red, int green, int blue)
{
    BYTE index = 0;
    image.FindNearestPaletteIndex(DWORD(blue) | (DWORD(green) << 8) | (DWORD(red) << 16), &index);
    return index;
}

// Source bytes of the pixel at buffer position (x, y), for 8- and 24-bit.
const BYTE* PixelAt(const COIPImage& image, int x, int y, int bytesPerPixel)
{
    return image.GetBufferRow(DWORD(y)) + size_t(x) * size_t(bytesPerPixel);
}

// RotateRow repeats this rule for the plain cases, so a change to the coordinates, weights or
// rounding here has to be made there and in the kernels too.
void RotatePixel(const Rotation& r, uint32_t column, uint32_t row)
{
    const COIPImage& source = *r.source;
    const int bits = int(source.GetBitsPerPixel());
    // The unsigned column and row become doubles before the subtraction, so a pixel left of the
    // centre gets a negative offset instead of wrapping round. For a 4 x 4 picture with e = 90,
    // column 1 and row 0 give dx = -1 and dy = -2, hence xs = -2 + 2 = 0 and ys = 1 + 2 = 3.
    const double dx = column - r.Wr / 2;
    const double dy = row - r.Hr / 2;
    const double xs = dx * r.cosE + dy * r.sinE + r.W / 2;
    const double ys = -dx * r.sinE + dy * r.cosE + r.H / 2;
    const int W = int(source.GetWidth());
    const int H = int(source.GetHeight());
    const auto inside = [&](int x, int y) { return x >= 0 && x < W && y >= 0 && y < H; };
    const bool grey = bits == 8 && source.HasGrayscalePalette();
    const int bytesPerPixel = bits / 8;
    // For 1-bit pictures `row` counts image rows; for the others buffer rows.
    BYTE* out = bits == 1 ? nullptr : r.result->GetBufferRow(row) + size_t(column) * size_t(bytesPerPixel);
    const auto writeOutside = [&](bool withBackground) {
        if (bits == 1)
            return;  // keeps what a new image holds
        if (grey)
            *out = withBackground ? r.backgroundIndex : 0;
        else if (bits == 8)
            *out = withBackground ? r.backgroundIndex : r.blackIndex;
        else if (withBackground) {
            out[0] = GetBValue(r.background);
            out[1] = GetGValue(r.background);
            out[2] = GetRValue(r.background);
        } else {
            out[0] = out[1] = out[2] = 0;
        }
    };
    if (!r.interpolate) {
        const int ix = int(std::trunc(xs + 0.5));
        const int iy = int(std::trunc(ys + 0.5));
        if (!inside(ix, iy)) {
            writeOutside(r.hasBackground);
            return;
        }
        // The pixel is copied in its stored form, so a palette index relies on the result carrying
        // the source's palette.
        if (bits == 1)
            r.result->SetBit(column, row, source.GetBit(DWORD(ix), DWORD(iy)));
        else
            std::copy_n(PixelAt(source, ix, iy, bytesPerPixel), bytesPerPixel, out);
        return;
    }
    const int i = int(std::trunc(xs));
    const int j = int(std::trunc(ys));
    const double fx = xs - std::floor(xs);
    const double fy = ys - std::floor(ys);
    // The upper-left point and its right, lower and diagonal neighbours, in the order of the
    // weights. xs = 7.25 and ys = 3.5 give (7, 3), (8, 3), (7, 4), (8, 4) with 0.375, 0.125,
    // 0.375, 0.125, which add up to 1.
    const int points[4][2] = {{i, j}, {i + 1, j}, {i, j + 1}, {i + 1, j + 1}};
    const double weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    double sums[3] = {0, 0, 0};
    int counted = 0;
    for (int k = 0; k < 4; ++k) {
        const int x = points[k][0];
        const int y = points[k][1];
        if (!inside(x, y))
            continue;
        if (bits == 1) {
            sums[0] += weights[k] * source.GetBit(DWORD(x), DWORD(y));
            ++counted;
            continue;
        }
        const BYTE* pixel = PixelAt(source, x, y, bytesPerPixel);
        double channels[3];
        if (grey) {
            // A neighbour in the background colour counts as missing. One missing neighbour is
            // enough to turn the whole result pixel into background further down, so the
            // background is not blended into the picture's edge colours.
            if (r.hasBackground && *pixel == r.backgroundIndex)
                continue;
            channels[0] = *pixel;
        } else {
            BYTE bgr[3];
            // Averaging palette indices would mean nothing, so the colours behind them are
            // averaged and the nearest index is looked up at the end.
            if (bits == 8) {
                RGBQUAD entry{};
                source.GetPaletteEntry(*pixel, &entry);
                bgr[0] = entry.rgbBlue;
                bgr[1] = entry.rgbGreen;
                bgr[2] = entry.rgbRed;
            } else {
                std::copy_n(pixel, 3, bgr);
            }
            if (r.hasBackground && bgr[0] == GetBValue(r.background) && bgr[1] == GetGValue(r.background) &&
                bgr[2] == GetRValue(r.background))
                continue;
            channels[0] = bgr[0];
            channels[1] = bgr[1];
            channels[2] = bgr[2];
        }
        for (int c = 0; c < (grey ? 1 : 3); ++c)
            sums[c] += weights[k] * channels[c];
        ++counted;
    }
    if (bits == 1) {
        // With a neighbour outside the source the pixel becomes 1. Otherwise the weighted share of
        // set bits decides and a tie goes to 0: two set bits of weight 0.25 each give 0.5, which
        // is not above 0.5.
        r.result->SetBit(column, row, (counted < 4 || sums[0] > 0.5) ? 1 : 0);
        return;
    }
    if (counted < 4 && r.hasBackground) {
        writeOutside(true);
        return;
    }
    if (counted == 0) {
        writeOutside(false);  // black
        return;
    }
    BYTE value[3];
    // Adding 0.5 rounds to the nearest level, and the minimum holds 255.5 at 255. The weights of
    // missing points are not made up for, so without a background the edges fade to black: two
    // points of 200 at weight 0.25 each give 100.
    for (int c = 0; c < 3; ++c)
        value[c] = static_cast<BYTE>(std::min(sums[c] + 0.5, 255.0));
    if (grey)
        *out = value[0];
    else if (bits == 8)
        *out = NearestIndex(*r.result, value[2], value[1], value[0]);
    else
        std::copy_n(value, 3, out);
}

// The per-pixel rule's bilinear sum in double precision, for a result pixel
// whose four points are not all inside the source.
template <int bytesPerPixel>
void BilinearAtEdge(const COIPImage& source, const RotationRow& terms, uint32_t column, BYTE* out)
{
    const int W = int(source.GetWidth());
    const int H = int(source.GetHeight());
    int32_t i = 0, j = 0;
    double fx = 0, fy = 0;
    // Asks for this one column again because the fractions RotateRow holds are already rounded to
    // fixed point.
    RotateCorners(terms, column, 1, &i, &j, &fx, &fy);
    const double weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    const int xs4[4] = {i, i + 1, i, i + 1};
    const int ys4[4] = {j, j, j + 1, j + 1};
    double sums[bytesPerPixel] = {};
    int counted = 0;
    for (int q = 0; q < 4; ++q) {
        if (xs4[q] < 0 || xs4[q] >= W || ys4[q] < 0 || ys4[q] >= H)
            continue;
        const BYTE* at = source.GetBufferRow(DWORD(ys4[q])) + size_t(xs4[q]) * bytesPerPixel;
        for (int c = 0; c < bytesPerPixel; ++c)
            sums[c] += weights[q] * at[c];
        ++counted;
    }
    for (int c = 0; c < bytesPerPixel; ++c)
        out[c] = counted == 0 ? 0 : static_cast<BYTE>(std::min(sums[c] + 0.5, 255.0));
}

// One result row of an 8-bit grey or 24-bit picture without a background:
// the per-pixel rule above with the row's terms taken once and no per-pixel
// dispatch on the format. The coordinates are the same expressions, so
// every pixel takes the same source points. Where all four bilinear points
// are inside, they are gathered a stretch at a time and weighted in fixed
// point (within one level of the double sum, vectorised); at the edges the
// double sum itself.
template <int bytesPerPixel>
void RotateRow(const Rotation& r, uint32_t row, uint32_t firstColumn, uint32_t lastColumn)
{
    const COIPImage& source = *r.source;
    const int W = int(source.GetWidth());
    const int H = int(source.GetHeight());
    const BYTE* pixels = source.GetPixels();
    const size_t stride = source.GetStride();
    BYTE* out = r.result->GetBufferRow(row) + size_t(firstColumn) * bytesPerPixel;
    const double dy = row - r.Hr / 2;
    // dy is the same along a row, so its two products are taken once. The values are matched to
    // RotationRow's fields by position.
    const RotationRow terms{r.cosE, r.sinE, dy * r.sinE, dy * r.cosE, r.W / 2, r.H / 2, r.Wr / 2, r.W, r.H};
    // The coordinates a stretch of columns at a time (vectorised), then the pixels.
    constexpr uint32_t kStretch = 256;
    // Scratch for one stretch, on the stack so that each task has its own. `edges` holds columns
    // counted from the start of the stretch, not of the row.
    int32_t xs[kStretch];
    int32_t ys[kStretch];
    uint32_t axs[kStretch];
    uint32_t ays[kStretch];
    uint32_t edges[kStretch];
    // OIPRotateCustom passes at most 256 columns, so the loop then runs once a call. A wider range
    // is cut up: 600 columns become 256, 256 and 88.
    for (uint32_t from = firstColumn; from < lastColumn; from += kStretch) {
        const uint32_t n = std::min(kStretch, lastColumn - from);
        if (!r.interpolate) {
            RotateNearest(terms, from, n, xs, ys);
            for (uint32_t k = 0; k < n; ++k, out += bytesPerPixel) {
                const int ix = xs[k];
                const int iy = ys[k];
                if (ix >= 0 && ix < W && iy >= 0 && iy < H) {
                    const BYTE* at = pixels + size_t(iy) * stride + size_t(ix) * bytesPerPixel;
                    for (int c = 0; c < bytesPerPixel; ++c)
                        out[c] = at[c];
                } else {
                    for (int c = 0; c < bytesPerPixel; ++c)
                        out[c] = 0;
                }
            }
            // `out` has already moved on by n pixels in the loop above, so the advance at the end
            // of the outer loop must be skipped.
            continue;
        }
        RotateFixedCorners(terms, from, n, xs, ys, axs, ays);
        uint32_t edgeCount = 0;
        if constexpr (bytesPerPixel == 1) {
            uint16_t upper[kStretch];
            uint16_t lower[kStretch];
            for (uint32_t k = 0; k < n; ++k) {
                const int i = xs[k];
                const int j = ys[k];
                // The right and lower neighbours are read as well, so the last column and row
                // count as edge: with W = 100, i = 99 would need column 100.
                if (i >= 0 && j >= 0 && i + 1 < W && j + 1 < H) {
                    const BYTE* p = pixels + size_t(j) * stride + size_t(i);
                    upper[k] = uint16_t(p[0] | (p[1] << 8));
                    lower[k] = uint16_t(p[stride] | (p[stride + 1] << 8));
                } else {
                    // Zeros let the kernel run over the whole stretch without a branch; what it
                    // writes for this pixel is replaced in the edge loop.
                    upper[k] = lower[k] = 0;
                    edges[edgeCount++] = k;
                }
            }
            BilinearGrey(out, upper, lower, axs, ays, n);
        } else {
            uint32_t upperLeft[kStretch];
            uint32_t upperRight[kStretch];
            uint32_t lowerLeft[kStretch];
            uint32_t lowerRight[kStretch];
            uint32_t packed[kStretch];
            // Both words of a row lie within its two pixels' six bytes.
            const auto word = [](const BYTE* at) {
                uint32_t value;
                std::memcpy(&value, at, 4);
                return value;
            };
            for (uint32_t k = 0; k < n; ++k) {
                const int i = xs[k];
                const int j = ys[k];
                if (i >= 0 && j >= 0 && i + 1 < W && j + 1 < H) {
                    const BYTE* p = pixels + size_t(j) * stride + size_t(i) * 3;
                    // The word at p starts with the left pixel's three bytes; the word at p + 2
                    // starts with the left pixel's red and ends with the right pixel's three.
                    // BilinearColour shifts for exactly this layout.
                    upperLeft[k] = word(p);
                    upperRight[k] = word(p + 2);
                    lowerLeft[k] = word(p + stride);
                    lowerRight[k] = word(p + stride + 2);
                } else {
                    upperLeft[k] = upperRight[k] = lowerLeft[k] = lowerRight[k] = 0;
                    edges[edgeCount++] = k;
                }
            }
            BilinearColour(packed, upperLeft, upperRight, lowerLeft, lowerRight, axs, ays, n);
            // Four bytes a pixel, each write's fourth overwritten by the next
            // pixel; the stretch's last pixel three.
            for (uint32_t k = 0; k + 1 < n; ++k)
                std::memcpy(out + 3 * size_t(k), &packed[k], 4);
            // A fourth byte here could fall on the next row, which another task may be writing, or
            // past the buffer.
            if (n != 0)
                std::memcpy(out + 3 * size_t(n - 1), &packed[n - 1], 3);
        }
        // Has to follow the kernel, which wrote to these pixels too.
        for (uint32_t e = 0; e < edgeCount; ++e) {
            const uint32_t k = edges[e];
            BYTE* at = out + size_t(k) * bytesPerPixel;
            // No point inside (most of an enlarged result's corners): black.
            if (xs[k] < -1 || xs[k] >= W || ys[k] < -1 || ys[k] >= H) {
                for (int c = 0; c < bytesPerPixel; ++c)
                    at[c] = 0;
                continue;
            }
            BilinearAtEdge<bytesPerPixel>(source, terms, from + k, at);
        }
        out += size_t(n) * bytesPerPixel;
    }
}

}  // namespace

// Returns a new picture that the caller owns, or null if the input is not valid, the result cannot
// be created or the row pass does not finish. Without `enlarge` the result keeps the source's size
// and whatever turns out of it is cut off. `trim` has no effect without a background.
COIPImage* OIPRotateCustom(const COIPImage* image, double angle, bool clockwise, bool enlarge, bool interpolate,
                           COLORREF background, bool trim, OSPPositionCallback progress)
{
    if (image == nullptr || !image->IsValid())
        return nullptr;
    StartRows();
    // Both directions become one angle from 0 to 360: clockwise 90 is 270, and clockwise 450 goes
    // from -90 to 270. Exactly 360 is left as it is.
    double e = clockwise ? 360 - angle : angle;
    while (e < 0)
        e += 360;
    while (e > 360)
        e -= 360;
    const double pi = 3.1415926535;
    const double cosE = std::cos(e * pi / 180);
    const double sinE = std::sin(e * pi / 180);
    const double W = image->GetWidth();
    const double H = image->GetHeight();
    DWORD width = image->GetWidth();
    DWORD height = image->GetHeight();
    if (enlarge) {
        // Turns the four corners and takes the box around them, rounded to whole pixels. 100 x 50
        // at 45 degrees spans 150 * 0.7071 = 106.07 both ways and gives 106 x 106; at 90 degrees
        // it gives 50 x 100.
        double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
        for (const double cx : {-W / 2, W / 2})
            for (const double cy : {-H / 2, H / 2}) {
                const double x = cx * cosE - cy * sinE;
                const double y = cx * sinE + cy * cosE;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        width = DWORD(std::trunc(maxX - minX + 0.5));
        height = DWORD(std::trunc(maxY - minY + 0.5));
    }
    const DWORD bits = image->GetBitsPerPixel();
    const bool grey = bits == 8 && image->HasGrayscalePalette();
    // RotateRow averages stored bytes directly and compares nothing with a background, so other
    // pictures have to take the per-pixel way.
    const bool plain = background == kOIPNoColor && (bits == 24 || grey);
    // The plain rows write every pixel of the result: it is not whitened first.
    std::unique_ptr<COIPImage> result(NewResultLike(*image, width, height, image->GetXResolution(),
                                                    image->GetYResolution(), !plain));
    if (!result)
        return nullptr;
    Rotation r{image, result.get(), cosE, sinE, W, H, double(width), double(height), interpolate,
               background != kOIPNoColor, background, 0, 0};
    // Must be done before the tasks start, as they read both indices. Without a background nothing
    // reads backgroundIndex.
    if (image->GetBitsPerPixel() == 8) {
        if (image->HasGrayscalePalette())
            image->FindNearestPaletteIndexColorref(background, &r.backgroundIndex);
        else
            result->FindNearestPaletteIndexColorref(background, &r.backgroundIndex);
        result->FindNearestPaletteIndexColorref(RGB(0, 0, 0), &r.blackIndex);
    }
    // Rows in blocks; a task writes whole rows, so 1-bit rows never share a
    // byte between tasks.
    const bool done = RunRowBlocks(0, height, RowsPerBlock(size_t(width) * (bits == 24 ? 3 : 1)), progress,
                                   [&](uint32_t from, uint32_t to) {
                                       if (!plain) {
                                           for (uint32_t row = from; row < to; ++row)
                                               for (uint32_t x = 0; x < width; ++x)
                                                   RotatePixel(r, x, row);
                                           return;
                                       }
                                       // Columns in tiles over the task's rows: the source points
                                       // of a tile stay in the cache from one row to the next.
                                       constexpr uint32_t kTile = 256;
                                       for (uint32_t left = 0; left < width; left += kTile) {
                                           const uint32_t right = std::min(width, left + kTile);
                                           for (uint32_t row = from; row < to; ++row) {
                                               if (bits == 24)
                                                   RotateRow<3>(r, row, left, right);
                                               else
                                                   RotateRow<1>(r, row, left, right);
                                           }
                                       }
                                   });
    if (!done)
        return nullptr;
    // The trimmed picture is returned and the unique_ptr frees the full one. If trimming yields
    // nothing, the untrimmed result is returned rather than null.
    if (background != kOIPNoColor && trim) {
        if (progress != nullptr)
            progress(0);
        if (COIPImage* trimmed = OIPTrimColor(result.get(), 0, background, nullptr, progress))
            return trimmed;
    }
    return result.release();
}

// Flips the pixel bits and leaves the palette alone. If FinishRow stops the work, the rows done so
// far stay inverted.
BOOL OIPInvert1BitInPlace(COIPImage* image, OSPPositionCallback progress)
{
    if (image == nullptr || !image->IsValid() || image->GetBitsPerPixel() != 1)
        return FALSE;
    StartRows();
    const DWORD height = image->GetHeight();
    for (DWORD row = 0; row < height; ++row) {
        BYTE* bytes = image->GetBufferRow(row);
        // Runs over the whole stride, so padding at the end of a row is flipped too.
        for (DWORD i = 0; i < image->GetStride(); ++i)
            bytes[i] = static_cast<BYTE>(~bytes[i]);
        if (!FinishRow(row, height, progress))
            return FALSE;
    }
    return TRUE;
}

// Inverts the colours and leaves the pixels' indices alone: an entry (10, 20, 30) becomes (245,
// 235, 225). The new palette is built aside and set at the end, so stopping half-way leaves the
// picture as it was.
BOOL OIPInvertPaletteInPlace(COIPImage* image, OSPPositionCallback progress)
{
    if (image == nullptr || !image->IsValid() || image->GetBitsPerPixel() != 8 || image->GetPaletteCount() == 0 ||
        image->GetPalette() == nullptr)
        return FALSE;
    StartRows();
    const DWORD count = image->GetPaletteCount();
    std::unique_ptr<RGBQUAD[]> inverted(new (std::nothrow) RGBQUAD[count]);
    if (!inverted)
        return FALSE;
    for (DWORD i = 0; i < count; ++i) {
        const RGBQUAD& entry = image->GetPalette()[i];
        inverted[i] = {BYTE(255 - entry.rgbBlue), BYTE(255 - entry.rgbGreen), BYTE(255 - entry.rgbRed),
                       entry.rgbReserved};
        if (!FinishRow(i, count, progress))
            return FALSE;
    }
    // release() ends the ownership held here, so from this call on the array is the picture's to
    // free.
    image->SetPalette(count, inverted.release());
    return TRUE;
}

COIPImage* OIPInvert(const COIPImage* image, OSPPositionCallback progress)
{
    if (image == nullptr || !image->IsValid())
        return nullptr;
    std::unique_ptr<COIPImage> result(image->Clone(TRUE));
    if (!result)
        return nullptr;
    StartRows();
    BOOL done;
    // Grey has to be tested before the palette case, since both are 8-bit. Another depth that
    // reaches the last branch is refused there with FALSE, and the clone is freed.
    if (image->GetBitsPerPixel() == 24)
        done = OIPInvert24BitInPlace(result.get(), progress);
    else if (image->GetBitsPerPixel() == 1)
        done = OIPInvert1BitInPlace(result.get(), progress);
    else if (image->HasGrayscalePalette())
        done = OIPInvert8BitGrayInPlace(result.get(), progress);
    else
        done = OIPInvertPaletteInPlace(result.get(), progress);
    return done ? result.release() : nullptr;
}
