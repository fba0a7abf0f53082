/*
 * Turns packed DIBs, bitmaps and icons into image objects and converts images between colour
 * depths. DIB input goes through Lay, which checks the header and works out where the colour table
 * and pixels lie; Image16From and ImageFrom then copy the rows, with row 0 at the bottom. Icons
 * are drawn onto a canvas first, then handed over as a QImage. The depth conversions get their
 * result image from ConversionTarget and fill it either pixel by pixel or in blocks of rows shared
 * among workers. Images are returned as raw pointers that the caller owns, and null stands for
 * failure or cancellation.
 */
#include "imaging/dib_conversions.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "image/packed_dib.h"
#include "imaging/color_reduction.h"
#include "imaging/image.h"
#include "imaging/image16.h"
#include "imaging/palettes.h"
#include "imaging/qimage_bridge.h"
#include "imaging/standard_palette.h"
#include "imaging/row_loop.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi_palette.h"
#include "platform/ui/gdi_qt.h"
#include "platform/ui/icon.h"
#include "utility/colour_helpers.h"
#include "utility/last_error.h"
#include "utility/translator.h"

namespace oip_detail {

// Fills layout from the header alone and reads no colour or pixel, so the readers must call it
// before touching anything past the header. On false the last error holds the reason and layout
// may be only partly filled.
bool Lay(const BITMAPINFOHEADER& header, size_t length, DibLayout& layout)
{
    if (header.biPlanes != 1) {
        OSPSetLastErrorFormatted("Unsupported number of bit planes %lu", static_cast<unsigned long>(header.biPlanes));
        return false;
    }
    if (header.biCompression != BI_RGB && header.biCompression != BI_BITFIELDS) {
        OSPSetLastErrorFormatted("Unsupported compression");
        return false;
    }
    // Only these depths have a row formula below; a 4-bit DIB, for one, is refused here.
    const DWORD bits = header.biBitCount;
    if (bits != 1 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        OSPSetLastErrorFormatted("Unsupported number of color bits %lu", static_cast<unsigned long>(bits));
        return false;
    }
    // The sign is dropped in 64 bits because the most negative 32-bit value has no positive
    // counterpart in 32 bits. For the height the sign carries meaning, so it is kept in topDown
    // first.
    layout.width = static_cast<DWORD>(header.biWidth < 0 ? -int64_t(header.biWidth) : header.biWidth);
    layout.topDown = header.biHeight < 0;
    layout.height = static_cast<DWORD>(header.biHeight < 0 ? -int64_t(header.biHeight) : header.biHeight);
    // Longer headers (V4, V5) are skipped: the colour table follows biSize.
    layout.tableAt = header.biSize > sizeof(BITMAPINFOHEADER) ? header.biSize : sizeof(BITMAPINFOHEADER);
    // A biClrUsed of 0 stands for the full table, 2 entries at 1 bit and 256 at 8 bits, and a
    // larger count than the depth can index is cut to that. A table shorter than the full one is
    // kept short, so pixels may hold indices it has no entry for.
    if (bits <= 8) {
        const DWORD most = 1u << bits;
        layout.colours = header.biClrUsed != 0 ? std::min(header.biClrUsed, most) : most;
    } else if (bits == 16) {
        // A 16-bit DIB needs no colour table, so 0 here really means none. If entries are present
        // they are counted only so that the pixels behind them are found.
        layout.colours = std::min<DWORD>(header.biClrUsed, 65536);
    }
    // Table entries take 4 bytes. An 8-bit DIB with a 40-byte header and biClrUsed 0 has its
    // pixels at 40 + 4 * 256 = 1064.
    layout.pixelsAt = layout.tableAt + 4 * size_t(layout.colours);
    // With a 40-byte header the three masks stand between header and pixels, which puts the pixels
    // at 52. Longer headers hold the masks within themselves, so the pixels start where the header
    // ends.
    if (bits == 32 && header.biCompression == BI_BITFIELDS)
        layout.pixelsAt = header.biSize <= sizeof(BITMAPINFOHEADER) ? sizeof(BITMAPINFOHEADER) + 12 : layout.tableAt;
    // DIB rows are padded to whole 4-byte units. A width of 33 at 1 bit gives 64 / 32 * 4 = 8
    // bytes, and a width of 5 at 24 bits gives 18 / 4 * 4 = 16 bytes for 15 bytes of colour.
    uint64_t rowBytes = 0;
    switch (bits) {
    case 1: rowBytes = (uint64_t(layout.width) + 31) / 32 * 4; break;
    case 8: rowBytes = (uint64_t(layout.width) + 3) / 4 * 4; break;
    case 16: rowBytes = (uint64_t(layout.width) + 1) / 2 * 4; break;
    case 24: rowBytes = (uint64_t(layout.width) * 3 + 3) / 4 * 4; break;
    default: rowBytes = uint64_t(layout.width) * 4; break;
    }
    layout.rowBytes = static_cast<size_t>(rowBytes);
    uint64_t end = uint64_t(layout.pixelsAt) + rowBytes * layout.height;
    // The three colour masks follow the 40-byte header whatever its stated length.
    if (bits == 32 && header.biCompression == BI_BITFIELDS)
        end = std::max<uint64_t>(end, sizeof(BITMAPINFOHEADER) + 12);
    // Both limits are tested before a reader allocates or copies anything. Callers that don't know
    // the length pass the largest size_t, which leaves kOIPMaxImageBytes as the effective bound.
    if (end > length || rowBytes * layout.height > kOIPMaxImageBytes) {
        OSPSetLastErrorFormatted("Invalid image dimensions (%lux%lu)", static_cast<unsigned long>(layout.width),
                                 static_cast<unsigned long>(layout.height));
        return false;
    }
    return true;
}

namespace {

// Gives the shift that brings a channel down to bit 0: 0x00FF0000 gives 16. An empty mask gives
// 32, which Channel takes as a missing channel.
int LowestBit(DWORD mask)
{
    for (int bit = 0; bit < 32; ++bit)
        if (mask & (1u << bit))
            return bit;
    return 32;
}

BYTE Channel(DWORD value, DWORD mask, int shift)
{
    // Shifting a 32-bit value by 32 is undefined in C++, so an empty mask is answered with 0
    // before the shift. Otherwise value 0x00123456 with mask 0x00FF0000 and shift 16 gives 0x12.
    return shift >= 32 ? 0 : static_cast<BYTE>((value & mask) >> shift);
}

}  // namespace

// Accepts only 16-bit DIBs and keeps their full sample depth. The length must count from the start
// of the header, since Lay compares it with offsets from there.
COIPImage16Bit* Image16From(const BITMAPINFOHEADER* header, size_t length)
{
    if (header == nullptr)
        return nullptr;
    DibLayout layout;
    if (!Lay(*header, length, layout))
        return nullptr;
    if (header->biBitCount != 16) {
        OSPSetLastErrorFormatted("Unsupported number of color bits %lu",
                                 static_cast<unsigned long>(header->biBitCount));
        return nullptr;
    }
    auto image = std::make_unique<COIPImage16Bit>();
    // The pitch counts pixels, not bytes, and is rounded up to an even number. A width of 5 gives
    // 6 pixels, or 12 bytes, the same as layout.rowBytes, so whole padded rows can be copied in
    // one go.
    const DWORD pitch = (layout.width + 1) / 2 * 2;
    if (!image->Create(layout.width, static_cast<LONG>(layout.height), pitch, 16, 1, 1)) {
        OSPSetLastErrorFormatted("Out of memory");
        return nullptr;
    }
    image->SetResolutionPPM(header->biXPelsPerMeter, header->biYPelsPerMeter);
    const auto* bytes = reinterpret_cast<const BYTE*>(header) + layout.pixelsAt;
    for (DWORD row = 0; row < layout.height; ++row) {
        // Row 0 is the bottom row, as in a bottom-up DIB; a top-down one is turned round.
        const DWORD to = layout.topDown ? layout.height - 1 - row : row;
        std::memcpy(image->GetRow(static_cast<LONG>(to)), bytes + layout.rowBytes * row, size_t(pitch) * 2);
    }
    return image.release();
}

// Gives an image of 1, 8 or 24 bits. 16-bit sources are reduced to 8-bit grey and 32-bit ones lose
// their fourth byte; the other depths keep their format.
COIPImage* ImageFrom(const BITMAPINFOHEADER* header, size_t length)
{
    if (header == nullptr)
        return nullptr;
    if (header->biBitCount == 16) {
        // The 16-bit image is only a stepping stone: the unique_ptr frees it once the grey image
        // has been made from it.
        std::unique_ptr<COIPImage16Bit> wide(Image16From(header, length));
        if (!wide)
            return nullptr;
        return OIPConvert16BitTo8BitGray(wide.get(), 0, 0, true, 0, 0, 0, 0, nullptr);
    }
    DibLayout layout;
    if (!Lay(*header, length, layout))
        return nullptr;
    const DWORD bits = header->biBitCount == 32 ? 24 : header->biBitCount;
    auto image = std::make_unique<COIPImage>();
    if (!image->Create(nullptr, layout.width, layout.height, 0, 0, bits)) {
        OSPSetLastErrorFormatted("Out of memory");
        return nullptr;
    }
    image->SetResolutionPPM(header->biXPelsPerMeter, header->biYPelsPerMeter);
    const auto* start = reinterpret_cast<const BYTE*>(header);
    if (bits <= 8) {
        // The table is copied into an array of its own because the image takes it over in
        // SetPalette, while the DIB stays with the caller.
        auto* palette = new (std::nothrow) RGBQUAD[layout.colours];
        if (palette == nullptr) {
            OSPSetLastErrorFormatted("Out of memory");
            return nullptr;
        }
        std::memcpy(palette, start + layout.tableAt, 4 * size_t(layout.colours));
        image->SetPalette(layout.colours, palette);
    }
    const BYTE* pixels = start + layout.pixelsAt;
    if (header->biBitCount == 32) {
        // The masks run red, green, blue. These defaults describe plain BI_RGB pixels, with blue
        // in the lowest byte; BI_BITFIELDS replaces them with the three at offset 40, a place that
        // holds for short and long headers alike.
        DWORD masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
        if (header->biCompression == BI_BITFIELDS)
            std::memcpy(masks, start + sizeof(BITMAPINFOHEADER), sizeof masks);
        const int shifts[3] = {LowestBit(masks[0]), LowestBit(masks[1]), LowestBit(masks[2])};
        for (DWORD row = 0; row < layout.height; ++row) {
            const BYTE* from = pixels + layout.rowBytes * row;
            BYTE* to = image->GetBufferRow(layout.topDown ? layout.height - 1 - row : row);
            for (DWORD x = 0; x < layout.width; ++x) {
                DWORD value;
                // The pixel is copied out rather than read through a DWORD pointer, as nothing
                // here ensures that the source bytes are aligned for one.
                std::memcpy(&value, from + 4 * size_t(x), 4);
                // The output order is blue, green, red, hence the masks are used from last to
                // first.
                to[3 * x] = Channel(value, masks[2], shifts[2]);
                to[3 * x + 1] = Channel(value, masks[1], shifts[1]);
                to[3 * x + 2] = Channel(value, masks[0], shifts[0]);
            }
        }
        return image.release();
    }
    // Both are bottom-up with 4-byte rows; a top-down DIB's first row is the top row.
    const size_t copy = std::min<size_t>(layout.rowBytes, image->GetStride());
    for (DWORD row = 0; row < layout.height; ++row)
        std::memcpy(image->GetBufferRow(layout.topDown ? layout.height - 1 - row : row), pixels + layout.rowBytes * row,
                    copy);
    return image.release();
}

}  // namespace oip_detail

