/*
 * Reads and writes TIFF pages through libtiff: 1, 8 and 24-bit pictures, and 16-bit grey ones.
 * Readers open the file, select a page, gather its tags in one struct and let a shared strip loop
 * hand each row to a small function that places it, turned as the orientation asks. Large grey and
 * colour pages can be averaged down while the strips arrive. Writers set the tags, then a shared
 * row loop fills a temporary file that is renamed over the target only when complete. Reading and
 * writing poll Esc after each strip.
 */
#include "imaging/tiff_file.h"

#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "imaging/image.h"
#include "imaging/image16.h"
#include "imaging/palettes.h"
#include "platform/crt_file.h"
#include "platform/ui/async_key_state.h"
#include "platform/ui/win_messages.h"
#include "utility/buffered_file.h"
#include "utility/last_error.h"
#include "utility/translator.h"

namespace {

// libtiff's messages never reach the user: its handlers are silenced once,
// before the first file is opened, and never swapped afterwards.
void SilenceLibtiff()
{
    // The handlers belong to the whole process, so call_once also covers several threads opening
    // their first file together.
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
}

// Every open goes through here, so the handlers are silenced before libtiff can print. A null path
// gives a null handle, which callers treat like a file that cannot be opened.
TIFF* OpenTiff(const char* path, const char* mode)
{
    SilenceLibtiff();
    return path ? TIFFOpen(path, mode) : nullptr;
}

// Closes the file on each of the readers' many returns. Do not copy it: both copies would close
// the same handle. The writers do not use it, as they must close before renaming.
struct Closer {
    TIFF* tiff;
    ~Closer()
    {
        if (tiff)
            TIFFClose(tiff);
    }
};

// True once per press, as the low bit covers the time since the previous call. Callers ask once
// before they start, to drop an older press.
bool TiffEscapePressed()
{
    return (GetAsyncKeyState(static_cast<int>(VK_ESCAPE)) & 1) != 0;
}

// Dots per inch, at least 1. A missing or zero tag gives 1, as does a value that is cut to 0, such
// as 0.4. Centimetre values are converted and rounded: 118.11 becomes 300.5, cut to 300. The clamp
// keeps huge values within LONG.
LONG Resolution(TIFF* tiff, ttag_t tag, uint16_t unit)
{
    float value = 0;
    if (!TIFFGetField(tiff, tag, &value) || value == 0)
        return 1;
    double dpi = value;
    if (unit == RESUNIT_CENTIMETER)
        dpi = value * 2.54 + 0.5;
    const LONG result = LONG(std::clamp(dpi, 0.0, 2147483647.0));
    return result == 0 ? 1 : result;
}

// What every page read shares: page, orientation, size, resolution.
struct Page {
    // Zero means the tag is absent: a failed TIFFGetField leaves the value alone, and OpenPage
    // refuses a zero side.
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bitsPerSample = 1;
    uint16_t samples = 1;
    // 1 is min-is-black, which stands when the file has no photometric tag.
    uint16_t photometric = 1;
    uint16_t planar = PLANARCONFIG_CONTIG;
    // Between 1 and height once OpenPage has succeeded, so the row arithmetic in ReadStrips can
    // rely on it.
    uint32_t rowsPerStrip = 0;
    // flip turns the page top to bottom, mirror left to right. The row functions apply them, not
    // the strip loop.
    bool flip = false;
    bool mirror = false;
    LONG xResolution = 1;
    LONG yResolution = 1;
};

bool OpenPage(TIFF* tiff, const char* path, DWORD page, Page& p)
{
    (void)path;
    // Has to come first: every tag read below belongs to the directory selected here. Pages count
    // from 0.
    if (!TIFFSetDirectory(tiff, tdir_t(page))) {
        OSPSetLastErrorFormatted("Unable to retrieve image #%lu", static_cast<unsigned long>(page));
        return false;
    }
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    // For example, 2 only mirrors, 4 only flips, and 3 does both, which is a half turn.
    p.flip = orientation == 3 || orientation == 4 || orientation == 7 || orientation == 8;
    p.mirror = orientation == 2 || orientation == 3 || orientation == 6 || orientation == 7;
    if (TIFFNumberOfStrips(tiff) == 0) {
        OSPSetLastErrorFormatted("Tiff image was stored in an incompatible image format");
        return false;
    }
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &p.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &p.height);
    if (p.width == 0 || p.height == 0) {
        OSPSetLastErrorFormatted("Invalid image dimensions (%lux%lu)", static_cast<unsigned long>(p.width),
                                 static_cast<unsigned long>(p.height));
        return false;
    }
    uint16_t unit = RESUNIT_INCH;
    // Read before the resolutions, which need the unit for their conversion.
    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    p.xResolution = Resolution(tiff, TIFFTAG_XRESOLUTION, unit);
    p.yResolution = Resolution(tiff, TIFFTAG_YRESOLUTION, unit);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &p.bitsPerSample);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &p.samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &p.rowsPerStrip);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &p.photometric);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &p.planar);
    // libtiff's default is the largest 32-bit number, meaning the whole page in one strip; cut to
    // the height it gives the same rows.
    if (p.rowsPerStrip == 0 || p.rowsPerStrip > p.height)
        p.rowsPerStrip = p.height;
    return true;
}

