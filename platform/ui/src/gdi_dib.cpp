// DIB sections drawn by device contexts, and the DIB drawing calls
// (StretchDIBits, SetDIBitsToDevice, the colour table of a selected section).
#include <cstring>
#include <unordered_map>

#include "dc_impl.h"
#include "dib_surface.h"
#include "platform/ui/gdi_bitmap.h"

namespace qm::ui {

namespace {

// What the layer keeps with a section it draws.
struct DibLink {
    // Keeps the data alive while the section is linked; this is the one reference ReleaseLink
    // expects.
    std::shared_ptr<GdiObjectData> data;
};

// Undoes what DibData set up and is reached through the section's uiRelease. FALSE means the data
// is still in use and nothing was changed.
BOOL ReleaseLink(qm::platform::DibSection* section)
{
    auto* link = static_cast<DibLink*>(section->uiLink);
    if (!link)
        return TRUE;
    // The link holds one reference, and the data's own wrapper, if there is one, a second. With a
    // wrapper a count of 2 is therefore idle and 3 means in use.
    const long baseline = 1 + (link->data->ownWrapper ? 1 : 0);
    // Selected into a device context (or held by a CBitmap): Windows refuses too.
    if (link->data.use_count() > baseline)
        return FALSE;
    // The data owns the wrapper, which refers back to the data. Moving it to a local breaks that
    // ring, and the wrapper goes at the return, after the section's fields are cleared.
    auto wrapper = std::move(link->data->ownWrapper);
    link->data->wrapper = nullptr;
    link->data->dib = nullptr;
    // An in-place image borrows the section's bits, so it must not outlast them.
    link->data->image = QImage();
    section->uiLink = nullptr;
    section->uiRelease = nullptr;
    delete link;
    return TRUE;
}

// Where red, green and blue (in this order) sit in a 16- or 32-bit pixel: the mask, the position
// of its lowest bit and its width in bits.
struct Masks {
    uint32_t mask[3];
    int shift[3];
    int bits[3];
};

Masks MasksOf(const BITMAPINFOHEADER& header, const RGBQUAD* colors)
{
    Masks m{};
    if (header.biCompression == BI_BITFIELDS) {
        // With bit fields the three masks stand where a colour table would start, so colors must
        // point to at least 12 readable bytes.
        std::memcpy(m.mask, colors, sizeof m.mask);
    } else if (header.biBitCount == 16) {
        // Plain 16-bit pixels hold five bits per channel, with the top bit unused.
        m.mask[0] = 0x7C00;
        m.mask[1] = 0x03E0;
        m.mask[2] = 0x001F;
    } else {
        m.mask[0] = 0xFF0000;
        m.mask[1] = 0x00FF00;
        m.mask[2] = 0x0000FF;
    }
    for (int c = 0; c < 3; ++c) {
        // The mask 0x03E0 gives a shift of 5 and a width of 5. An empty mask gives 0 for both,
        // which Expand and Pack take as a missing channel.
        uint32_t v = m.mask[c];
        int shift = 0;
        while (v && !(v & 1u)) {
            v >>= 1;
            ++shift;
        }
        int bits = 0;
        while (v & 1u) {
            v >>= 1;
            ++bits;
        }
        m.shift[c] = shift;
        m.bits[c] = bits;
    }
    return m;
}

// Scales a channel to 0..255 with rounding: 16 of 31 becomes (16 * 255 + 15) / 31 = 132. The
// 64-bit product keeps wide masks from overflowing.
int Expand(uint32_t value, const Masks& m, int c)
{
    if (m.bits[c] == 0)
        return 0;
    const uint32_t v = (value & m.mask[c]) >> m.shift[c];
    const uint32_t max = (m.bits[c] >= 32) ? 0xFFFFFFFFu : ((1u << m.bits[c]) - 1);
    return static_cast<int>((static_cast<uint64_t>(v) * 255 + max / 2) / max);
}

// The reverse of Expand: 132 in a five-bit channel becomes (132 * 31 + 127) / 255 = 16 again. Bits
// outside the masks stay zero.
uint32_t Pack(QRgb p, const Masks& m)
{
    uint32_t out = 0;
    const int channel[3] = {qRed(p), qGreen(p), qBlue(p)};
    for (int c = 0; c < 3; ++c) {
        if (m.bits[c] == 0)
            continue;
        const uint32_t max = (m.bits[c] >= 32) ? 0xFFFFFFFFu : ((1u << m.bits[c]) - 1);
        const uint32_t v = static_cast<uint32_t>((static_cast<uint64_t>(channel[c]) * max + 127) / 255);
        out |= (v << m.shift[c]) & m.mask[c];
    }
    return out;
}

// True when the pixels match QImage's RGB32 layout but for the top byte, so rows can be copied
// whole or even shared with an image.
bool StandardBgrx(const BITMAPINFOHEADER& header, const RGBQUAD* colors)
{
    if (header.biBitCount != 32)
        return false;
    if (header.biCompression == BI_RGB)
        return true;
    const Masks m = MasksOf(header, colors);
    return m.mask[0] == 0xFF0000 && m.mask[1] == 0xFF00 && m.mask[2] == 0xFF;
}

LONG PictureHeight(const BITMAPINFOHEADER& header)
{
    // The sign of biHeight only tells the row order: negative means the top row is stored first.
    return header.biHeight < 0 ? -header.biHeight : header.biHeight;
}

// Here y counts from the top of the picture. In a bottom-up DIB of 10 rows, row 0 is stored row 9.
// The offset is computed in ptrdiff_t, since a large picture's could exceed a LONG.
const BYTE* RowOf(const BITMAPINFOHEADER& header, const BYTE* bits, LONG stride, LONG y)
{
    const LONG stored = header.biHeight < 0 ? y : PictureHeight(header) - 1 - y;
    return bits + static_cast<std::ptrdiff_t>(stored) * stride;
}

// Nearest colour-table entry, remembered for the colours met so far.
class NearestIndex {
public:
    // Keeps the pointer, not the colours: the table must outlive this object and stay unchanged,
    // or remembered answers go stale.
    NearestIndex(const RGBQUAD* colors, uint32_t count) : m_colors(colors), m_count(count) {}
    BYTE operator()(QRgb p)
    {
        // Without the alpha byte, equal colours share one cache entry.
        const QRgb key = p & 0xFFFFFFu;
        auto it = m_cache.find(key);
        if (it != m_cache.end())
            return it->second;
        BYTE best = 0;
        // Negative means no entry measured yet. Only a smaller distance replaces the best, so
        // among equal entries the lowest index wins.
        long bestDistance = -1;
        for (uint32_t i = 0; i < m_count; ++i) {
            const long dr = qRed(p) - m_colors[i].rgbRed;
            const long dg = qGreen(p) - m_colors[i].rgbGreen;
            const long db = qBlue(p) - m_colors[i].rgbBlue;
            const long distance = dr * dr + dg * dg + db * db;
            if (bestDistance < 0 || distance < bestDistance) {
                bestDistance = distance;
                best = static_cast<BYTE>(i);
            }
        }
        m_cache.emplace(key, best);
        return best;
    }

private:
    const RGBQUAD* m_colors;
    uint32_t m_count;
    std::unordered_map<QRgb, BYTE> m_cache;
};

// Stores part of a 32-bit image in the section's own depth. The area is clipped to the image
// alone, so the image must not be larger than the section; LoadCopy makes them the same size.
void ImageToDib(const QImage& image, qm::platform::DibSection& section, const QRect& area)
{
    const BITMAPINFOHEADER& header = section.info;
    const int depth = header.biBitCount;
    const QRect r = area & image.rect();
    const Masks masks = MasksOf(header, section.colors);
    NearestIndex nearest(section.colors, section.colorCount ? section.colorCount : 1);
    for (int y = r.top(); y <= r.bottom(); ++y) {
        BYTE* row = qm::platform::DibSectionRow(section, y);
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = in[x];
            switch (depth) {
            case 1: {
                const BYTE bit = static_cast<BYTE>(0x80u >> (x & 7));
                // Any index but 0 sets the bit; the other seven pixels of the byte are kept.
                row[x >> 3] = nearest(p) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
                break;
            }
            case 4: {
                // Two pixels share a byte, the even one in the high half. The other half is kept,
                // as the area may start or end within a byte.
                const BYTE index = nearest(p) & 0x0F;
                BYTE& b = row[x >> 1];
                b = (x & 1) ? static_cast<BYTE>((b & 0xF0) | index) : static_cast<BYTE>((b & 0x0F) | (index << 4));
                break;
            }
            case 8: row[x] = nearest(p); break;
            case 16: {
                const uint32_t v = Pack(p, masks);
                row[2 * x] = static_cast<BYTE>(v);
                row[2 * x + 1] = static_cast<BYTE>(v >> 8);
                break;
            }
            case 24:
                row[3 * x] = static_cast<BYTE>(qBlue(p));
                row[3 * x + 1] = static_cast<BYTE>(qGreen(p));
                row[3 * x + 2] = static_cast<BYTE>(qRed(p));
                break;
            default: {
                const uint32_t v = Pack(p, masks);
                // Copied as bytes, so the row needs no particular alignment.
                std::memcpy(row + 4 * x, &v, 4);
                break;
            }
            }
        }
    }
}

// Replaces the whole image with a fresh conversion of the section's bits; drawing not yet stored
// back is lost.
void LoadCopy(GdiObjectData& bitmap)
{
    const qm::platform::DibSection& section = *bitmap.dib;
    const QRect all(0, 0, section.info.biWidth, PictureHeight(section.info));
    bitmap.image =
        DibPixelsToImage(section.info, section.colors, section.colorCount, section.bits, section.stride, all);
}

}  // namespace