using namespace oip_detail;


// The length of the block is unknown here, so the header is taken at its word: the caller must
// pass a complete DIB whose table and pixels really follow it.
COIPImage* OIPImageFromDIB(const BITMAPINFOHEADER* header)
{
    return ImageFrom(header, std::numeric_limits<size_t>::max());
}

COIPImage* OIPImageFromDIBBytes(const BITMAPINFOHEADER* header, size_t length)
{
    // The length has to cover the fixed header before any of its fields may be read; ImageFrom
    // checks the rest against the sizes the header states.
    if (header == nullptr || length < sizeof(BITMAPINFOHEADER))
        return nullptr;
    return ImageFrom(header, length);
}

COIPImage16Bit* OIPImage16BitFromDIB(const BITMAPINFOHEADER* header)
{
    // As with OIPImageFromDIB, no length is known, so the caller answers for the pixels being
    // there.
    return Image16From(header, std::numeric_limits<size_t>::max());
}

COIPImage16Bit* OIPImage16BitFromDIBBytes(const BITMAPINFOHEADER* header, size_t length)
{
    if (header == nullptr || length < sizeof(BITMAPINFOHEADER))
        return nullptr;
    return Image16From(header, length);
}

COIPImage* OIPImageFromGlobalDIB(HGLOBAL block)
{
    // The block's own size serves as the length limit. A failed conversion is reported to the user
    // under one general, translated message.
    return WithLockedBlock(block, [](const BITMAPINFOHEADER* header, size_t size) -> COIPImage* {
        COIPImage* image = ImageFrom(header, size);
        if (image == nullptr)
            OSPLastError = OSPTranslate("Invalid image was specified");
        return image;
    });
}