// Strip by strip: store(data row, bytes of that row, bytes there are).
template <class Store>
bool ReadStrips(TIFF* tiff, const Page& p, size_t rowBytes, OSPPositionCallback progress, bool& aborted,
                const Store& store)
{
    const tmsize_t stripSize = TIFFStripSize(tiff);
    std::vector<BYTE> strip;
    try {
        strip.resize(size_t(std::max<tmsize_t>(stripSize, 1)));
    } catch (const std::bad_alloc&) {
        OSPSetLastErrorFormatted("Out of memory");
        return false;
    }
    const tstrip_t strips = TIFFNumberOfStrips(tiff);
    for (tstrip_t s = 0; s < strips; ++s) {
        // A short strip must not leave bytes of the previous one.
        std::fill(strip.begin(), strip.end(), BYTE(0));
        // Only a negative result is a failure; a strip that decodes to fewer bytes gives zeros for
        // the rest.
        const tmsize_t got = TIFFReadEncodedStrip(tiff, s, strip.data(), tmsize_t(strip.size()));
        if (got < 0) {
            OSPSetLastErrorFormatted("Unable to read image");
            return false;
        }
        for (uint32_t k = 0; k < p.rowsPerStrip; ++k) {
            // The last strip may be short: with height 10 and 4 rows per strip, strip 2 has rows 8
            // and 9 and stops at 10. The second test keeps a row from reaching past the buffer
            // when rowBytes and libtiff's strip size do not agree. The 64-bit product cannot wrap.
            const uint64_t r = uint64_t(s) * p.rowsPerStrip + k;
            if (r >= p.height || (uint64_t(k) + 1) * rowBytes > strip.size())
                break;
            store(uint32_t(r), strip.data() + size_t(k) * rowBytes);
        }
        if (progress != nullptr)
            progress(double(s) / double(strips));
        if (TiffEscapePressed()) {
            OSPSetLastErrorFormatted("User abort");
            aborted = true;
            return false;
        }
    }
    return true;
}

