/*
 * Keeps bitmaps as 32-bit QImages and converts to and from the packed rows GDI callers expect. The
 * stored bitsPixel is the depth callers see; it steers the row size and the packing, not the image
 * format. Creators fill a fresh GdiObjectData and pass it to SetData only once its image is valid,
 * so a failed call leaves the object as it was. The bit copying goes through DibAccess, which
 * keeps a DIB section and its image in step.
 */
#include <QImage>

#include <cstring>

#include "dib_surface.h"
#include "gdi_object_data.h"
#include "platform/resources.h"
#include "platform/ui/gdi_bitmap.h"
#include "platform/ui/gdi_qt.h"

using qm::ui::GdiKind;
using qm::ui::GdiObjectData;

namespace {

// Three pixels at 24 bits are 72 bits: (72 + 15) / 16 gives 5 words, so 10 bytes. DIB rows differ,
// as they round up to 32 bits.
int RowBytes(int width, int bitsPixel)
{
    return ((width * bitsPixel + 15) / 16) * 2;  // rows end on a 16-bit boundary
}

uint32_t ReadU32(const unsigned char* p)
{
    // Built byte by byte, low byte first, so neither the alignment of p nor the host's byte order
    // matters.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

void PutU32(QByteArray& a, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        a.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

// Resource bitmaps may be bare DIBs (info header first): give them the file
// header Qt's BMP reader wants.
QImage qm::ui::DecodeBitmapResource(const unsigned char* data, size_t size)
{
    QImage image;
    // Covers the header fields read below, the last of which ends at byte 35.
    if (size >= 40) {
        uint32_t headerSize = ReadU32(data);
        if (headerSize == 40 || headerSize == 108 || headerSize == 124) {
            uint32_t bits = data[14] | (data[15] << 8);
            uint32_t compression = ReadU32(data + 16);
            uint32_t used = ReadU32(data + 32);
            // Up to 8 bits a zero count means a full table, 16 entries at 4 bits. Above that a
            // table is there only if the header counts one.
            uint32_t colors = bits <= 8 ? (used ? used : (1u << bits)) : used;
            // A 40-byte header with bit fields is followed by three 4-byte masks; the longer
            // headers hold the masks themselves.
            uint32_t masks = (headerSize == 40 && compression == 3) ? 12 : 0;
            QByteArray file("BM");
            PutU32(file, static_cast<uint32_t>(14 + size));
            PutU32(file, 0);
            // Offset of the pixels from the file's start: a 40-byte header with a full 8-bit table
            // gives 14 + 40 + 0 + 1024 = 1078.
            PutU32(file, 14 + headerSize + masks + colors * 4);
            file.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
            if (image.loadFromData(file, "BMP"))
                return image;
        }
    }
    // Reached by data with another start, such as a complete image file, and by DIBs the BMP
    // reader refused: Qt detects the format from the content.
    image.loadFromData(data, static_cast<int>(size));
    return image;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC*, int width, int height)
{
    if (width <= 0 || height <= 0)
        return FALSE;
    auto d = std::make_shared<GdiObjectData>(GdiKind::Bitmap);
    d->image = QImage(width, height, QImage::Format_RGB32);
    if (d->image.isNull())
        return FALSE;
    // A new QImage holds uninitialised pixels.
    d->image.fill(Qt::black);
    // 3780 dots per metre are 96 per inch (3780 x 0.0254 = 96.01).
    d->image.setDotsPerMeterX(3780);
    d->image.setDotsPerMeterY(3780);
    SetData(std::move(d));
    return TRUE;
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    // The bit copying handles 1-bit rows and pixels of 3 or 4 bytes, so other depths stop here.
    if (width <= 0 || height <= 0 || planes != 1 ||
        (bitsPerPixel != 1 && bitsPerPixel != 24 && bitsPerPixel != 32))
        return FALSE;
    auto d = std::make_shared<GdiObjectData>(GdiKind::Bitmap);
    d->image = QImage(width, height, QImage::Format_RGB32);
    if (d->image.isNull())
        return FALSE;
    d->image.fill(Qt::black);
    d->image.setDotsPerMeterX(3780);
    d->image.setDotsPerMeterY(3780);
    d->bitsPixel = static_cast<int>(bitsPerPixel);
    SetData(std::move(d));
    // Has to follow SetData, because SetBitmapBits works on the data the object holds. The
    // caller's buffer must cover every row, each padded as RowBytes counts it.
    if (bits)
        SetBitmapBits(static_cast<DWORD>(RowBytes(width, static_cast<int>(bitsPerPixel)) * height), bits);
    return TRUE;
}

BOOL CBitmap::CreateBitmapIndirect(const BITMAP* bitmap)
{
    if (!bitmap)
        return FALSE;
    return CreateBitmap(bitmap->bmWidth, bitmap->bmHeight, bitmap->bmPlanes, bitmap->bmBitsPixel, bitmap->bmBits);
}

BOOL CBitmap::LoadBitmap(UINT resourceId)
{
    auto bytes = qm::platform::FindResource(qm::platform::kResourceTypeBitmap, resourceId);
    if (!bytes)
        return FALSE;
    QImage image = qm::ui::DecodeBitmapResource(bytes->data(), bytes->size());
    if (image.isNull())
        return FALSE;
    auto d = std::make_shared<GdiObjectData>(GdiKind::Bitmap);
    // Read before the conversion, after which each image is 32 bits deep. Palette images of more
    // than one bit count as 32.
    d->bitsPixel = image.depth() == 1 ? 1 : 32;
    d->image = image.convertToFormat(QImage::Format_RGB32);
    d->image.setDotsPerMeterX(3780);
    d->image.setDotsPerMeterY(3780);
    SetData(std::move(d));
    return TRUE;
}

int CBitmap::GetBitmap(BITMAP* bitmap) const
{
    const auto& d = Data();
    if (!d || !bitmap)
        return 0;
    // For a section bitsPixel is only 1 or 32, whatever depth is stored, so the fields below would
    // not describe it.
    if (d->dib)
        return ::GetObject(m_hObject, sizeof(BITMAP), bitmap);
    bitmap->bmType = 0;
    bitmap->bmWidth = d->image.width();
    bitmap->bmHeight = d->image.height();
    bitmap->bmWidthBytes = RowBytes(d->image.width(), d->bitsPixel);
    bitmap->bmPlanes = 1;
    bitmap->bmBitsPixel = static_cast<WORD>(d->bitsPixel);
    // No pointer is given out: the image's 32-bit rows need not have the layout reported here.
    bitmap->bmBits = nullptr;
    return sizeof(BITMAP);
}

CSize CBitmap::GetBitmapDimension() const
{
    const auto& d = Data();
    return d ? CSize(d->image.width(), d->image.height()) : CSize();
}

DWORD CBitmap::GetBitmapBits(DWORD count, void* bits) const
{
    const auto& d = Data();
    if (!d || !bits)
        return 0;
    // Lives until the return, so a section's current bits are what the loop reads.
    qm::ui::DibAccess section(d, false);
    const int w = d->image.width();
    const int h = d->image.height();
    const int row = RowBytes(w, d->bitsPixel);
    auto* out = static_cast<unsigned char*>(bits);
    DWORD done = 0;
    // Whole rows only: with 10-byte rows and a count of 25, two rows are copied and 20 is
    // returned.
    for (int y = 0; y < h && done + static_cast<DWORD>(row) <= count; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(d->image.constScanLine(y));
        unsigned char* o = out + done;
        // Clears the padding too, and lets the 1-bit branch set bits without clearing any.
        std::memset(o, 0, static_cast<size_t>(row));
        for (int x = 0; x < w; ++x) {
            QRgb p = line[x];
            if (d->bitsPixel == 1) {
                // Light pixels become set bits, the leftmost in the high bit: x = 10 is bit 0x20
                // of byte 1.
                if (qGray(p) >= 128)
                    o[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
            } else {
                int n = d->bitsPixel / 8;
                o[x * n] = static_cast<unsigned char>(qBlue(p));
                o[x * n + 1] = static_cast<unsigned char>(qGreen(p));
                o[x * n + 2] = static_cast<unsigned char>(qRed(p));
                if (n == 4)
                    o[x * n + 3] = 0;
            }
        }
        done += static_cast<DWORD>(row);
    }
    return done;
}

DWORD CBitmap::SetBitmapBits(DWORD count, const void* bits)
{
    const auto& d = Data();
    if (!d || !bits)
        return 0;
    // Its destructor stores the changed image back into a section, so it must outlive the loop.
    qm::ui::DibAccess section(d, true);
    const int w = d->image.width();
    const int h = d->image.height();
    const int row = RowBytes(w, d->bitsPixel);
    const auto* in = static_cast<const unsigned char*>(bits);
    DWORD done = 0;
    // A short buffer leaves the lower rows unchanged.
    for (int y = 0; y < h && done + static_cast<DWORD>(row) <= count; ++y) {
        auto* line = reinterpret_cast<QRgb*>(d->image.scanLine(y));
        const unsigned char* i = in + done;
        for (int x = 0; x < w; ++x) {
            if (d->bitsPixel == 1) {
                line[x] = (i[x / 8] & (0x80 >> (x % 8))) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
            } else {
                int n = d->bitsPixel / 8;
                line[x] = qRgb(i[x * n + 2], i[x * n + 1], i[x * n]);
            }
        }
        done += static_cast<DWORD>(row);
    }
    return done;
}

BOOL CBitmap::CreateFromImage(const QImage& image)
{
    if (image.isNull())
        return FALSE;
    auto d = std::make_shared<GdiObjectData>(GdiKind::Bitmap);
    d->image = image.convertToFormat(QImage::Format_RGB32);
    d->image.setDotsPerMeterX(3780);
    d->image.setDotsPerMeterY(3780);
    SetData(std::move(d));
    return TRUE;
}

CBitmap* CBitmap::FromHandle(HBITMAP handle)
{
    // A handle of another kind of object gives null here.
    return dynamic_cast<CBitmap*>(CGdiObject::FromHandle(handle));
}