// Returns a bottom-up array of palette indices that the caller must free with delete[]. rowPadding
// is required, because without it the caller could not step from row to row; width and height may
// be null. On failure the outputs are left untouched.
BYTE* OIPGetDIBits8(HDC dc, HBITMAP bitmap, int* width, int* height, int* rowPadding)
{
    (void)dc;
    if (rowPadding == nullptr || bitmap == nullptr)
        return nullptr;
    CBitmap* wrapper = CBitmap::FromHandle(bitmap);
    const QImage* pixels = wrapper ? qm::ui::BitmapImage(*wrapper) : nullptr;
    if (pixels == nullptr || pixels->isNull())
        return nullptr;
    const int w = pixels->width();
    const int h = pixels->height();
    // The outer remainder turns a padding of 4 into 0: a width of 5 gives 3, a width of 8 gives 4
    // % 4 = 0.
    const int padding = (4 - w % 4) % 4;
    // The trailing parentheses zero the array, so the padding bytes, which the loop below does not
    // write, have a defined value.
    auto* bytes = new (std::nothrow) BYTE[size_t(w + padding) * size_t(h)]();
    if (bytes == nullptr)
        return nullptr;
    // A device without a palette answers 8-bit requests in the standard colours.
    RGBQUAD table[256];
    OIPFillStandardPalette(table);
    for (int y = 0; y < h; ++y) {
        // QImage counts rows from the top, the result from the bottom, so y = 0 lands in the last
        // row.
        BYTE* row = bytes + size_t(w + padding) * size_t(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const QRgb colour = pixels->pixel(x, y);
            int best = 0;
            int bestDistance = std::numeric_limits<int>::max();
            // Looks for the smallest squared distance in red, green and blue. An exact match ends
            // the search, and among equally near entries the lowest index wins. The largest
            // distance, 3 * 255 * 255 = 195075, fits an int easily.
            for (int i = 0; i < 256 && bestDistance != 0; ++i) {
                const int dr = table[i].rgbRed - qRed(colour);
                const int dg = table[i].rgbGreen - qGreen(colour);
                const int db = table[i].rgbBlue - qBlue(colour);
                const int distance = dr * dr + dg * dg + db * db;
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = i;
                }
            }
            row[x] = static_cast<BYTE>(best);
        }
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
    *rowPadding = padding;
    return bytes;
}