// An 8-bit grey or 24-bit page read into `image` at 1 / block of its size:
// each pixel the rounded average of the block × block pixels it covers (at
// the right and lower edges the pixels there are), the page's orientation
// applied. Rows are summed as the strips arrive, one reduced row at a time.
bool ReadAveragedPage(TIFF* tiff, const Page& p, DWORD bits, uint32_t block, size_t rowBytes, COIPImage* image,
                      const char* path, OSPPositionCallback progress, bool& aborted)
{
    // Rounded up so that the edge is kept: 1001 columns in blocks of 4 give 251, the last made of
    // a single column.
    const uint32_t width = (p.width + block - 1) / block;
    const uint32_t height = (p.height + block - 1) / block;
    if (!image->Create(path, width, height, p.xResolution, p.yResolution, bits))
        return false;
    const int channels = bits == 24 ? 3 : 1;
    // One running total per channel of one reduced row. With blocks of at most 8 × 8 a total is at
    // most 64 × 255 = 16320, far inside 32 bits.
    std::vector<uint32_t> sums(size_t(width) * size_t(channels), 0);
    uint32_t current = 0;  // the reduced row being summed, top down
    uint32_t rows = 0;     // source rows in it so far
    // Writes the finished row and clears the totals. With no rows summed it does nothing, which
    // matters for a flipped page: its first row belongs to the lowest block, so current changes
    // before there is anything to write.
    const auto flush = [&] {
        if (rows == 0)
            return;
        BYTE* row = image->GetBufferRow(height - 1 - current);
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t columns = std::min(block, p.width - x * block);
            // The number of pixels really summed, smaller at the edges: with height 10 and blocks
            // of 4 the lowest reduced row has only 2 source rows. Adding half of it rounds, so a
            // total of 10 over 4 pixels gives 12 / 4 = 3.
            const uint32_t count = columns * rows;
            for (int c = 0; c < channels; ++c) {
                // Red, green, blue to the row's blue, green, red.
                const size_t from = size_t(x) * size_t(channels) + size_t(channels == 3 ? 2 - c : c);
                row[size_t(x) * size_t(channels) + size_t(c)] = BYTE((sums[from] + count / 2) / count);
            }
        }
        std::fill(sums.begin(), sums.end(), 0u);
        rows = 0;
    };
    const bool done = ReadStrips(tiff, p, rowBytes, progress, aborted, [&](uint32_t r, const BYTE* data) {
        const uint32_t y = p.flip ? p.height - 1 - r : r;
        // Source rows of one block are neighbours whether the page runs down or up, so a changed
        // block number means the previous block is complete.
        if (y / block != current) {
            flush();
            current = y / block;
        }
        // Block by block along the row as it will show, no division a pixel.
        uint32_t* sum = sums.data();
        // The inner loop advances column; the outer step only moves sum on to the next reduced
        // pixel.
        for (uint32_t column = 0; column < p.width; sum += channels) {
            const uint32_t end = std::min(p.width, column + block);
            for (; column < end; ++column) {
                const BYTE* at = data + size_t(p.mirror ? p.width - 1 - column : column) * size_t(channels);
                for (int c = 0; c < channels; ++c)
                    sum[c] += at[c];
            }
        }
        ++rows;
    });
    if (!done)
        return false;
    // No later row follows the last block to trigger its flush, so it is written here.
    flush();
    return true;
}

}  // namespace

// Checks the byte order mark and the number 42 in that order: 49 49 2A 00 or 4D 4D 00 2A. BigTIFF
// files carry 43 and are not recognised.
BOOL OIPIsTiffFile(const char* path)
{
    COSPBufferedFile file(51200);
    if (path == nullptr || !file.OpenRead(path, _SH_DENYNO))
        return FALSE;
    BYTE magic[4] = {};
    if (file.ReadBytes(magic, 4) != 4)
        return FALSE;
    return (magic[0] == 'I' && magic[1] == 'I' && magic[2] == 0x2A && magic[3] == 0) ||
           (magic[0] == 'M' && magic[1] == 'M' && magic[2] == 0 && magic[3] == 0x2A);
}

int COIPTiffImageRead::GetPageCount(const char* path)
{
    Closer tiff{OpenTiff(path, "r")};
    if (tiff.tiff == nullptr)
        return 0;
    // Opening has already read the first directory, so the count starts at 1. Each further call
    // moves one on and returns 0 at the end or at a directory it cannot read.
    int pages = 1;
    while (TIFFReadDirectory(tiff.tiff))
        ++pages;
    return pages;
}

// page is the position in the file, while number receives what the page's own tag says. A page
// without the tag still gives TRUE, with number 0; FALSE means the file or page could not be
// reached.
BOOL COIPTiffImageRead::GetPageNumber(const char* path, DWORD page, WORD* number)
{
    if (number != nullptr)
        *number = 0;
    Closer tiff{OpenTiff(path, "r")};
    if (tiff.tiff == nullptr || !TIFFSetDirectory(tiff.tiff, tdir_t(page)))
        return FALSE;
    uint16_t first = 0;
    uint16_t total = 0;
    if (TIFFGetField(tiff.tiff, TIFFTAG_PAGENUMBER, &first, &total) && number != nullptr)
        *number = first;
    return TRUE;
}

CString COIPTiffImageRead::GetDescription(const char* path)
{
    Closer tiff{OpenTiff(path, "r")};
    char* text = nullptr;
    if (tiff.tiff == nullptr || !TIFFGetField(tiff.tiff, TIFFTAG_IMAGEDESCRIPTION, &text) || text == nullptr)
        return CString();
    // The text belongs to libtiff and goes away when the file closes, so it is copied into the
    // result before tiff is destroyed.
    return CString(text);
}

