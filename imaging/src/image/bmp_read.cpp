#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "imaging/bmp_file.h"
#include "imaging/image.h"
#include "platform/crt_file.h"
#include "platform/ui/async_key_state.h"
#include "platform/ui/message_box.h"
#include "platform/ui/win_messages.h"
#include "utility/buffered_file.h"
#include "utility/translator.h"

namespace {

constexpr int kBufferSize = 51200;

bool EscapePressed()
{
    return (GetAsyncKeyState(static_cast<int>(VK_ESCAPE)) & 1) != 0;
}

}  // namespace

BOOL OIPIsBmpFile(const char* path)
{
    COSPBufferedFile file(64);
    if (path == nullptr || !file.OpenRead(path, _SH_DENYNO))
        return FALSE;
    char magic[2] = {};
    return file.ReadBytes(magic, 2) == 2 && magic[0] == 'B' && magic[1] == 'M';
}

// Fills one row buffer from 8-bit run-length data. A file that ends inside
// the data fails the row instead of waiting for a marker that never comes.
class COIPBmpRowDecoder {
public:
    COIPBmpRowDecoder(COSPBufferedFile& file, COIPBmpImageRead& reader) : m_file(file), m_reader(reader) {}

    bool Decode(BYTE* row, size_t length)
    {
        if (m_reader.m_endOfBitmap) {
            std::memset(row, 0, length);
            return true;
        }
        size_t at = 0;
        for (;;) {
            BYTE pair[2];
            if (m_file.ReadBytes(pair, 2) != 2)
                return Truncated();
            if (pair[0] > 0) {
                for (int i = 0; i < pair[0]; ++i, ++at)
                    if (at < length)
                        row[at] = pair[1];
                continue;
            }
            switch (pair[1]) {
            case 0: return true;
            case 1: m_reader.m_endOfBitmap = true; return true;
            case 2: {
                BYTE delta[2] = {0, 0};
                if (m_file.ReadBytes(delta, 2) != 2)
                    return Truncated();
                OSPSetLastErrorFormatted("Unsupported escape sequence %d,%d", delta[0], delta[1]);
                return false;
            }
            default: {
                const int count = pair[1];
                BYTE literal[256];
                const int padded = count + (count & 1);
                if (m_file.ReadBytes(literal, static_cast<unsigned>(padded)) != padded)
                    return Truncated();
                for (int i = 0; i < count; ++i, ++at)
                    if (at < length)
                        row[at] = literal[i];
                break;
            }
            }
        }
    }

private:
    bool Truncated()
    {
        OSPSetLastErrorFormatted("Unable to read the image from the file '%s'", m_file.GetFileName().GetString());
        return false;
    }

    COSPBufferedFile& m_file;
    COIPBmpImageRead& m_reader;
};