namespace {

// The size of the icon's colour bitmap (of its mask, for a monochrome
// icon); false when the icon has none.
bool IconBitmapSize(HICON icon, BITMAP& size)
{
    // GetIconInfo hands out bitmaps that the caller must delete. The size is therefore read first,
    // and both are deleted whether or not that worked.
    ICONINFO info{};
    if (!GetIconInfo(icon, &info))
        return false;
    CBitmap* sized = CBitmap::FromHandle(info.hbmColor ? info.hbmColor : info.hbmMask);
    const bool known = sized != nullptr && sized->GetBitmap(&size) != 0;
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return known;
}

}  // namespace

// Draws the icon at its own size over the background colour, which shows through its transparent
// parts, and only then stretches the result to the size asked for. The proportions are not kept.
COIPImage* OIPImageFromIconSized(HICON icon, int width, int height, COLORREF background)
{
    if (icon == nullptr || width <= 0 || height <= 0)
        return nullptr;
    BITMAP size{};
    if (!IconBitmapSize(icon, size))
        return nullptr;
    QImage canvas(size.bmWidth, size.bmHeight, QImage::Format_RGB32);
    canvas.fill(QColor(GetRValue(background), GetGValue(background), GetBValue(background)));
    CDC dc;
    dc.AttachImage(&canvas);
    const BOOL drawn = DrawIcon(&dc, 0, 0, icon);
    // The DC draws straight into canvas, so it is detached before canvas is replaced by a scaled
    // copy or goes out of scope.
    dc.DetachImage();
    if (!drawn)
        return nullptr;
    if (canvas.width() != width || canvas.height() != height)
        canvas = canvas.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return OIPImageFromQImage(canvas);
}