// The order is: tags, sample layout, palette, then pixels, either averaged or one to one. The
// picture is reset before the file is opened, so a failure does not bring back its former content.
BOOL COIPTiffImageRead::Read(const char* path, COIPImage* image, DWORD page, OSPPositionCallback progress)
{
    if (image == nullptr) {
        OSPSetLastErrorFormatted("NULL image pointer specified");
        return FALSE;
    }
    image->Reset();
    image->SetFileKind(5);
    m_aborted = false;
    TiffEscapePressed();
    Closer tiff{OpenTiff(path, "r")};
    if (tiff.tiff == nullptr) {
        OSPSetLastErrorFormatted("Unable to open %s file '%s'", "TIFF", path ? path : "");
        return FALSE;
    }
    Page p;
    if (!OpenPage(tiff.tiff, path, page, p))
        return FALSE;
    // Only these sample layouts are read; two 4-bit samples are not 8 bits.
    const bool supported =
        (p.samples == 1 && (p.bitsPerSample == 1 || p.bitsPerSample == 8)) || (p.samples == 3 && p.bitsPerSample == 8);
    const DWORD bits = DWORD(p.samples) * p.bitsPerSample;
    if (!supported) {
        OSPSetLastErrorFormatted("Unsupported color scheme (%lu bits per pixel)", static_cast<unsigned long>(bits));
        return FALSE;
    }
    // Colour rows are unpacked as red, green, blue side by side, which separate planes do not
    // give. With one sample per pixel the two arrangements are the same.
    if (bits == 24 && p.planar != PLANARCONFIG_CONTIG) {
        OSPSetLastErrorFormatted("Tiff image was stored in an incompatible image format");
        return FALSE;
    }
    std::unique_ptr<RGBQUAD[]> palette;
    DWORD entries = 0;
    if (bits == 24) {
        if (p.photometric != PHOTOMETRIC_RGB) {
            OSPSetLastErrorFormatted("Unable to retrieve color table from file");
            return FALSE;
        }
    } else if (bits == 1) {
        entries = 2;
        palette.reset(new RGBQUAD[2]);
        // The bits are stored as they are; the palette decides whether 0 shows white or black.
        const BYTE zero = p.photometric == PHOTOMETRIC_MINISWHITE ? 255 : 0;
        palette[0] = {zero, zero, zero, 0};
        palette[1] = {BYTE(255 - zero), BYTE(255 - zero), BYTE(255 - zero), 0};
    } else if (p.photometric == PHOTOMETRIC_MINISWHITE || p.photometric == PHOTOMETRIC_MINISBLACK) {
        entries = 256;
        palette.reset(new RGBQUAD[256]);
        // Min-is-white also keeps its bytes and gets a falling palette: index 0 shows as 255,
        // index 255 as 0.
        for (int i = 0; i < 256; ++i) {
            const BYTE v = p.photometric == PHOTOMETRIC_MINISWHITE ? BYTE(255 - i) : BYTE(i);
            palette[i] = {v, v, v, 0};
        }
    } else if (p.photometric == PHOTOMETRIC_PALETTE) {
        uint16_t* red = nullptr;
        uint16_t* green = nullptr;
        uint16_t* blue = nullptr;
        if (!TIFFGetField(tiff.tiff, TIFFTAG_COLORMAP, &red, &green, &blue)) {
            OSPSetLastErrorFormatted("Unable to retrieve color table from file");
            return FALSE;
        }
        // The colour map should hold 16-bit values, but some files store 8-bit ones. If none of
        // the 768 numbers exceeds 255 they are used directly; otherwise they are scaled, so 51400
        // becomes 51400 × 255 / 65535 = 200.
        bool eightBit = true;
        for (int i = 0; i < 256; ++i)
            eightBit = eightBit && red[i] <= 255 && green[i] <= 255 && blue[i] <= 255;
        const auto scale = [eightBit](uint16_t v) { return BYTE(eightBit ? v : uint32_t(v) * 255 / 65535); };
        entries = 256;
        palette.reset(new RGBQUAD[256]);
        for (int i = 0; i < 256; ++i)
            palette[i] = {scale(blue[i]), scale(green[i]), scale(red[i]), 0};
    } else {
        OSPSetLastErrorFormatted("Unable to retrieve color table from file");
        return FALSE;
    }
    // release() hands the table to the picture, which owns it from here on.
    if (palette)
        image->SetPalette(entries, palette.release());
    // The page's full size, also when the picture below is made smaller.
    m_fileWidth = p.width;
    m_fileHeight = p.height;
    // OpenPage guarantees a width of at least 1, so the subtraction cannot wrap. 10 pixels of 1
    // bit take 9 / 8 + 1 = 2 bytes.
    const size_t rowBytes = bits == 1 ? (size_t(p.width) - 1) / 8 + 1 : size_t(p.width) * (bits / 8);
    // Grey levels and colours average; palette indices and bits do not.
    const bool averages = bits == 24 || (bits == 8 && p.photometric != PHOTOMETRIC_PALETTE);
    // Doubles while the longer side, divided by the next block size and rounded up, is still
    // m_leastLongerSide or more, and stops at 8. For 3000 pixels and a least side of 1000, 2 gives
    // 1500 and 4 would give 750, so block is 2. A least side of 0 turns reduction off.
    uint32_t block = 1;
    if (m_leastLongerSide > 0 && averages) {
        const uint32_t longer = std::max(p.width, p.height);
        while (block < 8 && (longer + 2 * block - 1) / (2 * block) >= m_leastLongerSide)
            block *= 2;
    }
    if (block > 1) {
        if (!ReadAveragedPage(tiff.tiff, p, bits, block, rowBytes, image, path, progress, m_aborted))
            return FALSE;
        image->SetFileSize(OSPStatFileSize(path));
        if (bits == 8)
            OIPNormalizeGrayPalette(image, nullptr);
        return TRUE;
    }
    if (!image->Create(path, p.width, p.height, p.xResolution, p.yResolution, bits))
        return FALSE;
    const bool done = ReadStrips(tiff.tiff, p, rowBytes, progress, m_aborted, [&](uint32_t r, const BYTE* data) {
        // y counts from the top of the picture as shown, whereas buffer rows count from the
        // bottom.
        const DWORD y = p.flip ? p.height - 1 - r : r;
        if (bits == 24) {
            // Red, green, blue to the row's blue, green, red, as SetPixelRGB
            // stores them, without a call per pixel.
            BYTE* row = image->GetBufferRow(p.height - 1 - y);
            for (uint32_t x = 0; x < p.width; ++x) {
                BYTE* pixel = row + 3 * size_t(p.mirror ? p.width - 1 - x : x);
                pixel[0] = data[3 * x + 2];
                pixel[1] = data[3 * x + 1];
                pixel[2] = data[3 * x];
            }
            return;
        }
        for (uint32_t x = 0; x < p.width; ++x) {
            const DWORD column = p.mirror ? p.width - 1 - x : x;
            if (bits == 24)
                image->SetPixelRGB(column, y, data[3 * x], data[3 * x + 1], data[3 * x + 2]);
            else if (bits == 8)
                image->SetPixelIndex(column, y, data[x]);
            else
                image->SetBit(column, y, (data[x / 8] >> (7 - x % 8)) & 1);
        }
    });
    if (!done)
        return FALSE;
    image->SetFileSize(OSPStatFileSize(path));
    if (bits == 8)
        OIPNormalizeGrayPalette(image, nullptr);
    return TRUE;
}