// Converts part of a DIB to RGB32. The result always has the size of the area: pixels of it that
// lie outside the picture stay black, so callers may pass rectangles that overhang.
QImage DibPixelsToImage(const BITMAPINFOHEADER& header, const RGBQUAD* colors, uint32_t colorCount,
                        const BYTE* bits, LONG stride, const QRect& area)
{
    QImage out(area.size(), QImage::Format_RGB32);
    if (out.isNull())
        return out;
    out.fill(Qt::black);
    const LONG height = PictureHeight(header);
    const QRect r = area & QRect(0, 0, header.biWidth, height);
    const int depth = header.biBitCount;
    const Masks masks = MasksOf(header, colors);
    // An index past the end of a short table gives black instead of a read beyond it.
    auto entry = [&](uint32_t index) {
        if (index >= colorCount)
            return qRgb(0, 0, 0);
        return qRgb(colors[index].rgbRed, colors[index].rgbGreen, colors[index].rgbBlue);
    };
    const bool bgrx = StandardBgrx(header, colors);
    // Filled for all 256 values, so the 8-bit loop needs no range test.
    QRgb table[256];
    if (depth == 8)
        for (uint32_t i = 0; i < 256; ++i)
            table[i] = entry(i);
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const BYTE* row = RowOf(header, bits, stride, y);
        // Shifted so that the picture's own x can index it: for an area starting at 5, o[5] is the
        // first pixel of the output row.
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y - area.top())) - area.left();
        if (bgrx) {
            const auto* px = reinterpret_cast<const uint32_t*>(row);
            // The DIB's fourth byte need not be opaque, so the alpha byte is forced to 0xFF.
            for (int x = r.left(); x <= r.right(); ++x)
                o[x] = 0xFF000000u | px[x];
            continue;
        }
        // The common layouts without a test per pixel.
        if (depth == 24) {
            const BYTE* p = row + 3 * r.left();
            for (int x = r.left(); x <= r.right(); ++x, p += 3)
                o[x] = 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
            continue;
        }
        if (depth == 8) {
            for (int x = r.left(); x <= r.right(); ++x)
                o[x] = table[row[x]];
            continue;
        }
        for (int x = r.left(); x <= r.right(); ++x) {
            switch (depth) {
            // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1.
            case 1: o[x] = entry((row[x >> 3] >> (7 - (x & 7))) & 1u); break;
            case 4: o[x] = entry((x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4)); break;
            case 8: o[x] = entry(row[x]); break;
            case 16: {
                const uint32_t v = row[2 * x] | (uint32_t(row[2 * x + 1]) << 8);
                o[x] = qRgb(Expand(v, masks, 0), Expand(v, masks, 1), Expand(v, masks, 2));
                break;
            }
            case 24: o[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
            default: {
                uint32_t v;
                std::memcpy(&v, row + 4 * x, 4);
                o[x] = qRgb(Expand(v, masks, 0), Expand(v, masks, 1), Expand(v, masks, 2));
                break;
            }
            }
        }
    }
    return out;
}

