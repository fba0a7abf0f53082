/*
 * Changes tones pixel by pixel: brightness and contrast, gamma, levels and inversion. As a new
 * byte depends only on the old one, the curves are worked out once for all 256 values and rows are
 * then looked up in tables, in blocks. Pixels or palette entries matching a key colour can be left
 * alone. Functions returning an image leave the source untouched and give null when stopped; those
 * working on palettes or in place change what they are given.
 */
#include "imaging/point_tone.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "imaging/image.h"
#include "operations/row_kernels.h"
#include "imaging/row_loop.h"

using namespace oip_detail;

namespace {

BYTE Round(double value)
{
    // Clamping comes first, so the sum is at most 255.5 and the cast stays in range; adding 0.5
    // rounds to nearest.
    return static_cast<BYTE>(std::clamp(value, 0.0, 255.0) + 0.5);
}

// A straight line turning about 128, which contrast alone leaves where it is. The result is
// unbounded, so callers clamp it.
struct Transfer {
    double offset;
    double factor;
    double operator()(double v) const { return v + (v - 128.0) * factor + offset; }
};

// Both settings are percentages. Brightness 20 and contrast 50 give offset 51 and factor 0.5: 100
// becomes 100 - 14 + 51 = 137, and 200 becomes 287, later clamped to 255. Contrast -100 flattens
// everything to 128 plus the offset.
Transfer MakeTransfer(int brightness, int contrast)
{
    return {brightness / 100.0 * 255.0, contrast / 100.0};
}

// Cuts the fraction off instead of rounding: 64 with exponent 0.5 gives 127.75 and so 127. For
// positive exponents 0 and 255 stay as they are.
BYTE GammaOf(BYTE value, double exponent)
{
    return static_cast<BYTE>(std::min(255.0, std::pow(value / 255.0, exponent) * 255.0));
}

// An exact match on bytes stored blue, green, red; with the no-key value no pixel matches.
bool IsKey(const BYTE* pixel, COLORREF key)
{
    return key != kOIPNoKeyColor && pixel[0] == GetBValue(key) && pixel[1] == GetGValue(key) &&
           pixel[2] == GetRValue(key);
}

// The result's rows from the source's, rows in blocks: mapRow(from, to,
// width) makes one row.
template <class MapRow>
bool MapRowBlocks(const COIPImage& source, COIPImage& result, OSPPositionCallback progress, const MapRow& mapRow)
{
    const uint32_t width = source.GetWidth();
    const size_t samples = size_t(width) * (source.GetBitsPerPixel() / 8);
    return RunRowBlocks(0, source.GetHeight(), RowsPerBlock(samples), progress, [&](uint32_t from, uint32_t to) {
        for (uint32_t y = from; y < to; ++y)
            mapRow(source.GetBufferRow(y), result.GetBufferRow(y), width);
    });
}

// Every byte through one table.
bool LookUpRows(const COIPImage& source, COIPImage& result, OSPPositionCallback progress, const BYTE table[256])
{
    const uint32_t bytesPerPixel = source.GetBitsPerPixel() / 8;
    return MapRowBlocks(source, result, progress, [&](const BYTE* from, BYTE* to, uint32_t width) {
        LookUpRow(to, from, table, size_t(width) * bytesPerPixel);
    });
}

// Each pixel's bytes through map(from, to), for pixels a key leaves alone.
template <class Map>
bool MapRows(const COIPImage& source, COIPImage& result, OSPPositionCallback progress, const Map& map)
{
    const uint32_t bytesPerPixel = source.GetBitsPerPixel() / 8;
    return MapRowBlocks(source, result, progress, [&](const BYTE* from, BYTE* to, uint32_t width) {
        for (uint32_t x = 0; x < width; ++x)
            map(from + size_t(x) * bytesPerPixel, to + size_t(x) * bytesPerPixel);
    });
}

}  // namespace

// The same curve for a single value, clamped but not rounded, so fractions survive for the caller.
double OIPBrightnessContrastValue(double value, int brightness, int contrast)
{
    return std::clamp(MakeTransfer(brightness, contrast)(value), 0.0, 255.0);
}

COIPImage* OIPBrightnessContrast(const COIPImage* image, int brightness, int contrast, COLORREF keyColor,
                                 OSPPositionCallback progress)
{
    if (image == nullptr || !image->IsValid() || image->GetBitsPerPixel() == 1)
        return nullptr;
    std::unique_ptr<COIPImage> result(image->Clone(FALSE));
    if (!result)
        return nullptr;
    StartRows();
    const Transfer t = MakeTransfer(brightness, contrast);
    bool done;
    if (image->GetBitsPerPixel() == 8) {
        BYTE keyIndex = 0;
        image->FindNearestPaletteIndexColorref(keyColor, &keyIndex);
        const bool keyed = keyColor != kOIPNoKeyColor;
        BYTE table[256];
        // At 8 bits the key is the palette entry nearest to the key colour, and its index maps to
        // itself; at 24 bits only an exact match is kept.
        for (int v = 0; v < 256; ++v)
            table[v] = (keyed && v == keyIndex) ? BYTE(v) : Round(t(v));
        done = LookUpRows(*image, *result, progress, table);
    } else {
        BYTE table[256];
        for (int v = 0; v < 256; ++v)
            table[v] = Round(t(v));
        if (keyColor == kOIPNoKeyColor)
            done = LookUpRows(*image, *result, progress, table);
        else
            done = MapRows(*image, *result, progress, [&](const BYTE* from, BYTE* to) {
                const bool keep = IsKey(from, keyColor);
                // Kept pixels are written as well, so nothing depends on what the result held
                // before.
                for (int c = 0; c < 3; ++c)
                    to[c] = keep ? from[c] : table[from[c]];
            });
    }
    return done ? result.release() : nullptr;
}