// Accepts one 16-bit grey sample per pixel and nothing else; Read refuses such pages, so the
// caller has to choose the right method. The page is read at full size.
BOOL COIPTiffImageRead::Read16(const char* path, COIPImage16Bit* image, DWORD page, OSPPositionCallback progress)
{
    if (image == nullptr) {
        OSPSetLastErrorFormatted("NULL image pointer specified");
        return FALSE;
    }
    image->Reset();
    m_aborted = false;
    TiffEscapePressed();
    Closer tiff{OpenTiff(path, "r")};
    if (tiff.tiff == nullptr) {
        OSPSetLastErrorFormatted("Unable to open %s file '%s'", "TIFF", path ? path : "");
        return FALSE;
    }
    Page p;
    if (!OpenPage(tiff.tiff, path, page, p))
        return FALSE;
    if (!(p.samples == 1 && p.bitsPerSample == 16) ||
        (p.photometric != PHOTOMETRIC_MINISWHITE && p.photometric != PHOTOMETRIC_MINISBLACK)) {
        OSPSetLastErrorFormatted("Unsupported color scheme (%lu bits per pixel, %lu photometric",
                                 static_cast<unsigned long>(DWORD(p.samples) * p.bitsPerSample),
                                 static_cast<unsigned long>(p.photometric));
        return FALSE;
    }
    if (!image->Create(p.width, LONG(p.height), p.width, 16, p.xResolution, p.yResolution))
        return FALSE;
    return ReadStrips(tiff.tiff, p, size_t(p.width) * 2, progress, m_aborted, [&](uint32_t r, const BYTE* data) {
        // GetRow counts from the bottom, so the file's first row goes to height - 1, or to 0 when
        // the page is flipped.
        const LONG row = LONG(p.flip ? r : p.height - 1 - r);
        uint16_t* target = image->GetRow(row);
        for (uint32_t x = 0; x < p.width; ++x) {
            uint16_t v;
            // The strip is a plain byte buffer, so each value is copied out instead of being read
            // through a cast pointer. libtiff has already put the bytes in the machine's order.
            std::memcpy(&v, data + 2 * size_t(x), 2);
            target[p.mirror ? p.width - 1 - x : x] = v;
        }
    }) ? TRUE : FALSE;
}

