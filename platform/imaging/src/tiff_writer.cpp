/*
 * Builds a TIFF in a QByteArray by giving libtiff callbacks in place of a real file.
 * WriteTiffPages opens the handle, and for each image WritePage sets the tags, writes the rows and
 * closes the directory, which makes it a page. The callbacks share one MemoryFile whose position
 * moves with every read, write and seek. That record and the byte array must outlive the libtiff
 * handle.
 */
#include "tiff_writer.h"

#include <cstring>

#include <tiffio.h>

namespace qm::platform::imaging {

namespace {

// Points at the caller's array without owning it. A seek may leave position beyond the end of the
// array.
struct MemoryFile {
    QByteArray* bytes;
    toff_t position = 0;
};

tsize_t ReadProc(thandle_t handle, tdata_t data, tsize_t size)
{
    auto* f = static_cast<MemoryFile*>(handle);
    const toff_t length = static_cast<toff_t>(f->bytes->size());
    // The end test comes before the subtraction below, which is unsigned and would wrap for a
    // position past the end.
    if (f->position >= length || size <= 0)
        return 0;
    const toff_t n = std::min<toff_t>(static_cast<toff_t>(size), length - f->position);
    std::memcpy(data, f->bytes->constData() + f->position, n);
    f->position += n;
    return static_cast<tsize_t>(n);
}

tsize_t WriteProc(thandle_t handle, tdata_t data, tsize_t size)
{
    auto* f = static_cast<MemoryFile*>(handle);
    if (size <= 0)
        return 0;
    // The array grows only when a write passes its end. When libtiff seeks back to fill in an
    // offset, the bytes are replaced in place and the length stays.
    const toff_t end = f->position + static_cast<toff_t>(size);
    if (end > static_cast<toff_t>(f->bytes->size()))
        f->bytes->resize(static_cast<qsizetype>(end));
    std::memcpy(f->bytes->data() + f->position, data, static_cast<std::size_t>(size));
    f->position = end;
    return size;
}

// Any other whence counts from the start. Offsets are unsigned, so a step back arrives as a
// wrapped value and the sum wraps to the right place: 100 plus the wrapped -4 is 96.
toff_t SeekProc(thandle_t handle, toff_t offset, int whence)
{
    auto* f = static_cast<MemoryFile*>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = f->position;
    else if (whence == SEEK_END)
        base = static_cast<toff_t>(f->bytes->size());
    f->position = base + offset;
    return f->position;
}

// Nothing to close, as the array belongs to the caller.
int CloseProc(thandle_t) { return 0; }

toff_t SizeProc(thandle_t handle) { return static_cast<toff_t>(static_cast<MemoryFile*>(handle)->bytes->size()); }

// Returning 0 tells libtiff that the file cannot be mapped, so it falls back to the read callback.
int MapProc(thandle_t, tdata_t*, toff_t*) { return 0; }

void UnmapProc(thandle_t, tdata_t, toff_t) {}

bool WritePage(TIFF* tiff, const QImage& source, uint16_t page, uint16_t pages)
{
    QImage image = source;
    uint16_t samples = 1, bits = 8, photometric = PHOTOMETRIC_MINISBLACK;
    bool alpha = false;
    switch (source.format()) {
    case QImage::Format_Grayscale8: break;
    case QImage::Format_Grayscale16: bits = 16; break;
    case QImage::Format_Indexed8: photometric = PHOTOMETRIC_PALETTE; break;
    default:
        photometric = PHOTOMETRIC_RGB;
        alpha = source.hasAlphaChannel();
        samples = alpha ? 4 : 3;
        if (source.format() == QImage::Format_RGBA64) {
            bits = 16;
        } else {
            // These two formats store bytes in R, G, B order, as the RGB photometric needs; Qt's
            // usual 32-bit formats are machine words with blue first on little-endian machines.
            image = source.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
        }
        break;
    }
    const auto width = static_cast<uint32_t>(image.width());
    const auto height = static_cast<uint32_t>(image.height());
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (alpha) {
        // Declares alpha as unassociated, meaning the colours are not multiplied by it, which
        // matches RGBA8888 and RGBA64.
        const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    // Page numbers are written only when there are several pages, and they start at 0.
    if (pages > 1) {
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tiff, TIFFTAG_PAGENUMBER, page, pages);
    }
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // Qt keeps dots per metre and the tag is in dots per inch: 5906 * 0.0254 is about 150.
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(image.dotsPerMeterX() * 0.0254));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(image.dotsPerMeterY() * 0.0254));
    // Has to follow the size, sample and bit tags, because libtiff works out the strip height from
    // the bytes in a row.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    if (photometric == PHOTOMETRIC_PALETTE) {
        std::vector<uint16_t> red(256), green(256), blue(256);
        const QList<QRgb> table = image.colorTable();
        for (int i = 0; i < 256; ++i) {
            // An 8-bit colour map needs 256 entries per channel, so a shorter table is filled up
            // with greys.
            const QRgb c = i < table.size() ? table[i] : qRgb(i, i, i);
            // Multiplying by 257 spreads 0 to 255 over the full 16 bits: 255 becomes 65535 and
            // 0x80 becomes 0x8080.
            red[static_cast<std::size_t>(i)] = static_cast<uint16_t>(qRed(c) * 257);
            green[static_cast<std::size_t>(i)] = static_cast<uint16_t>(qGreen(c) * 257);
            blue[static_cast<std::size_t>(i)] = static_cast<uint16_t>(qBlue(c) * 257);
        }
        TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    for (uint32_t y = 0; y < height; ++y)
        if (TIFFWriteScanline(tiff, image.scanLine(static_cast<int>(y)), y, 0) < 0)
            return false;
    // Finishes this page and starts an empty directory, which is why the next page sets all its
    // tags again.
    return TIFFWriteDirectory(tiff) == 1;
}

}  // namespace

bool WriteTiffPages(const std::vector<QImage>& pages, QByteArray& file)
{
    file.clear();
    MemoryFile memory{&file};
    TIFF* tiff = TIFFClientOpen("memory", "w", &memory, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                UnmapProc);
    if (!tiff)
        return false;
    bool written = true;
    const auto count = static_cast<uint16_t>(pages.size());
    for (uint16_t i = 0; i < count && written; ++i)
        written = WritePage(tiff, pages[i], i, count);
    // Runs after a failed page too, to free the handle. It may still write through the callbacks,
    // so it has to come while memory and file are alive.
    TIFFClose(tiff);
    return written;
}

}  // namespace qm::platform::imaging
