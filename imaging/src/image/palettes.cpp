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

COIPImage* OIPConvert16BitTo8BitGray(const COIPImage16Bit* image, int type, DWORD lowestBit, bool automaticBits,
                                     int brightness, int contrast, double gamma, int percent,
                                     OSPPositionCallback progress)
{
    if (image == nullptr || !image->IsValid())
        return nullptr;
    std::unique_ptr<COIPImage> result(new (std::nothrow) COIPImage);
    RGBQUAD* ramp = OIPCreateGrayscalePalette();
    if (!result || ramp == nullptr) {
        delete[] ramp;
        return nullptr;
    }
    result->SetPalette(256, ramp);
    const DWORD width = image->GetWidth();
    const DWORD height = static_cast<DWORD>(image->GetHeight());
    if (!result->Create(nullptr, width, height, image->GetXResolution(), image->GetYResolution(), 8))
        return nullptr;
    // About 384 KB: kept off the stack of whichever thread converts.
    std::unique_ptr<COIPLookupTable16> table(new (std::nothrow) COIPLookupTable16);
    if (!table)
        return nullptr;
    table->Build(image->GetSamples(), width, height, true, image->GetRowPadding(), type, image->GetBitsStored(),
                 lowestBit, automaticBits, brightness, contrast, gamma, 0, 0, percent);
    const COIPLookupTable16& map = *table;
    // A row of table look-ups is too little work to split; blocks of rows
    // are mapped in parallel instead, and each row's progress is reported,
    // in order, once its block is done.
    constexpr DWORD kBlockRows = 64;
    for (DWORD first = 0; first < height; first += kBlockRows) {
        const DWORD last = std::min(height, first + kBlockRows);
        tbb::parallel_for(tbb::blocked_range<DWORD>(first, last, 4), [&](const tbb::blocked_range<DWORD>& rows) {
            for (DWORD row = rows.begin(); row != rows.end(); ++row) {
                const uint16_t* from = image->GetRow(static_cast<LONG>(row));
                BYTE* to = result->GetBufferRow(row);
                for (DWORD x = 0; x < width; ++x)
                    to[x] = map.MapSample(from[x], true);
            }
        });
        for (DWORD row = first; row < last && progress != nullptr; ++row)
            progress(double(row) / double(height));
    }
    return result.release();
}