namespace {

// A temporary file beside the target, renamed over it on success.
std::string TemporaryBeside(const char* path)
{
    return std::string(path) + ".tmp-" + std::to_string(getpid());
}

void SetCommonTags(TIFF* tiff, uint32_t width, uint32_t height, LONG xResolution, LONG yResolution, WORD compression,
                   const CString& description, const CString& artist)
{
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(yResolution));
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(xResolution));
    // Promises the top row first, so the row functions have to turn the picture's bottom-up rows.
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, uint16_t(compression));
    TIFFSetField(tiff, TIFFTAG_IMAGEDESCRIPTION, description.GetString());
    TIFFSetField(tiff, TIFFTAG_ARTIST, artist.GetString());
    TIFFSetField(tiff, TIFFTAG_SOFTWARE, "Orvane Imaging Package");
    // WriteRows depends on this: with one row per strip the strip number is the row number, and
    // TIFFStripSize is the length of one row.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(1));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
}

// Rows as strips, one row each; row(i, buffer) fills strip i.
template <class Row>
BOOL WriteRows(TIFF* tiff, const char* path, const std::string& temporary, uint32_t height, bool& aborted,
               OSPPositionCallback progress, const Row& row)
{
    // libtiff works this out from width, bits and samples, so callers set those tags first. row
    // may fill at most this many bytes.
    const tmsize_t size = TIFFStripSize(tiff);
    std::vector<BYTE> strip;
    try {
        strip.resize(size_t(std::max<tmsize_t>(size, 1)));
    } catch (const std::bad_alloc&) {
        TIFFClose(tiff);
        std::remove(temporary.c_str());
        OSPSetLastErrorFormatted("Out of memory");
        return FALSE;
    }
    for (uint32_t i = 0; i < height; ++i) {
        row(i, strip.data());
        if (TIFFWriteEncodedStrip(tiff, i, strip.data(), size) < 0) {
            TIFFClose(tiff);
            std::remove(temporary.c_str());
            OSPSetLastErrorFormatted("Unable to save %s file '%s'", "TIFF", path);
            return FALSE;
        }
        if (progress != nullptr)
            progress(double(i) / double(height));
        if (TiffEscapePressed()) {
            TIFFClose(tiff);
            std::remove(temporary.c_str());
            OSPSetLastErrorFormatted("User abort");
            aborted = true;
            return FALSE;
        }
    }
    // Closing writes out what is still pending, including the page's directory, so it has to come
    // before the rename.
    TIFFClose(tiff);
    if (std::rename(temporary.c_str(), path) != 0) {
        std::remove(temporary.c_str());
        OSPSetLastErrorFormatted("Unable to save %s file '%s'", "TIFF", path);
        return FALSE;
    }
    return TRUE;
}

}  // namespace

// A missing or invalid picture or a null path returns FALSE without setting an error text. Values
// are stored as min-is-black.
BOOL COIPTiffImageWrite::Write16(const char* path, const COIPImage16Bit* image, OSPPositionCallback progress)
{
    m_aborted = false;
    if (image == nullptr || !image->IsValid() || path == nullptr)
        return FALSE;
    TiffEscapePressed();
    const std::string temporary = TemporaryBeside(path);
    TIFF* tiff = OpenTiff(temporary.c_str(), "w");
    if (tiff == nullptr) {
        OSPSetLastErrorFormatted("Unable to save %s file '%s'", "TIFF", path);
        return FALSE;
    }
    const uint32_t width = image->GetWidth();
    const uint32_t height = uint32_t(image->GetHeight());
    SetCommonTags(tiff, width, height, image->GetXResolution(), image->GetYResolution(), m_compression, m_description,
                  m_artist);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    return WriteRows(tiff, path, temporary, height, m_aborted, progress, [&](uint32_t i, BYTE* strip) {
        // The file's row 0 is the picture's last row. Width × 2 bytes is exactly one strip here.
        std::memcpy(strip, image->GetRow(LONG(height - 1 - i)), size_t(width) * 2);
    });
}

