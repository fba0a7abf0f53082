/*
 * Saves an image as an uncompressed BMP in one forward pass, then goes back to fill in two header
 * fields. The headers are written first with the pixel offset and file size still zero, followed
 * by the palette and the rows in buffer order. Both values are patched in once they are known. Any
 * failure after the file has been opened closes and deletes it, so no partial picture stays
 * behind.
 */
#include <cstring>

#include "imaging/bmp_file.h"
#include "imaging/image.h"
#include "platform/crt_file.h"
#include "platform/file_system.h"
#include "platform/ui/async_key_state.h"
#include "platform/ui/win_messages.h"
#include "utility/buffered_file.h"
#include "utility/translator.h"

namespace {

template <class T>
bool WriteField(COSPBufferedFile& file, T value)
{
    // The lowest byte goes first, whatever the host's order and struct padding: 0x4D42 becomes 42
    // 4D, the letters "BM". The unsigned cast keeps the shifts of negative LONG values well
    // defined.
    BYTE bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<BYTE>(static_cast<std::make_unsigned_t<T>>(value) >> (8 * i));
    return file.WriteBytes(bytes, sizeof bytes) == static_cast<int>(sizeof bytes);
}

}  // namespace

BOOL COIPBmpImageWrite::Write(const char* path, COIPImage* image, OSPPositionCallback progress)
{
    GetAsyncKeyState(static_cast<int>(VK_ESCAPE));  // forget presses from before
    m_aborted = false;
    if (image == nullptr || !image->IsValid()) {
        OSPSetLastErrorFormatted("NULL image pointer specified");
        return FALSE;
    }
    image->SetFileKind(1);
    const char* name = path ? path : "";
    COSPBufferedFile file(51200);
    if (path == nullptr || !file.OpenWrite(path, _SH_DENYRW, TRUE)) {
        OSPSetLastErrorFormatted("Unable to save %s file '%s'", "BMP", name);
        return FALSE;
    }
    // Closes before deleting, since Windows may refuse to delete a file that is still open.
    // Callers set the error text first.
    const auto fail = [&] {
        file.Close();
        DeleteFile(path);
        return FALSE;
    };
    m_bitsPerPixel = image->GetBitsPerPixel();
    BITMAPFILEHEADER& fh = m_fileHeader;
    BITMAPINFOHEADER& ih = m_infoHeader;
    fh = {0x4D42, 0, 0, 0, 0};
    // Zeroing also leaves biCompression at 0, which marks plain rows.
    ih = {};
    ih.biSize = 40;
    ih.biWidth = static_cast<LONG>(image->GetWidth());
    // A positive height means bottom-up rows, so buffer row 0 is the picture's lowest line.
    ih.biHeight = static_cast<LONG>(image->GetHeight());
    ih.biPlanes = 1;
    ih.biBitCount = static_cast<WORD>(m_bitsPerPixel);
    image->GetResolutionPPM(&ih.biXPelsPerMeter, &ih.biYPelsPerMeter);
    const DWORD entries = m_bitsPerPixel <= 8 ? image->GetPaletteCount() : 0;
    ih.biClrUsed = ih.biClrImportant = entries;
    if (!WriteField(file, fh.bfType) || !WriteField(file, fh.bfSize) || !WriteField(file, fh.bfReserved1) ||
        !WriteField(file, fh.bfReserved2) || !WriteField(file, fh.bfOffBits) || !WriteField(file, ih.biSize) ||
        !WriteField(file, ih.biWidth) || !WriteField(file, ih.biHeight) || !WriteField(file, ih.biPlanes) ||
        !WriteField(file, ih.biBitCount) || !WriteField(file, ih.biCompression) ||
        !WriteField(file, ih.biSizeImage) || !WriteField(file, ih.biXPelsPerMeter) ||
        !WriteField(file, ih.biYPelsPerMeter) || !WriteField(file, ih.biClrUsed) ||
        !WriteField(file, ih.biClrImportant)) {
        OSPSetLastErrorFormatted("Unable to write the image header in file '%s'", name);
        return fail();
    }
    for (DWORD i = 0; i < entries; ++i) {
        RGBQUAD entry{};
        image->GetPaletteEntry(i, &entry);
        if (file.WriteBytes(&entry, 4) != 4) {
            OSPSetLastErrorFormatted("Unable to write color palette data to the file '%s'", name);
            return fail();
        }
    }
    // The headers take 14 + 40 bytes and each palette entry 4, so 256 entries put the pixels at
    // 1078.
    fh.bfOffBits = static_cast<DWORD>(file.GetPosition());
    const DWORD height = image->GetHeight();
    for (DWORD i = 0; i < height; ++i) {
        if (GetAsyncKeyState(static_cast<int>(VK_ESCAPE)) & 1) {
            OSPSetLastErrorFormatted("User abort");
            m_aborted = true;
            return fail();
        }
        if (progress != nullptr)
            progress(double(i) / double(height));
        // Rows go straight to the file, a row a call.
        if (file.WriteDirect(image->GetBufferRow(i), image->GetStride()) != static_cast<int>(image->GetStride())) {
            OSPSetLastErrorFormatted("Unable to write the image to the file '%s'", name);
            return fail();
        }
    }
    // bfOffBits follows fields of 2, 4, 2 and 2 bytes. The flush must come before the size is
    // asked for by path, or bytes still buffered would not be counted.
    file.Seek(10);
    if (!WriteField(file, fh.bfOffBits) || !file.Flush()) {
        OSPSetLastErrorFormatted("Unable to write the image to the file '%s'", name);
        return fail();
    }
    fh.bfSize = OSPStatFileSize(path);
    // bfSize sits right after the two-byte bfType; overwriting it leaves the file's length
    // unchanged.
    file.Seek(2);
    if (!WriteField(file, fh.bfSize) || !file.Close()) {
        OSPSetLastErrorFormatted("Unable to write the image to the file '%s'", name);
        return fail();
    }
    image->SetFileSize(fh.bfSize);
    return TRUE;
}