// Gives the one GdiObjectData that stands for this section, made on the first call and shared by
// later ones. Null means no section, or one linked by somebody else.
std::shared_ptr<GdiObjectData> DibData(qm::platform::DibSection* section)
{
    if (!section)
        return nullptr;
    // The release function identifies the link's owner; only a link set below may be cast to
    // DibLink.
    if (section->uiLink)
        return section->uiRelease == &ReleaseLink ? static_cast<DibLink*>(section->uiLink)->data : nullptr;
    auto data = std::make_shared<GdiObjectData>(GdiKind::Bitmap);
    data->dib = section;
    // Sections of 4 to 24 bits count as 32, since callers copying bits work on the 32-bit image.
    data->bitsPixel = section->info.biBitCount == 1 ? 1 : 32;
    const BITMAPINFOHEADER& header = section->info;
    // Top-down rows in this layout can serve as the image's own memory, so drawing lands in the
    // section at once. Others need a converted copy, which DibAccess keeps up to date.
    if (header.biHeight < 0 && StandardBgrx(header, section->colors)) {
        data->image = QImage(section->bits, header.biWidth, -header.biHeight, section->stride, QImage::Format_RGB32);
        data->dibInPlace = true;
    }
    if (!data->dibInPlace)
        LoadCopy(*data);
    const LONG ppmX = header.biXPelsPerMeter > 0 ? header.biXPelsPerMeter : 3780;
    const LONG ppmY = header.biYPelsPerMeter > 0 ? header.biYPelsPerMeter : 3780;
    data->image.setDotsPerMeterX(ppmX);
    data->image.setDotsPerMeterY(ppmY);
    // The link takes its own reference, so the data survives when the caller drops the returned
    // one.
    section->uiLink = new DibLink{data};
    section->uiRelease = &ReleaseLink;
    return data;
}

