/*
 * Reads, writes and recognises JPEG pictures through libjpeg. The library reports a fatal error
 * through a callback, so each use of it sets a jump point first; the callback stores the message
 * in a per-thread text and jumps back there, where the library's state is released. Reading
 * decodes row by row into the caller's picture, whose rows are kept bottom up. Writing brings the
 * pixels to 8-bit grey or 24-bit colour, codes them in memory and touches the target file only
 * after coding has succeeded. Both poll Esc after every row.
 */
#include "imaging/jpeg_file.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

// libjpeg's header needs FILE and size_t first.
#include <jpeglib.h>

#include "imaging/dib_conversions.h"
#include "imaging/image.h"
#include "imaging/palettes.h"
#include "platform/replace_file.h"
#include "platform/ui/async_key_state.h"
#include "platform/ui/win_messages.h"
#include "utility/buffered_file.h"
#include "utility/last_error.h"
#include "utility/translator.h"

namespace {

// One text per thread, so a failure in one thread does not overwrite the message another is about
// to read.
thread_local CString g_jpegError;

// manager has to stay the first member: libjpeg passes back a pointer to it alone, and
// OIPJpegErrorExit casts that pointer to the whole struct to reach the jump buffer.
struct ErrorManager {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

// libjpeg's standard handler would end the process, and a handler must not return to the library.
// This one jumps to the setjmp point of the function that called libjpeg, which must still be
// running; destructors in between are not run.
[[noreturn]] void OIPJpegErrorExit(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX > 200 ? JMSG_LENGTH_MAX : 200] = {};
    info->err->format_message(info, text);
    text[199] = '\0';
    g_jpegError = text;
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->back, 1);
}

// Warnings about damaged data also end here: they are dropped and decoding carries on.
void Silent(j_common_ptr) {}

// jpeg_std_error fills the whole table, so the two replacements have to follow it. Call this
// before creating the libjpeg object, since creation can already raise an error.
void Install(ErrorManager& errors)
{
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OIPJpegErrorExit;
    errors.manager.output_message = Silent;
}

// The low bit tells whether Esc was pressed since the previous call, so asking uses the press up:
// one press is reported once.
bool JpegEscapePressed()
{
    return (GetAsyncKeyState(static_cast<int>(VK_ESCAPE)) & 1) != 0;
}

}  // namespace

// The reference is to the calling thread's text. Ask on the thread where the call failed, and copy
// it if it must outlast the next failure or the next reader constructed there.
const CString& OIPGetJpegErrorText()
{
    return g_jpegError;
}