// Rewrites the entries in place, so a second call works on values already changed and clamped.
void OIPBrightnessContrastColorTable(RGBQUAD* entries, DWORD count, int brightness, int contrast)
{
    if (entries == nullptr)
        return;
    const Transfer t = MakeTransfer(brightness, contrast);
    for (DWORD i = 0; i < count; ++i) {
        entries[i].rgbRed = Round(t(entries[i].rgbRed));
        entries[i].rgbGreen = Round(t(entries[i].rgbGreen));
        entries[i].rgbBlue = Round(t(entries[i].rgbBlue));
    }
}

void OIPApplyBrightnessContrastToPalette(COIPImage* image, int brightness, int contrast)
{
    if (image == nullptr || !image->IsValid() || image->GetBitsPerPixel() != 8 || image->GetPalette() == nullptr)
        return;
    OIPBrightnessContrastColorTable(image->GetPalette(), image->GetPaletteCount(), brightness,
                                    contrast);
    // The entries were changed directly through the pointer, so the image's colour table is
    // brought up to date afterwards.
    image->UpdateColorTable();
}

void OIPGammaColorTable(RGBQUAD* entries, DWORD count, double gammaRed, double gammaGreen, double gammaBlue)
{
    // One gamma that is not positive leaves the whole table as it was; the reciprocals below need
    // values above zero.
    if (entries == nullptr || gammaRed <= 0 || gammaGreen <= 0 || gammaBlue <= 0)
        return;
    for (DWORD i = 0; i < count; ++i) {
        entries[i].rgbRed = GammaOf(entries[i].rgbRed, 1 / gammaRed);
        entries[i].rgbGreen = GammaOf(entries[i].rgbGreen, 1 / gammaGreen);
        entries[i].rgbBlue = GammaOf(entries[i].rgbBlue, 1 / gammaBlue);
    }
}

void OIPApplyGammaToPalette(COIPImage* image, double gammaRed, double gammaGreen, double gammaBlue)
{
    if (image == nullptr || !image->IsValid() || image->GetBitsPerPixel() != 8 || image->GetPalette() == nullptr)
        return;
    OIPGammaColorTable(image->GetPalette(), image->GetPaletteCount(), gammaRed, gammaGreen,
                       gammaBlue);
    image->UpdateColorTable();
}

// Works on a copy, and returns it unchanged for one-bit images or when a gamma is not positive.
// Images with a colour palette get new palette entries and keep their pixels; grey and 24-bit
// images get new pixels.
COIPImage* OIPGamma(const COIPImage* image, double gammaRed, double gammaGreen, double gammaBlue, COLORREF keyColor,
                    OSPPositionCallback progress)
{
    if (image == nullptr || !image->IsValid())
        return nullptr;
    std::unique_ptr<COIPImage> result(image->Clone(TRUE));
    if (!result)
        return nullptr;
    if (gammaRed <= 0 || gammaGreen <= 0 || gammaBlue <= 0)
        return result.release();
    StartRows();
    if (image->GetBitsPerPixel() == 1)
        return result.release();
    const double eR = 1 / gammaRed;
    const double eG = 1 / gammaGreen;
    const double eB = 1 / gammaBlue;
    const bool keyed = keyColor != kOIPNoKeyColor;
    if (image->GetBitsPerPixel() < 24 && !image->HasGrayscalePalette()) {
        BYTE keyIndex = 0;
        image->FindNearestPaletteIndexColorref(keyColor, &keyIndex);
        auto* palette = result->GetPalette();
        const DWORD count = result->GetPaletteCount();
        for (DWORD i = 0; i < count; ++i) {
            // The entry nearest to the key colour keeps its colour, and with it every pixel using
            // that index.
            if (!(keyed && i == keyIndex)) {
                palette[i].rgbRed = GammaOf(palette[i].rgbRed, eR);
                palette[i].rgbGreen = GammaOf(palette[i].rgbGreen, eG);
                palette[i].rgbBlue = GammaOf(palette[i].rgbBlue, eB);
            }
            // Progress counts palette entries here, not rows; stopping discards the copy.
            if (!FinishRow(i, count, progress))
                return nullptr;
        }
        result->UpdateColorTable();
        return result.release();
    }
    bool done;
    if (image->GetBitsPerPixel() == 8) {
        // A grey sample has one channel, so the three exponents are averaged: gammas 1, 2 and 2
        // give (1 + 0.5 + 0.5) / 3, about 0.67.
        const double e = (eG + eR + eB) / 3;
        BYTE keyIndex = 0;
        image->FindNearestPaletteIndexColorref(keyColor, &keyIndex);
        BYTE table[256];
        for (int v = 0; v < 256; ++v)
            table[v] = (keyed && v == keyIndex) ? BYTE(v) : GammaOf(BYTE(v), e);
        done = LookUpRows(*image, *result, progress, table);
    } else {
        BYTE red[256];
        BYTE green[256];
        BYTE blue[256];
        for (int v = 0; v < 256; ++v) {
            red[v] = GammaOf(BYTE(v), eR);
            green[v] = GammaOf(BYTE(v), eG);
            blue[v] = GammaOf(BYTE(v), eB);
        }
        if (!keyed)
            done = MapRowBlocks(*image, *result, progress, [&](const BYTE* from, BYTE* to, uint32_t width) {
                // The tables are passed in the order of the pixel's bytes: blue, green, red.
                LookUpPixels(to, from, blue, green, red, width);
            });
        else
            done = MapRows(*image, *result, progress, [&](const BYTE* from, BYTE* to) {
                // Leaving early is enough, because the result began as a copy and already holds
                // this pixel.
                if (IsKey(from, keyColor))
                    return;
                to[0] = blue[from[0]];
                to[1] = green[from[1]];
                to[2] = red[from[2]];
            });
    }
    return done ? result.release() : nullptr;
}