// Brackets each use of a section's converted image: loads it at the start and stores it at the end
// if written. It keeps a raw pointer, so the caller's shared_ptr must outlive it.
DibAccess::DibAccess(const std::shared_ptr<GdiObjectData>& bitmap, bool writes)
{
    // Ordinary bitmaps and in-place images have nothing to bring in step; the destructor then
    // finds no m_bitmap and returns.
    if (!bitmap || !bitmap->dib || bitmap->dibInPlace)
        return;
    m_bitmap = bitmap.get();
    m_writes = writes;
    // Only the outermost access loads. A nested load would overwrite drawing that has not been
    // stored yet.
    if (m_bitmap->dibAccessDepth++ == 0)
        LoadCopy(*m_bitmap);
    // Kept on the bitmap, not on this access, so a write nested in a read is still stored when the
    // outer one ends.
    if (writes)
        m_bitmap->dibDirty = true;
}

DibAccess::~DibAccess()
{
    if (!m_bitmap)
        return;
    if (--m_bitmap->dibAccessDepth == 0 && m_bitmap->dibDirty && m_bitmap->dib) {
        m_bitmap->dibDirty = false;
        ImageToDib(m_bitmap->image, *m_bitmap->dib, m_bitmap->image.rect());
    }
}

}  // namespace qm::ui

// ---- the DIB calls on device contexts ----