BOOL COIPBmpImageRead::Read(const char* path, COIPImage* image, OSPPositionCallback progress)
{
    if (image == nullptr) {
        OSPSetLastErrorFormatted("NULL image pointer specified");
        return FALSE;
    }
    image->Reset();
    m_done = false;
    m_aborted = false;
    m_endOfBitmap = false;
    image->SetFileKind(1);
    EscapePressed();  // forget presses from before
    const char* name = path ? path : "";
    COSPBufferedFile file(kBufferSize);
    if (path == nullptr || !file.OpenRead(path, _SH_DENYNO)) {
        OSPSetLastErrorFormatted("Unable to open %s file '%s'", "BMP", name);
        return FALSE;
    }
    BITMAPFILEHEADER& fh = m_fileHeader;
    BITMAPINFOHEADER& ih = m_infoHeader;
    // The two headers as they lie in the file (little-endian, as this host
    // is); the file header's fields are not aligned, so they are copied in.
    BYTE fileBytes[sizeof(BITMAPFILEHEADER)];
    BYTE infoBytes[sizeof(BITMAPINFOHEADER)];
    if (file.ReadBytes(fileBytes, sizeof fileBytes) != int(sizeof fileBytes) ||
        file.ReadBytes(infoBytes, sizeof infoBytes) != int(sizeof infoBytes)) {
        OSPSetLastErrorFormatted("Unable to read the image header in file '%s'", name);
        return FALSE;
    }
    std::memcpy(&fh, fileBytes, sizeof fileBytes);
    std::memcpy(&ih, infoBytes, sizeof infoBytes);
    if (fh.bfType != 0x4D42) {
        OSPSetLastErrorFormatted("Invalid %s file identifier (%lx)!", "BMP", static_cast<unsigned long>(fh.bfType));
        return FALSE;
    }
    if (ih.biSize != 40) {
        const CString text = OSPTranslate(
            "WARNING!  An non-standard sized header was found!\nAn invalid image could result!\n\nDo you want to "
            "read the image anyway?");
        const CString caption = OSPTranslate("Different sized header information");
        if (MessageBox(nullptr, text, caption, MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) != IDYES) {
            OSPSetLastErrorFormatted("Unsupported %s version", "BMP");
            return FALSE;
        }
    }
    if (ih.biPlanes != 1) {
        OSPSetLastErrorFormatted("Unsupported number of bit planes (%lu)", static_cast<unsigned long>(ih.biPlanes));
        return FALSE;
    }
    if (ih.biCompression == 2) {
        OSPSetLastErrorFormatted("Unsupported compression");
        return FALSE;
    }
    const DWORD bits = ih.biBitCount;
    if (bits != 1 && bits != 8 && bits != 24) {
        OSPSetLastErrorFormatted("Unsupported number of colors (%lu)",
                                 bits < 32 ? (1ul << bits) : 0xFFFFFFFFul);
        return FALSE;
    }
    // A colour table longer than the depth allows comes only from damaged
    // files; it would be read into a palette of that length.
    if (bits < 24 && ih.biClrUsed > (1u << bits)) {
        OSPSetLastErrorFormatted("Unsupported number of colors (%lu)", static_cast<unsigned long>(ih.biClrUsed));
        return FALSE;
    }
    m_bitsPerPixel = bits;
    DWORD height = static_cast<DWORD>(ih.biHeight);
    bool topDown = false;
    if (height > 2000000000u) {
        height = static_cast<DWORD>(-static_cast<int64_t>(ih.biHeight));
        topDown = true;
    }
    const DWORD width = static_cast<DWORD>(ih.biWidth);
    const uint64_t unpaddedRow = bits == 1 ? (uint64_t(width) + 7) / 8 : uint64_t(width) * (bits / 8);
    const uint64_t fileRow = (unpaddedRow + 3) / 4 * 4;
    // Sizes no image may have are refused by Create, before anything is read.
    if (width == 0 || height == 0 || fileRow * height > kOIPMaxImageBytes) {
        image->Create(path, width, height, ih.biXPelsPerMeter, ih.biYPelsPerMeter, bits);
        return FALSE;
    }
    // The colour table is read before the picture's memory is taken.
    std::unique_ptr<RGBQUAD[]> palette;
    DWORD entries = 0;
    file.Seek(static_cast<int>(14 + ih.biSize));
    if (bits <= 8) {
        entries = ih.biClrUsed != 0 ? ih.biClrUsed : (1u << bits);
        palette.reset(new (std::nothrow) RGBQUAD[entries]);
        if (!palette) {
            OSPSetLastErrorFormatted("Out of memory");
            return FALSE;
        }
        for (DWORD i = 0; i < entries; ++i) {
            if (file.ReadBytes(&palette[i], 4) != 4) {
                OSPSetLastErrorFormatted("Unable to read past color %lu in file '%s'", static_cast<unsigned long>(i),
                                         name);
                return FALSE;
            }
        }
    }
    // Plain rows must all be in the file: a short file is refused before
    // memory for a picture it cannot fill is taken.
    if (ih.biCompression == 0 && uint64_t(fh.bfOffBits) + fileRow * height > OSPStatFileSize(path)) {
        OSPSetLastErrorFormatted("Unable to read the image from the file '%s'", name);
        return FALSE;
    }
    if (!image->Create(path, width, height, ih.biXPelsPerMeter, ih.biYPelsPerMeter, bits))
        return FALSE;
    image->SetResolutionPPM(ih.biXPelsPerMeter, ih.biYPelsPerMeter);
    if (bits <= 8)
        image->SetPalette(entries, palette.release());

    file.Seek(static_cast<int>(fh.bfOffBits));
    const size_t unpadded = bits == 1 ? (size_t(width) + 7) / 8 : size_t(width) * (bits / 8);
    const size_t rowLength = (unpadded + 3) / 4 * 4;
    std::unique_ptr<BYTE[]> row(new (std::nothrow) BYTE[rowLength]());
    if (!row) {
        OSPSetLastErrorFormatted("Out of memory");
        return FALSE;
    }
    // Plain rows are read straight from the file, a row a call; run-length
    // data goes through the buffer in small pieces.
    const bool runLength = ih.biCompression != 0;
    COIPBmpRowDecoder decoder(file, *this);
    for (DWORD r = 0; r < height; ++r) {
        if (runLength) {
            if (!decoder.Decode(row.get(), rowLength))
                return FALSE;
        } else if (file.ReadDirect(row.get(), static_cast<unsigned>(rowLength)) != static_cast<int>(rowLength)) {
            // A file that ends early would keep the previous row's bytes.
            OSPSetLastErrorFormatted("Unable to read the image from the file '%s'", name);
            return FALSE;
        }
        if (EscapePressed()) {
            OSPSetLastErrorFormatted("User abort");
            m_aborted = true;
            return FALSE;
        }
        if (progress != nullptr)
            progress(double(r) / double(height));
        // File and image rows have the same layout: the row is copied whole.
        const DWORD bufferRow = topDown ? height - 1 - r : r;
        std::memcpy(image->GetBufferRow(bufferRow), row.get(), unpadded);
    }
    file.Close();
    image->SetFileSize(OSPStatFileSize(path));
    m_done = true;
    return TRUE;
}
