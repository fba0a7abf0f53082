/*
 * Decodes run-length coded PCX files with 1, 8 or 24 bits per pixel into a picture, and offers a
 * quick test of the first byte. The reader checks the header before it creates the picture, then
 * unpacks one line at a time, all planes together, and spreads it over the pixels. Pixel data that
 * ends early is filled up with zeros instead of failing. The palette is set last, from the header
 * for 1 bit and from the end of the file for 8 bits.
 */
#include <cstring>
#include <memory>
#include <new>

#include "imaging/image.h"
#include "imaging/pcx_file.h"
#include "platform/crt_file.h"
#include "platform/ui/async_key_state.h"
#include "platform/ui/win_messages.h"
#include "utility/buffered_file.h"
#include "utility/translator.h"

namespace {

constexpr int kPcxBufferSize = 51200;

// One run-length line of exactly `length` bytes; a run that crosses the end
// of the line is cut there. Bytes past the end of the file read as 0: once
// it is reached the rest of the line, and every later line, is zeros.
void DecodeLine(COSPBufferedFile& file, BYTE* line, size_t length, bool& ended)
{
    // Once a read fails, ended stays set and the file is not asked again.
    const auto NextByte = [&file, &ended]() -> BYTE {
        BYTE byte = 0;
        if (ended || !file.ReadByte(byte)) {
            ended = true;
            return 0;
        }
        return byte;
    };
    size_t at = 0;
    while (at < length) {
        if (ended) {
            std::memset(line + at, 0, length - at);
            return;
        }
        const BYTE c = NextByte();
        if (c < 0xC0) {
            line[at++] = c;
            continue;
        }
        const size_t count = c & 0x3F;
        const BYTE value = NextByte();
        for (size_t i = 0; i < count && at < length; ++i)
            line[at++] = value;
    }
}

}  // namespace

// Looks at one byte only, so other files beginning with 0A pass as well; Read makes the stricter
// checks.
BOOL OIPIsPcxFile(const char* path)
{
    COSPBufferedFile file(kPcxBufferSize);
    if (path == nullptr || !file.OpenRead(path, _SH_DENYNO))
        return FALSE;
    BYTE first = 0;
    return file.ReadByte(first) && first == 0x0A;
}