// Parses the header only, so a file with damaged picture data can still pass. A failed parse
// leaves its message in the JPEG error text; a file that cannot be opened does not change that
// text.
BOOL OIPIsJpegFile(const char* path)
{
    if (path == nullptr)
        return FALSE;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return FALSE;
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = &errors.manager;
    Install(errors);
    if (setjmp(errors.back)) {
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        return FALSE;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    // TRUE demands a picture: a stream holding only tables is an error and ends in the setjmp
    // branch.
    jpeg_read_header(&info, TRUE);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return TRUE;
}

// Read itself does not clear the text, so a reader used twice can still show the first failure
// after a later success.
COIPJpegImageRead::COIPJpegImageRead()
{
    g_jpegError.Empty();
}

BOOL COIPJpegImageRead::Read(const char* path, COIPImage* image, OSPPositionCallback progress)
{
    if (image == nullptr) {
        OSPSetLastErrorFormatted("NULL image pointer specified");
        return FALSE;
    }
    // The old picture is gone from here on, even if the file then cannot be opened.
    image->Reset();
    image->SetFileKind(3);
    m_aborted = false;
    // Uses up an Esc press from before the call, which would otherwise abort at the first row.
    JpegEscapePressed();
    FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (file == nullptr) {
        OSPSetLastErrorFormatted("Unable to open %s file '%s'", "JPEG", path ? path : "");
        return FALSE;
    }
    // No object with a destructor lives between here and the libjpeg calls:
    // an error comes back through longjmp.
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = &errors.manager;
    Install(errors);
    // Returns 0 when set and nonzero when an error jumps back, which may happen halfway down the
    // picture; the rows decoded so far then stay in it.
    if (setjmp(errors.back)) {
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        OSPLastError = g_jpegError;
        return FALSE;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    m_fileWidth = info.image_width;
    m_fileHeight = info.image_height;
    if (m_leastLongerSide > 0) {
        const JDIMENSION longer = std::max(info.image_width, info.image_height);
        // Picks the strongest reduction, at most 1/8, that keeps the longer side at
        // m_leastLongerSide or more, rounding up as libjpeg does. For 4000 pixels and a least side
        // of 900, halving gives 2000, then 1000, then 500, which is too small: the denominator
        // stays 4.
        unsigned denominator = 1;
        while (denominator < 8 && (longer + 2 * denominator - 1) / (2 * denominator) >= m_leastLongerSide)
            denominator *= 2;
        info.scale_num = 1;
        info.scale_denom = denominator;
    }
#ifdef JCS_EXTENSIONS
    // Colour comes out in the picture's own order, straight into its rows.
    const bool directRows = info.out_color_space == JCS_RGB;
    // Has to come after the header, which sets the default colour space, and before
    // jpeg_start_decompress, which settles the output format.
    if (directRows)
        info.out_color_space = JCS_EXT_BGR;
#else
    const bool directRows = false;
#endif
    jpeg_start_decompress(&info);
    // Other output spaces, CMYK for one, give 0 and are refused below.
    const DWORD bits = info.out_color_space == JCS_GRAYSCALE
                           ? 8
                           : (info.out_color_space == JCS_RGB || directRows ? 24 : 0);
    LONG xResolution = 1;
    LONG yResolution = 1;
    if (info.saw_JFIF_marker) {
        // Unit 2 is dots per centimetre: 118 becomes 299.72 + 0.5, cut to 300 per inch. Other
        // units are copied as they stand.
        if (info.density_unit == 2) {
            xResolution = LONG(info.X_density * 2.54 + 0.5);
            yResolution = LONG(info.Y_density * 2.54 + 0.5);
        } else {
            xResolution = info.X_density;
            yResolution = info.Y_density;
        }
    }
    // The size after reduction, known only once decompression has started; the picture is created
    // with it.
    const DWORD width = info.output_width;
    const DWORD height = info.output_height;
    if (width == 0 || height == 0 || bits == 0) {
        jpeg_abort_decompress(&info);
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        if (bits == 0)
            OSPSetLastErrorFormatted("Unsupported color scheme");
        else
            OSPSetLastErrorFormatted("Invalid image dimensions (%lux%lu)", static_cast<unsigned long>(width),
                                     static_cast<unsigned long>(height));
        return FALSE;
    }
    if (bits == 8)
        image->SetPalette(256, OIPCreateGrayscalePalette());
    if (!image->Create(path, width, height, xResolution, yResolution, bits)) {
        jpeg_abort_decompress(&info);
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        return FALSE;
    }
    const JDIMENSION rowBytes = width * JDIMENSION(info.output_components);
    JSAMPARRAY buffer = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, rowBytes, 1);
    while (info.output_scanline < info.output_height) {
        const DWORD row = info.output_scanline;
        // libjpeg delivers the top row first, while buffer row 0 is the bottom one.
        BYTE* target = image->GetBufferRow(height - 1 - row);
        if (directRows || bits == 8) {
            JSAMPROW into = target;
            jpeg_read_scanlines(&info, &into, 1);
        } else {
            // Without direct rows the line arrives as red, green, blue and is turned into the
            // picture's blue, green, red.
            jpeg_read_scanlines(&info, buffer, 1);
            for (DWORD x = 0; x < width; ++x) {
                target[3 * x] = buffer[0][3 * x + 2];
                target[3 * x + 1] = buffer[0][3 * x + 1];
                target[3 * x + 2] = buffer[0][3 * x];
            }
        }
        if (progress != nullptr)
            progress(double(row + 1) / double(height));
        if (JpegEscapePressed()) {
            jpeg_destroy_decompress(&info);
            std::fclose(file);
            OSPSetLastErrorFormatted("User abort");
            m_aborted = true;
            return FALSE;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    image->SetFileSize(OSPStatFileSize(path));
    return TRUE;
}

namespace {

// Codes the picture into memory; 0 on success, else 1 (libjpeg's message
// in the JPEG error text) or 2 (Esc).
int Encode(const COIPImage& pixels, int quality, OSPPositionCallback progress, unsigned char** output,
           unsigned long* length)
{
    jpeg_compress_struct info;
    ErrorManager errors;
    info.err = &errors.manager;
    Install(errors);
    if (setjmp(errors.back)) {
        jpeg_destroy_compress(&info);
        return 1;
    }
    jpeg_create_compress(&info);
    // The memory destination grows its buffer as needed; the final address and length reach the
    // caller when jpeg_finish_compress runs.
    jpeg_mem_dest(&info, output, length);
    const bool colour = pixels.GetBitsPerPixel() == 24;
    info.image_width = pixels.GetWidth();
    info.image_height = pixels.GetHeight();
    info.input_components = colour ? 3 : 1;
    info.in_color_space = colour ? JCS_RGB : JCS_GRAYSCALE;
    // The defaults depend on in_color_space, so that is set first. They also reset the density
    // fields and the quality, which therefore follow.
    jpeg_set_defaults(&info);
    info.write_JFIF_header = TRUE;
    info.density_unit = 1;
    info.X_density = static_cast<UINT16>(pixels.GetXResolution());
    info.Y_density = static_cast<UINT16>(pixels.GetYResolution());
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const DWORD width = pixels.GetWidth();
    const DWORD height = pixels.GetHeight();
    JSAMPARRAY buffer = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                  width * (colour ? 3 : 1), 1);
    // The picture is walked from its last buffer row to its first, because JPEG stores the top row
    // first.
    for (DWORD i = 0; i < height && info.next_scanline < info.image_height; ++i) {
        const BYTE* source = pixels.GetBufferRow(height - 1 - i);
        if (colour) {
            for (DWORD x = 0; x < width; ++x) {
                buffer[0][3 * x] = source[3 * x + 2];
                buffer[0][3 * x + 1] = source[3 * x + 1];
                buffer[0][3 * x + 2] = source[3 * x];
            }
        } else {
            std::memcpy(buffer[0], source, width);
        }
        jpeg_write_scanlines(&info, buffer, 1);
        if (progress != nullptr)
            progress(double(i + 1) / double(height));
        if (JpegEscapePressed()) {
            jpeg_destroy_compress(&info);
            return 2;
        }
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return 0;
}

}  // namespace

// The caller's pixels are not changed, but its file kind is set even if coding fails. A null path
// is refused only after the picture has been coded.
BOOL COIPJpegImageWrite::Write(const char* path, COIPImage* image, int quality, OSPPositionCallback progress)
{
    m_aborted = false;
    if (image == nullptr || !image->IsValid()) {
        OSPSetLastErrorFormatted("NULL image pointer specified");
        return FALSE;
    }
    quality = quality < 1 ? 1 : (quality > 100 ? 100 : quality);
    // Encode takes whatever is not 24-bit as one grey byte per pixel. A 1-bit picture has too few
    // bytes for that, and colour palette indices are not grey levels, so both are converted first.
    std::unique_ptr<COIPImage> converted;
    if (image->GetBitsPerPixel() == 1)
        converted.reset(OIPConvertTo8BitGray(image, nullptr));
    else if (image->GetBitsPerPixel() == 8 && !image->HasGrayscalePalette())
        converted.reset(OIPConvertTo24Bit(image, nullptr));
    if ((image->GetBitsPerPixel() == 1 || (image->GetBitsPerPixel() == 8 && !image->HasGrayscalePalette())) &&
        !converted) {
        OSPSetLastErrorFormatted("Out of memory");
        return FALSE;
    }
    const COIPImage& pixels = converted ? *converted : *image;
    image->SetFileKind(3);
    JpegEscapePressed();
    unsigned char* bytes = nullptr;
    unsigned long length = 0;
    const int coded = Encode(pixels, quality, progress, &bytes, &length);
    if (coded != 0) {
        std::free(bytes);
        if (coded == 2) {
            OSPSetLastErrorFormatted("User abort");
            m_aborted = true;
        } else {
            OSPLastError = g_jpegError;
        }
        return FALSE;
    }
    // Coding is complete by now, so an Esc or a libjpeg error has left an existing file at this
    // path as it was.
    const bool written = path != nullptr && qm::platform::ReplaceFileContents(path, bytes, length);
    std::free(bytes);
    if (!written) {
        OSPSetLastErrorFormatted("Unable to open %s file '%s'", "JPEG", path ? path : "");
        return FALSE;
    }
    image->SetFileSize(OSPStatFileSize(path));
    return TRUE;
}