COIPImage* OIPImageFromIcon(HICON icon, COLORREF background)
{
    if (icon == nullptr)
        return nullptr;
    BITMAP size{};
    if (!IconBitmapSize(icon, size))
        return nullptr;
    // Asking for the icon's own size means the canvas already fits and no scaling takes place.
    return OIPImageFromIconSized(icon, size.bmWidth, size.bmHeight, background);
}

bool OIPIsTrueColorDisplay()
{
    // The UI layer draws every window into 32-bit images, whatever screen
    // shows them: no display here needs a logical palette.
    return true;
}

// An image with a colour table gets a palette made from it; treeDepth and progress matter only for
// the reduction of images without one. Null can mean that no palette is needed as well as that
// none could be made, so callers should not take it for an error.
CPalette* OIPCreateDisplayPalette(const COIPImage* image, int treeDepth, OSPPositionCallback progress)
{
    if (image == nullptr)
        return nullptr;
    if (image->GetPalette() != nullptr)
        return OIPCreatePaletteFromColorTable(image->GetPalette(), image->GetPaletteCount());
    if (OIPIsTrueColorDisplay())
        return nullptr;
    COIPColorReduction reduction(treeDepth);
    RGBQUAD palette[256] = {};
    unsigned count = 0;
    if (!reduction.BuildPalette(image, palette, &count, progress))
        return nullptr;
    return OIPCreatePaletteFromColorTable(palette, count);
}