namespace {

CDC* MemoryDCOf(HDC dc)
{
    return dc ? CDC::FromHandle(dc) : nullptr;
}

// Bit fields count as three entries, one per mask. At 4 bits, a biClrUsed of 0 or above 16 gives
// the full 16.
uint32_t ColorCountOf(const BITMAPINFOHEADER& header)
{
    if (header.biBitCount > 8)
        return header.biCompression == BI_BITFIELDS ? 3 : 0;
    const uint32_t most = 1u << header.biBitCount;
    return header.biClrUsed && header.biClrUsed < most ? header.biClrUsed : most;
}

// Later arithmetic relies on this: a positive width, a height other than zero, a known depth and
// no compressed rows.
bool AcceptedHeader(const BITMAPINFO* info)
{
    if (!info)
        return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const WORD d = h.biBitCount;
    return h.biSize >= sizeof(BITMAPINFOHEADER) && h.biWidth > 0 && h.biHeight != 0 &&
           (d == 1 || d == 4 || d == 8 || d == 16 || d == 24 || d == 32) &&
           (h.biCompression == BI_RGB || (h.biCompression == BI_BITFIELDS && (d == 16 || d == 32)));
}

}  // namespace

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    CDC* target = MemoryDCOf(dc);
    CGdiObject* wrapper = CGdiObject::FromHandle(object);
    if (!target || !wrapper)
        return nullptr;
    CGdiObject* previous = target->SelectObject(wrapper);
    return previous ? previous->GetSafeHandle() : nullptr;
}

BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSource, int ySource, DWORD rop)
{
    CDC* target = MemoryDCOf(dc);
    // A null source is passed on as null, for raster operations that need none.
    return target && target->BitBlt(x, y, width, height, MemoryDCOf(source), xSource, ySource, rop);
}

BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSource, int ySource, int sourceWidth,
                int sourceHeight, DWORD rop)
{
    CDC* target = MemoryDCOf(dc);
    return target && target->StretchBlt(x, y, width, height, MemoryDCOf(source), xSource, ySource, sourceWidth,
                                        sourceHeight, rop);
}

int SetStretchBltMode(HDC dc, int mode)
{
    CDC* target = MemoryDCOf(dc);
    return target ? target->SetStretchBltMode(mode) : 0;
}

// Converts only the source rectangle to an image, mirrors it if a source extent is negative and
// leaves the scaling to StretchImage. Returns the source rows used, or 0 on failure.
int StretchDIBits(HDC dc, int x, int y, int width, int height, int xSource, int ySource, int sourceWidth,
                  int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    CDC* target = MemoryDCOf(dc);
    if (!target || !bits || !AcceptedHeader(info) || usage != DIB_RGB_COLORS)
        return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const LONG pictureHeight = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    // DIB rows round up to 32 bits: three pixels at 24 bits are 72 bits, so 12 bytes. The 64-bit
    // product keeps wide rows from overflowing.
    const LONG stride = static_cast<LONG>((static_cast<int64_t>(h.biWidth) * h.biBitCount + 31) / 32 * 4);
    const auto* colors = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(info) + h.biSize);
    // The source rectangle counts from the DIB's origin: the lower-left
    // corner of a bottom-up DIB, the upper-left one of a top-down DIB.
    int left = xSource;
    // With 100 bottom-up rows, ySource 10 and a height of 20, the top is 100 - 10 - 20 = 70, so
    // picture rows 70 to 89.
    int top = h.biHeight > 0 ? static_cast<int>(pictureHeight) - ySource - sourceHeight : ySource;
    bool mirrorX = false, mirrorY = false;
    int w = sourceWidth, hgt = sourceHeight;
    // A negative width reaches left from xSource: 50 with -20 takes columns 30 to 49, mirrored.
    if (w < 0) {
        left += w;
        w = -w;
        mirrorX = true;
    }
    if (hgt < 0) {
        // The first formula does not hold for a negative height: with 100 rows, ySource 30 and a
        // height of -20 it gives 90, but the rectangle starts at row 70.
        if (h.biHeight > 0)
            top = static_cast<int>(pictureHeight) - ySource;
        else
            top += hgt;
        hgt = -hgt;
        mirrorY = true;
    }
    if (w == 0 || hgt == 0)
        return 0;
    QImage region =
        qm::ui::DibPixelsToImage(h, colors, ColorCountOf(h), static_cast<const BYTE*>(bits), stride, QRect(left, top, w, hgt));
    if (region.isNull())
        return 0;
    if (mirrorX || mirrorY)
        region = region.mirrored(mirrorX, mirrorY);
    if (!target->StretchImage(x, y, width, height, region, h.biBitCount == 1, rop))
        return 0;
    return hgt;
}

