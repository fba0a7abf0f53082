/*
 * Converts between the imaging library's images and Ko bitmaps, in both directions. Bitmaps coming
 * in first pass through NormalizedBitmap, which leaves three layouts to handle: Gray8, Gray16 and
 * Bgr24. The rows are then copied as raw bytes, so pixel format and row length must agree on both
 * sides before a copy. GetImageSignificantBits stands apart and reports the bit depth of a DICOM
 * image.
 */
#include "dicom_adapters/bitmap_conversion.h"

#include <cstring>
#include <memory>

#include "dicom_adapters/ko_error_text.h"
#include "dicom_adapters/pixel_holders.h"
#include "imaging/dib_conversions.h"
#include "imaging/palettes.h"
#include "utility/last_error.h"
#include "utility/significant_bits.h"
#include "utility/translator.h"

namespace {

// The format value carries its own description: bits 16 to 19 equal to 1 mark grey, and the low
// byte gives the bits per channel.
bool IsGreyFormat(Ko::PixelFormat format) { return ((static_cast<UINT>(format) >> 16) & 0xF) == 1; }
UINT BitsPerChannel(Ko::PixelFormat format) { return static_cast<UINT>(format) & 0xFF; }

void SetBitmapFailure()
{
    OSPLastError.Format(OSPTranslate("Unable to create bitmap. %s"), static_cast<const char*>(GetKoLastErrorMessage()));
}

}  // namespace

// Gives a Gray8 or an Rgb24 bitmap. A null image gives a null bitmap without setting an error
// text; the later failures set one.
Ko::Bitmap CreateBitmapFromImage(const COIPImage* image, BOOL reverseRows)
{
    if (!image)
        return Ko::Bitmap();
    const COIPImage* source = image;
    std::unique_ptr<COIPImage> converted;
    Ko::PixelFormat format = Ko::Bgr24;
    // Eight bits alone are not enough: with a colour palette the bytes are indices, not grey
    // levels, so such an image takes the 24-bit conversion below.
    if (image->GetBitsPerPixel() == 8 && image->HasGrayscalePalette()) {
        format = Ko::Gray8;
    } else if (image->GetBitsPerPixel() != 24) {
        converted.reset(OIPConvertTo24Bit(image, nullptr));
        if (!converted) {
            // Copying rows of the unconverted image would give the wrong bytes.
            SetBitmapFailure();
            return Ko::Bitmap();
        }
        // The converted image must outlive the row copy, which is why its owner is declared
        // outside this branch.
        source = converted.get();
    }
    const UINT width = source->GetWidth();
    const UINT height = source->GetHeight();
    Ko::Bitmap bitmap =
        CreateBitmapFromPixels(width, height, format, static_cast<double>(static_cast<DWORD>(source->GetXResolution())),
                               static_cast<double>(static_cast<DWORD>(source->GetYResolution())), nullptr, 0);
    BYTE* pixels = bitmap.GetPixels();
    // A missing pixel pointer is a failure only when there are pixels to fill; with a width or
    // height of 0 it is accepted.
    if (!bitmap || (!pixels && width > 0 && height > 0)) {
        SetBitmapFailure();
        return Ko::Bitmap();
    }
    const size_t rowBytes = static_cast<size_t>(GetBitmapRowBytes(width, format));
    for (UINT row = 0; row < height; ++row) {
        // With reverseRows and a height of 4, source row 0 goes to row 3 and source row 3 to row
        // 0.
        const UINT target = reverseRows ? height - 1 - row : row;
        std::memcpy(pixels + static_cast<size_t>(target) * rowBytes, source->GetBufferRow(row), rowBytes);
    }
    // The rows were copied in blue-green-red order, so the bitmap had to be created as Bgr24; only
    // now can the channels be swapped for the caller.
    if (format == Ko::Bgr24) {
        Ko::Bitmap rgb = bitmap.Convert(Ko::Rgb24);
        if (!rgb)
            SetBitmapFailure();
        return rgb;
    }
    return bitmap;
}

namespace {

// The bitmap in the format the image objects hold: 8 or 16 bits of grey, or
// 24-bit colour. Null on failure.
Ko::Bitmap NormalizedBitmap(const Ko::Bitmap& bitmap, Ko::PixelFormat& wanted)
{
    const Ko::PixelFormat format = bitmap.GetPixelFormat();
    // Grey above 8 bits per channel becomes Gray16 and other grey Gray8. Everything else, formats
    // with an alpha channel included, becomes Bgr24.
    if (IsGreyFormat(format))
        wanted = BitsPerChannel(format) > 8 ? Ko::Gray16 : Ko::Gray8;
    else
        wanted = Ko::Bgr24;
    Ko::Bitmap normal = wanted != format ? bitmap.Convert(wanted) : bitmap;
    if (!normal || !normal.GetPixels())
        return Ko::Bitmap();
    return normal;
}

// An 8-bit grey or 24-bit image of the normalized bitmap's rows, the last
// row first when reverseRows is set.
COIPImage* CopyRowsToImage(const Ko::Bitmap& normal, DWORD bits, BOOL reverseRows)
{
    // bits must match the bitmap's format, 8 for Gray8 and 24 for Bgr24, because it sets both the
    // kind of image and the number of bytes copied per row.
    const BYTE* pixels = normal.GetPixels();
    const UINT width = normal.GetWidth();
    const UINT height = normal.GetHeight();
    auto image = std::make_unique<COIPImage>();
    if (!image->Create(width, height, bits))
        return nullptr;
    if (bits == 8) {
        RGBQUAD* palette = OIPCreateGrayscalePalette();
        if (!palette)
            return nullptr;
        image->SetPalette(256, palette);
    }
    // A width of 100 at 24 bits gives 300 bytes. The bitmap's rows are taken to follow each other
    // without padding, while GetBufferRow finds the start of each image row.
    const size_t rowBytes = static_cast<size_t>(width) * bits / 8;
    for (UINT row = 0; row < height; ++row)
        std::memcpy(image->GetBufferRow(reverseRows ? height - 1 - row : row),
                    pixels + static_cast<size_t>(row) * rowBytes, rowBytes);
    return image.release();
}

}  // namespace