namespace {

// The conversions share one shape: a new image of the given depth, every
// pixel through `convert` in image order, Esc and progress after each row.
enum class TargetPixels { Whitened, Unfilled };

// The result of a conversion of image: its name, size and resolution at the
// given depth, with the colour table given (taken over, also when no image
// comes of it); null for an invalid image or when it cannot be made. Esc is
// armed anew for the conversion.
std::unique_ptr<COIPImage> ConversionTarget(const COIPImage* image, DWORD bits, RGBQUAD* palette, DWORD paletteCount,
                                            TargetPixels pixels)
{
    // Ownership is taken before the first check, so every early return frees the table. Callers
    // can thus pass a freshly made palette without testing the image first.
    std::unique_ptr<RGBQUAD[]> ownedPalette(palette);
    if (image == nullptr || !image->IsValid())
        return nullptr;
    OIPGetEscapeMonitor().Reset();
    auto result = std::make_unique<COIPImage>();
    if (ownedPalette)
        result->SetPalette(paletteCount, ownedPalette.release());
    const bool made =
        pixels == TargetPixels::Whitened
            ? result->Create(image->GetName(), image->GetWidth(), image->GetHeight(), image->GetXResolution(),
                             image->GetYResolution(), bits)
            : result->CreateUnfilled(image->GetName(), image->GetWidth(), image->GetHeight(),
                                     image->GetXResolution(), image->GetYResolution(), bits);
    if (!made)
        return nullptr;
    return result;
}

// The general route, one call of convert for each pixel. A false from convert, or from FinishRow,
// drops the unfinished image and gives null, so callers don't see a partial result.
template <class Convert>
COIPImage* ConvertEachPixel(const COIPImage* image, DWORD bits, RGBQUAD* palette, DWORD paletteCount,
                            OSPPositionCallback progress, const Convert& convert)
{
    std::unique_ptr<COIPImage> result = ConversionTarget(image, bits, palette, paletteCount, TargetPixels::Whitened);
    if (!result)
        return nullptr;
    const DWORD height = image->GetHeight();
    for (DWORD y = 0; y < height; ++y) {
        for (DWORD x = 0; x < image->GetWidth(); ++x)
            if (!convert(*result, x, y))
                return nullptr;
        if (!oip_detail::FinishRow(y, height, progress))
            return nullptr;
    }
    return result.release();
}

int Luminance(const RGBQUAD& colour)
{
    return OSPGrayFromChannels(colour.rgbRed, colour.rgbGreen, colour.rgbBlue);
}

// The colours of an 8- or 1-bit image's indices, once for a conversion:
// `known[i]` is false where the image's colour table has no entry i.
struct IndexColours {
    // Looks up all 256 indices whatever the depth, so that a row converter can use any byte as an
    // index and consult known instead of checking a range.
    explicit IndexColours(const COIPImage& image)
    {
        for (DWORD i = 0; i < 256; ++i)
            known[i] = image.GetPaletteEntry(i, &colours[i]) != FALSE;
    }
    RGBQUAD colours[256] = {};
    bool known[256] = {};
};

// As ConvertEachPixel for 1-, 8- and 24-bit sources, a buffer row at a time:
// convert(out row, source row) answers false for a pixel it cannot convert
// (the conversion then gives nothing). Rows in blocks over the workers, Esc
// and progress after each block.
template <class Convert>
COIPImage* ConvertEachRow(const COIPImage* image, DWORD bits, RGBQUAD* palette, DWORD paletteCount,
                          OSPPositionCallback progress, const Convert& convert)
{
    // Every pixel of the result is written below: its memory is not whitened first.
    std::unique_ptr<COIPImage> result = ConversionTarget(image, bits, palette, paletteCount, TargetPixels::Unfilled);
    if (!result)
        return nullptr;
    // Shared by all workers. Relaxed reads are enough, since the flag only makes the other blocks
    // stop sooner and guards no other data. As convert runs on several rows at once, it may write
    // only to its own output row and must treat what it captures as read-only.
    std::atomic<bool> failed{false};
    // A cancelled run and a failed pixel both end in null; the unique_ptr then frees the partly
    // written image.
    const bool done = oip_detail::RunRowBlocks(
        0, image->GetHeight(), oip_detail::RowsPerBlock(size_t(image->GetWidth()) * 4), progress,
        [&](uint32_t from, uint32_t to) {
            for (uint32_t y = from; y < to && !failed.load(std::memory_order_relaxed); ++y)
                if (!convert(result->GetBufferRow(y), image->GetBufferRow(y)))
                    failed = true;
        });
    return done && !failed ? result.release() : nullptr;
}

// Pixel x's bit of a 1-bit row, leftmost in the high bit.
inline int BitOf(const BYTE* row, DWORD x)
{
    // For x = 10 this takes byte 1 and shifts it by 7 - 2 = 5.
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

}  // namespace

// Images of 1, 8 and 24 bits go row by row. Everything else falls to the per-pixel route at the
// end, including a null or invalid image, which ConversionTarget turns down there.
COIPImage* OIPConvertTo24Bit(const COIPImage* image, OSPPositionCallback progress)
{
    if (image != nullptr && image->IsValid() &&
        (image->GetBitsPerPixel() == 1 || image->GetBitsPerPixel() == 8 || image->GetBitsPerPixel() == 24)) {
        const DWORD bits = image->GetBitsPerPixel();
        const DWORD width = image->GetWidth();
        const IndexColours table(*image);
        const bool allKnown = std::all_of(std::begin(table.known), std::end(table.known), [](bool k) { return k; });
        return ConvertEachRow(image, 24, nullptr, 0, progress, [bits, width, &table, allKnown](BYTE* out, const BYTE* in) {
            if (bits == 24) {
                std::memcpy(out, in, size_t(width) * 3);
                return true;
            }
            if (bits == 8 && allKnown) {
                // A full colour table: no index can be missing. An entry's
                // bytes are blue, green, red and a spare one, so each pixel
                // but the last is stored as one word whose spare byte the
                // next pixel overwrites.
                // The table and the width are held here: the stores could
                // otherwise be taken to change them, and reread each pixel.
                const RGBQUAD* const colours = table.colours;
                const DWORD pixels = width;
                DWORD x = 0;
                // The test is written x + 1 < pixels because pixels - 1 would wrap round at a
                // width of 0. With 4 pixels the words start at bytes 0, 3 and 6 and reach byte 9;
                // the last pixel then fills bytes 9 to 11 singly, so nothing is written past the
                // row's colours.
                for (; x + 1 < pixels; ++x, out += 3)
                    std::memcpy(out, &colours[in[x]], 4);
                if (x < pixels) {
                    const RGBQUAD& colour = colours[in[x]];
                    out[0] = colour.rgbBlue;
                    out[1] = colour.rgbGreen;
                    out[2] = colour.rgbRed;
                }
                return true;
            }
            // Used for 1-bit images and for short colour tables. A pixel whose index has no entry
            // makes the whole conversion fail, unlike in OIPConvertTo8BitGray, where it turns
            // white.
            for (DWORD x = 0; x < width; ++x, out += 3) {
                const DWORD index = bits == 8 ? in[x] : DWORD(BitOf(in, x));
                if (!table.known[index])
                    return false;
                const RGBQUAD& colour = table.colours[index];
                out[0] = colour.rgbBlue;
                out[1] = colour.rgbGreen;
                out[2] = colour.rgbRed;
            }
            return true;
        });
    }
    return ConvertEachPixel(image, 24, nullptr, 0, progress, [image](COIPImage& out, DWORD x, DWORD y) {
        RGBQUAD colour{};
        if (!image->GetPixelColorUnchecked(x, y, &colour))
            return false;
        out.SetPixelRGB(x, y, colour.rgbRed, colour.rgbGreen, colour.rgbBlue);
        return true;
    });
}

COIPImage* OIPConvertTo8BitGray(const COIPImage* image, OSPPositionCallback progress)
{
    if (image != nullptr && image->IsValid() &&
        (image->GetBitsPerPixel() == 1 || image->GetBitsPerPixel() == 8 || image->GetBitsPerPixel() == 24)) {
        const DWORD bits = image->GetBitsPerPixel();
        const DWORD width = image->GetWidth();
        // Indices missing from the colour table read as white.
        std::array<BYTE, 256> grey{};
        const IndexColours table(*image);
        // The grey of each index is worked out once, so indexed pixels cost a single lookup. This
        // also settles missing entries in advance, which is why the row converter below has no
        // failing case.
        for (int i = 0; i < 256; ++i)
            grey[size_t(i)] = table.known[i] ? static_cast<BYTE>(Luminance(table.colours[i])) : 255;
        return ConvertEachRow(image, 8, OIPCreateGrayscalePalette(), 256, progress,
                              [bits, width, &grey](BYTE* out, const BYTE* in) {
                                  // 24-bit pixels are stored blue, green, red, hence red is taken
                                  // from in[2].
                                  if (bits == 24) {
                                      for (DWORD x = 0; x < width; ++x, in += 3)
                                          out[x] = static_cast<BYTE>(OSPGrayFromChannels(in[2], in[1], in[0]));
                                  } else if (bits == 8) {
                                      for (DWORD x = 0; x < width; ++x)
                                          out[x] = grey[in[x]];
                                  } else {
                                      for (DWORD x = 0; x < width; ++x)
                                          out[x] = grey[size_t(BitOf(in, x))];
                                  }
                                  return true;
                              });
    }
    return ConvertEachPixel(image, 8, OIPCreateGrayscalePalette(), 256, progress,
                            [image](COIPImage& out, DWORD x, DWORD y) {
                                // Starts as white, so a pixel whose colour can't be read and is
                                // left unset comes out white, matching the row route. The lookup's
                                // answer is ignored for that reason.
                                RGBQUAD colour{255, 255, 255, 0};
                                image->GetPixelColorUnchecked(x, y, &colour);
                                out.SetPixelIndex(x, y, static_cast<BYTE>(Luminance(colour)));
                                return true;
                            });
}

COIPImage* OIPConvertTo1Bit(const COIPImage* image, DWORD threshold, OSPPositionCallback progress)
{
    // Capping at 255 keeps pure white reachable and keeps a huge DWORD from becoming a negative
    // int, which would turn the whole image white.
    const int limit = static_cast<int>(std::min<DWORD>(threshold, 255));
    return ConvertEachPixel(image, 1, new RGBQUAD[2]{{0, 0, 0, 0}, {255, 255, 255, 0}}, 2, progress,
                            [image, limit](COIPImage& out, DWORD x, DWORD y) {
                                RGBQUAD colour{};
                                if (!image->GetPixelColorUnchecked(x, y, &colour))
                                    return false;
                                // The limit itself counts as white: with a threshold of 128,
                                // luminance 127 gives index 0, black, and 128 gives index 1,
                                // white. A threshold of 0 makes all pixels white.
                                out.SetBit(x, y, Luminance(colour) >= limit ? 1 : 0);
                                return true;
                            });
}

// Makes an 8-bit image with 256 colours, for 24-bit and 1-bit sources only; others give null. If
// the palette chosen holds nothing but greys, the result is an ordinary greyscale image instead.
COIPImage* OIPConvertToPalette(const COIPImage* image, OSPPositionCallback progress)
{
    COIPColorReduction reduction(5);
    if (image == nullptr || !image->IsValid() || (image->GetBitsPerPixel() != 24 && image->GetBitsPerPixel() != 1))
        return nullptr;
    OIPGetEscapeMonitor().Reset();
    std::unique_ptr<RGBQUAD[]> palette(new (std::nothrow) RGBQUAD[256]());
    if (!palette)
        return nullptr;
    unsigned count = 0;
    // A 24-bit image gets a palette built from its own colours, a 1-bit one the standard palette.
    if (image->GetBitsPerPixel() == 24) {
        if (!reduction.BuildPalette(image, palette.get(), &count, progress))
            return nullptr;
    } else {
        OIPFillStandardPalette(palette.get());
        count = 256;
    }
    // Building the palette may already have moved the progress on, so it is set back for the pixel
    // pass.
    if (progress != nullptr)
        progress(0);
    const bool allGrey = std::all_of(palette.get(), palette.get() + count, [](const RGBQUAD& entry) {
        return entry.rgbRed == entry.rgbGreen && entry.rgbGreen == entry.rgbBlue;
    });
    // An empty palette must leave here, since the fill below copies entry 0. The palette built so
    // far is freed on return, as the grey conversion brings its own.
    if (count == 0 || allGrey)
        return OIPConvertTo8BitGray(image, progress);
    // Unused entries repeat the first colour rather than staying black, a colour the palette may
    // not contain. With a count of 200, entries 200 to 255 equal entry 0.
    for (unsigned i = count; i < 256; ++i)
        palette[i] = palette[0];
    auto result = std::make_unique<COIPImage>();
    if (!result->Create(image->GetName(), image->GetWidth(), image->GetHeight(), image->GetXResolution(),
                        image->GetYResolution(), 8))
        return nullptr;
    // The palette has to be in place before pixels are assigned, because the nearest-colour search
    // below runs against the result's own table.
    result->SetPalette(256, palette.release());
    if (image->GetBitsPerPixel() == 1) {
        BYTE indexFor[2] = {0, 0};
        RGBQUAD entry{};
        // Only two source colours are possible, so each is matched once and the pixel loop merely
        // looks up the answer. The colour is packed with red in the high byte, pure red being
        // 0x00FF0000, the reverse of a COLORREF. A bit without a palette entry keeps index 0.
        for (DWORD bit = 0; bit < 2; ++bit)
            if (image->GetPaletteEntry(bit, &entry))
                result->FindNearestPaletteIndex(
                    DWORD(entry.rgbBlue) | (DWORD(entry.rgbGreen) << 8) | (DWORD(entry.rgbRed) << 16), &indexFor[bit]);
        for (DWORD y = 0; y < image->GetHeight(); ++y)
            for (DWORD x = 0; x < image->GetWidth(); ++x) {
                BYTE bit = 0;
                image->GetPixelIndex(x, y, &bit);
                // The mask keeps the subscript within the two entries of indexFor.
                result->SetPixelIndex(x, y, indexFor[bit & 1]);
            }
        return result.release();
    }
    if (!reduction.Reduce(image, result.get(), progress))
        return nullptr;
    return result.release();
}