int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int xSource, int ySource, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT usage)
{
    CDC* target = MemoryDCOf(dc);
    if (!target || !bits || !AcceptedHeader(info) || usage != DIB_RGB_COLORS || lines == 0)
        return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const LONG pictureHeight = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (startScan >= static_cast<UINT>(pictureHeight))
        return 0;
    // The test above keeps this subtraction from wrapping.
    lines = std::min<UINT>(lines, static_cast<UINT>(pictureHeight) - startScan);
    // The bits hold `lines` stored rows from `startScan` on: a band of the
    // DIB, described as a DIB of its own.
    BITMAPINFOHEADER band = h;
    // Keeps the sign, and so the row order, of the full DIB.
    band.biHeight = h.biHeight < 0 ? -static_cast<LONG>(lines) : static_cast<LONG>(lines);
    const LONG stride = static_cast<LONG>((static_cast<int64_t>(h.biWidth) * h.biBitCount + 31) / 32 * 4);
    const auto* colors = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(info) + h.biSize);
    // Picture rows of the source rectangle (DIB origin rules as above), then
    // the part of them inside the band.
    const int top = h.biHeight > 0 ? static_cast<int>(pictureHeight) - ySource - static_cast<int>(height) : ySource;
    // Bottom-up scans count from below: with 100 rows, startScan 20 and 30 lines, the band covers
    // picture rows 50 to 79.
    const int bandTop = h.biHeight > 0 ? static_cast<int>(pictureHeight - startScan - lines) : static_cast<int>(startScan);
    const QRect wanted(xSource, top, static_cast<int>(width), static_cast<int>(height));
    const QRect inBand = wanted & QRect(0, bandTop, h.biWidth, static_cast<int>(lines));
    if (inBand.isEmpty())
        return 0;
    // The band is read as a picture of its own, so its first row must be row 0.
    QImage region = qm::ui::DibPixelsToImage(band, colors, ColorCountOf(h), static_cast<const BYTE*>(bits), stride,
                                             inBand.translated(0, -bandTop));
    if (region.isNull())
        return 0;
    // Moves the target by what the band cut off: a rectangle from row 40 with a band from row 50
    // is drawn 10 lower.
    const int dx = x + (inBand.left() - wanted.left());
    const int dy = y + (inBand.top() - wanted.top());
    if (!target->StretchImage(dx, dy, inBand.width(), inBand.height(), region, h.biBitCount == 1, SRCCOPY))
        return 0;
    // Counts the scans supplied, after clamping, not the rows drawn.
    return static_cast<int>(lines);
}

namespace {

// Null without a device context, without a bitmap selected, or with a bitmap that is no DIB
// section.
qm::platform::DibSection* SelectedSection(HDC dc)
{
    CDC* target = MemoryDCOf(dc);
    CBitmap* bitmap = target ? target->GetCurrentBitmap() : nullptr;
    return bitmap && bitmap->Data() ? bitmap->Data()->dib : nullptr;
}

}  // namespace

UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors)
{
    qm::platform::DibSection* section = SelectedSection(dc);
    if (!section || !colors || section->info.biBitCount > 8 || start >= section->colorCount)
        return 0;
    // Cut to the entries that exist; start is already known to be below colorCount.
    count = std::min(count, section->colorCount - start);
    std::memcpy(colors, section->colors + start, count * sizeof(RGBQUAD));
    return count;
}

UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors)
{
    qm::platform::DibSection* section = SelectedSection(dc);
    if (!section || !colors || section->info.biBitCount > 8 || start >= section->colorCount)
        return 0;
    count = std::min(count, section->colorCount - start);
    // No image is converted here. Sections with a colour table are not drawn in place, so the next
    // outermost DibAccess reads their bits through the new colours.
    std::memcpy(section->colors + start, colors, count * sizeof(RGBQUAD));
    return count;
}