// The pair is reset only once the new image is complete, so on failure it keeps what it held. On
// success one member is set: image16 for Gray16, otherwise image.
BOOL ConvertBitmapToImages(const Ko::Bitmap& bitmap, COIPImagePair& pair)
{
    if (!bitmap)
        return FALSE;
    Ko::PixelFormat wanted = Ko::Gray8;
    const Ko::Bitmap normal = NormalizedBitmap(bitmap, wanted);
    if (!normal)
        return FALSE;
    const UINT width = normal.GetWidth();
    const UINT height = normal.GetHeight();
    if (wanted == Ko::Gray16) {
        auto image = std::make_unique<COIPImage16Bit>();
        if (!image->Create(width, static_cast<LONG>(height), width, 16, static_cast<LONG>(normal.GetDpiX()),
                           static_cast<LONG>(normal.GetDpiY())))
            return FALSE;
        // One copy covers all rows, at two bytes per sample, so both buffers must be packed: 100
        // by 50 pixels are 10000 bytes.
        std::memcpy(image->GetSamples(), normal.GetPixels(), static_cast<size_t>(width) * height * 2);
        pair.Reset();
        pair.image16 = image.release();
        return TRUE;
    }
    COIPImage* image = CopyRowsToImage(normal, wanted == Ko::Gray8 ? 8 : 24, FALSE);
    if (!image)
        return FALSE;
    pair.Reset();
    pair.image = image;
    return TRUE;
}

COIPImage* CreateImageFromBitmap(const Ko::Bitmap& bitmap, BOOL reverseRows)
{
    // What the display image of ConvertBitmapToImages's pair would be, made
    // straight from the bitmap's rows: one pass, no 16-bit or second copy.
    if (!bitmap)
        return nullptr;
    Ko::PixelFormat wanted = Ko::Gray8;
    const Ko::Bitmap normal = NormalizedBitmap(bitmap, wanted);
    if (!normal)
        return nullptr;
    // The 16-bit samples are reduced to 8-bit grey here, with the row order handled in the same
    // call. The caller owns the returned image.
    if (wanted == Ko::Gray16)
        return OIPConvert16BitSamplesTo8BitGray(reinterpret_cast<const uint16_t*>(normal.GetPixels()),
                                                normal.GetWidth(), normal.GetHeight(), 16,
                                                static_cast<LONG>(normal.GetDpiX()),
                                                static_cast<LONG>(normal.GetDpiY()), reverseRows != FALSE);
    return CopyRowsToImage(normal, wanted == Ko::Gray8 ? 8 : 24, reverseRows);
}

// Formats listed in the switch have a fixed answer, which for colour is the total over all
// channels. Others, such as Gray16, are measured on the samples of the first frame; 16 is the
// answer when that frame or its pixels cannot be had, and 0 when the image is null.
int GetImageSignificantBits(const Ko::Dicom::Image& image)
{
    if (!image)
        return 0;
    switch (static_cast<UINT>(image.GetPixelFormat())) {
    case Ko::Gray8: return 8;
    case Ko::Gray32Float:
    case Ko::Gray64Float: return 16;
    case Ko::Bgr24:
    case Ko::Rgb24: return 24;
    case Ko::Bgr48:
    case Ko::Rgb48: return 48;
    case Ko::Bgra32:
    case Ko::Rgba32: return 32;
    case Ko::Bgra64:
    case Ko::Rgba64: return 64;
    case Ko::Rgb96Float: return 96;
    case Ko::Rgb192Float: return 192;
    case Ko::Rgba128Float: return 128;
    default: break;
    }
    const Ko::Bitmap frame = image.GetFrame(0);
    if (!frame)
        return 16;
    const BYTE* pixels = frame.GetPixels();
    if (!pixels)
        return 16;
    // Only as many samples as the frame really holds: a 16-bit read of an
    // 8-bit frame must not run past its memory.
    const size_t samples = static_cast<size_t>(GetBitmapDataSize(frame) / 2);
    return OSPCountSignificantBits(reinterpret_cast<const uint16_t*>(pixels), samples, TRUE, 16);
}