// Pixels are stored at their own depth, so unlike the JPEG writer it needs no converted copy. The
// file kind is set before the file is created, the file size only after the write has succeeded.
BOOL COIPTiffImageWrite::Write(const char* path, COIPImage* image, OSPPositionCallback progress)
{
    m_aborted = false;
    if (image == nullptr || !image->IsValid() || path == nullptr)
        return FALSE;
    image->SetFileKind(5);
    TiffEscapePressed();
    const std::string temporary = TemporaryBeside(path);
    TIFF* tiff = OpenTiff(temporary.c_str(), "w");
    if (tiff == nullptr) {
        OSPSetLastErrorFormatted("Unable to save %s file '%s'", "TIFF", path);
        return FALSE;
    }
    const uint32_t width = image->GetWidth();
    const uint32_t height = image->GetHeight();
    const DWORD bits = image->GetBitsPerPixel();
    SetCommonTags(tiff, width, height, image->GetXResolution(), image->GetYResolution(), m_compression, m_description,
                  m_artist);
    uint16_t photometric = PHOTOMETRIC_RGB;
    std::vector<uint16_t> colourMap;
    if (bits == 1) {
        // Starts zeroed, so an entry that is not filled in counts as black. Only its red decides:
        // 0 means bit 0 is black. The bits are written unchanged, and the tag tells readers how to
        // show them.
        RGBQUAD first{};
        image->GetPaletteEntry(0, &first);
        photometric = first.rgbRed == 0 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_MINISWHITE;
    } else if (bits == 8 && image->HasGrayscalePalette()) {
        // With a grey palette the indices are written as grey levels and no colour map is needed.
        photometric = PHOTOMETRIC_MINISBLACK;
    } else if (bits == 8) {
        photometric = PHOTOMETRIC_PALETTE;
        // 16-bit colour map values, as TIFF defines them: others show our
        // palette pages in their colours, and our reader takes them back.
        colourMap.assign(3 * 256, 0);
        for (DWORD i = 0; i < std::min<DWORD>(image->GetPaletteCount(), 256); ++i) {
            const RGBQUAD& entry = image->GetPalette()[i];
            // 257 spreads 0 to 255 over 0 to 65535 exactly: 200 becomes 51400, which Read scales
            // back to 200. Even the smallest nonzero level, 1, becomes 257, so Read does not
            // mistake the map for an 8-bit one.
            colourMap[i] = uint16_t(entry.rgbRed * 257);
            colourMap[256 + i] = uint16_t(entry.rgbGreen * 257);
            colourMap[512 + i] = uint16_t(entry.rgbBlue * 257);
        }
    }
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(bits == 1 ? 1 : 8));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(bits == 24 ? 3 : 1));
    if (!colourMap.empty())
        TIFFSetField(tiff, TIFFTAG_COLORMAP, colourMap.data(), colourMap.data() + 256, colourMap.data() + 512);
    // The same length as a strip at each of these depths, so the copy below fills it exactly.
    const size_t rowBytes = bits == 1 ? (size_t(width) + 7) / 8 : size_t(width) * (bits / 8);
    const BOOL written = WriteRows(tiff, path, temporary, height, m_aborted, progress, [&](uint32_t i, BYTE* strip) {
        const BYTE* row = image->GetBufferRow(height - 1 - i);
        if (bits == 24) {
            for (uint32_t x = 0; x < width; ++x) {
                // The picture keeps blue first, TIFF's RGB wants red first.
                strip[3 * x] = row[3 * x + 2];
                strip[3 * x + 1] = row[3 * x + 1];
                strip[3 * x + 2] = row[3 * x];
            }
        } else {
            std::memcpy(strip, row, rowBytes);
        }
    });
    if (written)
        image->SetFileSize(OSPStatFileSize(path));
    return written;
}
