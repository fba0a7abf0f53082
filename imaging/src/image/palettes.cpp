#include "imaging/palettes.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "imaging/dib_conversions.h"
#include "imaging/image.h"
#include "imaging/image16.h"
#include "imaging/lookup_table16.h"
#include "imaging/row_loop.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi_palette.h"

void OIPFillGrayRamp(RGBQUAD table[256])
{
    for (int i = 0; i < 256; ++i)
        table[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
}

RGBQUAD* OIPCreateGrayscalePalette()
{
    auto* palette = new (std::nothrow) RGBQUAD[256];
    if (palette != nullptr)
        OIPFillGrayRamp(palette);
    return palette;
}

CPalette* OIPCreatePaletteFromColorTable(const RGBQUAD* table, DWORD count)
{
    if (table == nullptr || OIPIsTrueColorDisplay())
        return nullptr;
    std::vector<BYTE> bytes(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * (count ? count : 1));
    auto* logical = reinterpret_cast<LOGPALETTE*>(bytes.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = static_cast<WORD>(count);
    PALETTEENTRY* entries = logical->palPalEntry;
    for (DWORD i = 0; i < count; ++i)
        entries[i] = {table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
    auto palette = std::make_unique<CPalette>();
    if (!palette->CreatePalette(logical))
        return nullptr;
    return palette.release();
}

void OIPNormalizeGrayPalette(COIPImage* image, OSPPositionCallback progress)
{
    if (image == nullptr || !image->IsValid() || !image->HasGrayscalePalette())
        return;
    const RGBQUAD* palette = image->GetPalette();
    const DWORD count = image->GetPaletteCount();
    bool identity = true;
    for (DWORD i = 0; i < count && identity; ++i)
        identity = palette[i].rgbRed == i;
    if (identity)
        return;
    BYTE map[256];
    for (DWORD v = 0; v < 256; ++v)
        map[v] = v < count ? palette[v].rgbRed : static_cast<BYTE>(v);
    const DWORD height = image->GetHeight();
    for (DWORD row = 0; row < height; ++row) {
        BYTE* line = image->GetBufferRow(row);
        for (DWORD x = 0; x < image->GetWidth(); ++x)
            line[x] = map[line[x]];
        if (progress != nullptr)
            progress(double(row) / double(height));
    }
    RGBQUAD* ramp = OIPCreateGrayscalePalette();
    if (ramp != nullptr)
        image->SetPalette(256, ramp);
}

namespace {

// Rows of width samples, pitch samples apart, through a COIPLookupTable16
// built with these arguments (positive) into a new 8-bit grey image; row i
// becomes buffer row i, or buffer row height - 1 - i when the rows are
// reversed (which is the vertical flip, made in the same pass).
COIPImage* Convert16BitRows(const uint16_t* samples, DWORD width, DWORD height, DWORD pitch, DWORD bitsStored,
                            LONG xResolution, LONG yResolution, int type, DWORD lowestBit, bool automaticBits,
                            int brightness, int contrast, double gamma, int percent, bool reverseRows,
                            OSPPositionCallback progress)
{
    std::unique_ptr<COIPImage> result(new (std::nothrow) COIPImage);
    RGBQUAD* ramp = OIPCreateGrayscalePalette();
    if (!result || ramp == nullptr) {
        delete[] ramp;
        return nullptr;
    }
    result->SetPalette(256, ramp);
    if (!result->Create(nullptr, width, height, xResolution, yResolution, 8))
        return nullptr;
    // About 384 KB: kept off the stack of whichever thread converts.
    std::unique_ptr<COIPLookupTable16> table(new (std::nothrow) COIPLookupTable16);
    if (!table)
        return nullptr;
    table->Build(samples, width, height, true, pitch - width, type, bitsStored, lowestBit, automaticBits, brightness,
                 contrast, gamma, 0, 0, percent);
    const COIPLookupTable16& map = *table;
    auto mapRows = [&](DWORD first, DWORD last) {
        for (DWORD row = first; row != last; ++row) {
            const uint16_t* from = samples + size_t(row) * pitch;
            BYTE* to = result->GetBufferRow(reverseRows ? height - 1 - row : row);
            for (DWORD x = 0; x < width; ++x)
                to[x] = map.MapSample(from[x], true);
        }
    };
    if (progress == nullptr) {
        // Blocks of at least a quarter of a megapixel: a smaller frame is
        // mapped faster by its own thread than by handing it round the pool,
        // which the page's extraction workers already keep busy.
        const DWORD grain = std::max<DWORD>(16, DWORD((size_t{1} << 18) / std::max<DWORD>(width, 1)));
        tbb::parallel_for(tbb::blocked_range<DWORD>(0, height, grain),
                          [&](const tbb::blocked_range<DWORD>& rows) { mapRows(rows.begin(), rows.end()); });
        return result.release();
    }
    // A row of table look-ups is too little work to split; blocks of rows
    // are mapped in parallel instead, and each row's progress is reported,
    // in order, once its block is done.
    constexpr DWORD kBlockRows = 64;
    for (DWORD first = 0; first < height; first += kBlockRows) {
        const DWORD last = std::min(height, first + kBlockRows);
        tbb::parallel_for(tbb::blocked_range<DWORD>(first, last, 4),
                          [&](const tbb::blocked_range<DWORD>& rows) { mapRows(rows.begin(), rows.end()); });
        for (DWORD row = first; row < last; ++row)
            progress(double(row) / double(height));
    }
    return result.release();
}

}  // namespace

COIPImage* OIPConvert16BitTo8BitGray(const COIPImage16Bit* image, int type, DWORD lowestBit, bool automaticBits,
                                     int brightness, int contrast, double gamma, int percent,
                                     OSPPositionCallback progress)
{
    if (image == nullptr || !image->IsValid())
        return nullptr;
    return Convert16BitRows(image->GetSamples(), image->GetWidth(), static_cast<DWORD>(image->GetHeight()),
                            image->GetWidth() + image->GetRowPadding(), image->GetBitsStored(),
                            image->GetXResolution(), image->GetYResolution(), type, lowestBit, automaticBits,
                            brightness, contrast, gamma, percent, false, progress);
}

COIPImage* OIPConvert16BitSamplesTo8BitGray(const uint16_t* samples, DWORD width, DWORD height, DWORD bitsStored,
                                            LONG xResolution, LONG yResolution, bool reverseRows)
{
    if (samples == nullptr || width == 0 || height == 0)
        return nullptr;
    return Convert16BitRows(samples, width, height, width, bitsStored, xResolution, yResolution, 0, 0, true, 0, 0, 0,
                            0, reverseRows, nullptr);
}