// FALSE can also come after the pixels are stored, for instance when the 8-bit colour table is
// missing. m_done becomes true only at the very end, with the palette in place.
BOOL COIPPcxImageRead::Read(const char* path, COIPImage* image, OSPPositionCallback progress)
{
    if (image == nullptr) {
        OSPSetLastErrorFormatted("NULL image pointer specified");
        return FALSE;
    }
    image->Reset();
    image->SetFileKind(2);
    m_done = false;
    m_aborted = false;
    GetAsyncKeyState(static_cast<int>(VK_ESCAPE));  // forget presses from before
    const char* name = path ? path : "";
    COSPBufferedFile file(kPcxBufferSize);
    if (path == nullptr || !file.OpenRead(path, _SH_DENYNO)) {
        OSPSetLastErrorFormatted("Unable to open %s file '%s'", "PCX", name);
        return FALSE;
    }
    BYTE bytes[sizeof(OIPPcxHeader)];
    if (file.ReadBytes(bytes, sizeof bytes) != int(sizeof bytes)) {
        OSPSetLastErrorFormatted("Unable to read the image header in file '%s'", name);
        return FALSE;
    }
    // The header is copied as raw bytes, so the struct must match the file's layout byte for byte.
    // m_header is overwritten even when a check below refuses the file.
    std::memcpy(&m_header, bytes, sizeof bytes);
    const OIPPcxHeader& h = m_header;
    if (h.manufacturer != 10) {
        OSPSetLastErrorFormatted("Invalid %s file identifier (%lx)!", "PCX", static_cast<unsigned long>(h.manufacturer));
        return FALSE;
    }
    if (h.encoding != 1) {
        OSPSetLastErrorFormatted("Invalid %s encoding (%lu)!", "PCX", static_cast<unsigned long>(h.encoding));
        return FALSE;
    }
    if (h.bitsPerPixel == 0) {
        OSPSetLastErrorFormatted("Invalid bits-per-pixel (%lu)", 0ul);
        return FALSE;
    }
    if (h.planes == 0 || h.planes > 4) {
        OSPSetLastErrorFormatted("Unsupported number of bit planes (%lu)", static_cast<unsigned long>(h.planes));
        return FALSE;
    }
    // The colour depth is the product: 3 planes of 8 bits and 1 plane of 24 both give 24.
    const DWORD bits = DWORD(h.planes) * h.bitsPerPixel;
    if (bits != 1 && bits != 8 && bits != 24) {
        OSPSetLastErrorFormatted("Unsupported number of color bits (%lu)", static_cast<unsigned long>(bits));
        return FALSE;
    }
    // 2 planes of 4 bits also make 8, but the pixel loop takes one whole byte as an index.
    if (bits == 8 && h.planes > 1) {
        OSPSetLastErrorFormatted("Unsupported number of color bits (%lu)", 8ul);
        return FALSE;
    }
    // Width and height come from signed corners: zero, negative or huge
    // sizes are refused before the picture is made.
    const int64_t width = int64_t(h.xmax) - h.xmin + 1;
    const int64_t height = int64_t(h.ymax) - h.ymin + 1;
    if (width <= 0 || height <= 0) {
        OSPSetLastErrorFormatted("Invalid image dimensions (%lux%lu)", static_cast<unsigned long>(width < 0 ? 0 : width),
                                 static_cast<unsigned long>(height < 0 ? 0 : height));
        return FALSE;
    }
    // Each plane's line must hold the width's pixels: a shorter one (zero in
    // damaged files) would be decoded from bytes that are not there, and a
    // line of no bytes never reaches the end of the file, so a huge picture
    // is then filled a pixel at a time.
    const uint64_t planeBytes = (uint64_t(width) * h.bitsPerPixel + 7) / 8;
    if (h.bytesPerLine < planeBytes) {
        OSPSetLastErrorFormatted("Invalid bytes per line (%lu)", static_cast<unsigned long>(h.bytesPerLine));
        return FALSE;
    }
    m_width = DWORD(width);
    m_height = DWORD(height);
    m_bitsPerPixel = bits;
    // A zeroed palette for now; the real colours are set after the pixels, because the 256-colour
    // table is at the end of the file.
    if (bits == 8)
        image->SetPalette(256, new (std::nothrow) RGBQUAD[256]());
    else if (bits == 1)
        image->SetPalette(2, new (std::nothrow) RGBQUAD[2]());
    if (!image->Create(path, m_width, m_height, h.horizontalResolution, h.verticalResolution, bits))
        return FALSE;
    const size_t bytesPerLine = h.bytesPerLine;
    // One decoded line holds the planes one after the other, each bytesPerLine long, padding
    // included.
    const size_t lineLength = size_t(h.planes) * bytesPerLine;
    std::unique_ptr<BYTE[]> line(new (std::nothrow) BYTE[lineLength + 1]());
    if (!line) {
        OSPSetLastErrorFormatted("Out of memory");
        return FALSE;
    }
    const auto byteAt = [&](size_t index) -> BYTE { return index < lineLength ? line[index] : 0; };
    bool ended = false;
    for (DWORD i = 0; i < m_height; ++i) {
        // Taken before decoding: the line in which the file ends may still begin with real bytes
        // and has to go through the pixel loop. Only the lines after it are cleared whole.
        const bool endedBefore = ended;  // then the whole line is zeros
        DecodeLine(file, line.get(), lineLength, ended);
        if (GetAsyncKeyState(static_cast<int>(VK_ESCAPE)) & 1) {
            OSPSetLastErrorFormatted("User abort");
            m_aborted = true;
            return FALSE;
        }
        // Reports the rows before this one: with 4 rows the values are 0, 0.25, 0.5 and 0.75.
        if (progress != nullptr)
            progress(double(i) / double(m_height));
        if (endedBefore) {
            // Past the end of the file every pixel is 0: the row is cleared at once.
            const size_t bytes = bits == 1 ? (size_t(m_width) + 7) / 8 : size_t(m_width) * (bits / 8);
            // Buffer rows count from the bottom while the Set calls below count from the top, so
            // line i is buffer row m_height - 1 - i.
            std::memset(image->GetBufferRow(m_height - 1 - i), 0, bytes);
            continue;
        }
        // One plane of 24 bits holds red, green, blue side by side. Otherwise red, green and blue
        // are read one plane apart: with bytesPerLine 100, pixel 5 comes from bytes 5, 105 and
        // 205. For 1 bit the leftmost pixel is the highest bit, so pixel 10 is bit 5 of byte 1.
        for (DWORD x = 0; x < m_width; ++x) {
            if (bits == 24 && h.planes == 1)
                image->SetPixelRGB(x, i, byteAt(3 * size_t(x)), byteAt(3 * size_t(x) + 1), byteAt(3 * size_t(x) + 2));
            else if (bits == 24)
                image->SetPixelRGB(x, i, byteAt(x), byteAt(x + bytesPerLine), byteAt(x + 2 * bytesPerLine));
            else if (bits == 8)
                image->SetPixelIndex(x, i, byteAt(x));
            else
                image->SetBit(x, i, (byteAt(x / 8) >> (7 - x % 8)) & 1);
        }
    }
    if (bits == 1) {
        auto* palette = new (std::nothrow) RGBQUAD[2];
        if (palette == nullptr) {
            OSPSetLastErrorFormatted("Out of memory");
            return FALSE;
        }
        // The header stores red, green, blue; RGBQUAD begins with blue.
        for (int k = 0; k < 2; ++k)
            palette[k] = {h.colourMap[3 * k + 2], h.colourMap[3 * k + 1], h.colourMap[3 * k], 0};
        image->SetPalette(2, palette);
    } else if (bits == 8) {
        BYTE marker = 0;
        // The table is found from the end, 1 marker byte plus 256 × 3 colour bytes = 769, so it
        // does not matter where decoding stopped. A pixel area cut short with no table behind it
        // fails here, although the missing pixels were filled with zeros.
        if (file.SeekFromEnd(-769) < 0 || !file.ReadByte(marker) || marker != 12) {
            OSPSetLastErrorFormatted("Invalid color table detected");
            return FALSE;
        }
        auto* palette = new (std::nothrow) RGBQUAD[256];
        if (palette == nullptr) {
            OSPSetLastErrorFormatted("Out of memory");
            return FALSE;
        }
        for (DWORD k = 0; k < 256; ++k) {
            BYTE rgb[3];
            if (file.ReadBytes(rgb, 3) != 3) {
                // The table still belongs to this function; after SetPalette below it is the
                // picture's.
                delete[] palette;
                OSPSetLastErrorFormatted("Unable to read past color %lu in file '%s'", static_cast<unsigned long>(k),
                                         name);
                return FALSE;
            }
            palette[k] = {rgb[2], rgb[1], rgb[0], 0};
        }
        image->SetPalette(256, palette);
    }
    file.Close();
    image->SetFileSize(OSPStatFileSize(path));
    m_done = true;
    return TRUE;
}