// Two straight pieces: low to mid becomes 0 to 128, mid to high becomes 128 to 255. With 50, 100
// and 228, value 75 gives 25 * 128 / 50 = 64 and 150 gives 50 + 128 = 178; below 50 is 0, from 228
// on 255.
unsigned OIPLevelsValue(unsigned value, unsigned low, unsigned mid, unsigned high)
{
    if (value < mid) {
        // Low not above value, and value below mid, keep the unsigned differences from wrapping
        // and the divisor above zero.
        if (low <= mid && low <= value)
            return static_cast<unsigned>(double(value - low) * 128.0 / double(mid - low));
        return 0;
    }
    if (value == mid)
        return 128;
    // Must come before the test against high: when mid is not below high the upper piece has no
    // length, values above mid stay at 128, and high - mid is never computed.
    if (mid >= 255 || mid >= high)
        return 128;
    if (value >= high)
        return 255;
    return std::min(255u, static_cast<unsigned>(128.0 / double(high - mid) * double(value - mid) + 128));
}

COIPImage* OIPLevels(const COIPImage* image, int low, int mid, int high, OSPPositionCallback progress)
{
    if (image == nullptr || !image->IsValid() || image->GetBitsPerPixel() != 8 || !image->HasGrayscalePalette())
        return nullptr;
    std::unique_ptr<COIPImage> result(image->Clone(TRUE));
    if (!result)
        return nullptr;
    StartRows();
    BYTE table[256];
    for (unsigned v = 0; v < 256; ++v)
        table[v] = static_cast<BYTE>(OIPLevelsValue(v, unsigned(low), unsigned(mid), unsigned(high)));
    if (!LookUpRows(*image, *result, progress, table))
        return nullptr;
    return result.release();
}

namespace {

// Writes over the image itself, so a stop leaves the upper part of the buffer's rows inverted and
// the rest not. Running it again to the end would turn those first rows back.
BOOL InvertInPlace(COIPImage* image, uint32_t bytesPerPixel, OSPPositionCallback progress)
{
    StartRows();
    const uint32_t height = image->GetHeight();
    // Counts samples, not the row's full stride, so padding bytes are left alone.
    const uint32_t samples = image->GetWidth() * bytesPerPixel;
    for (uint32_t y = 0; y < height; ++y) {
        BYTE* row = image->GetBufferRow(y);
        RunColumns(0, samples, [&](uint32_t i) { row[i] = static_cast<BYTE>(255 - row[i]); });
        if (!FinishRow(y, height, progress))
            return FALSE;
    }
    return TRUE;
}

}  // namespace

BOOL OIPInvert24BitInPlace(COIPImage* image, OSPPositionCallback progress)
{
    // The depth must match the 3 bytes per pixel passed below, or the row length would be wrong.
    if (image == nullptr || !image->IsValid() || image->GetBitsPerPixel() != 24)
        return FALSE;
    return InvertInPlace(image, 3, progress);
}

BOOL OIPInvert8BitGrayInPlace(COIPImage* image, OSPPositionCallback progress)
{
    // Inverting the stored byte inverts the picture only when the palette is grey, so other 8-bit
    // images are refused.
    if (image == nullptr || !image->IsValid() || image->GetBitsPerPixel() != 8 || !image->HasGrayscalePalette())
        return FALSE;
    return InvertInPlace(image, 1, progress);
}
