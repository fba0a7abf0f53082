// Bitmaps: the pixel format code, the bitmap, palette and decoder
// interfaces, the exports that make them and the Ko::Bitmap holder.
#pragma once

#include "Ko/Error.h"
#include "Ko/Handle.h"

#include "platform/dib_section.h"

struct IWICBitmapSource;

namespace Ko {
struct IBuffer;
struct IPropertySet;
}  // namespace Ko

namespace Ko {

// Bits 0-7 bits per sample, 8-11 sample type (0 unsigned, 1 float, 2
// signed), 12-15 samples per pixel, 16-19 colour model (1 grey, 2 indexed,
// 3 colour), bit 20 red first, bit 21 planar, bit 22 premultiplied alpha.
enum PixelFormat : UINT {
    PixelFormatUnknown = 0,
    Gray8 = 0x11008,
    Gray16 = 0x11010,
    Gray32Float = 0x11120,
    Gray64Float = 0x11140,
    GrayInt8 = 0x11208,
    GrayInt16 = 0x11210,
    GrayInt32 = 0x11220,
    Indexed8 = 0x21008,
    Bgr24 = 0x33008,
    Bgr48 = 0x33010,
    Bgra32 = 0x34008,
    Bgra64 = 0x34010,
    Rgb24 = 0x133008,
    Rgb48 = 0x133010,
    Rgb96Float = 0x133120,
    Rgb192Float = 0x133140,
    RgbInt96 = 0x133220,
    Rgba32 = 0x134008,
    Rgba64 = 0x134010,
    Rgba128Float = 0x134120,
    Pbgra32 = 0x434008,
    Pbgra64 = 0x434010,
    Prgba32 = 0x534008,
    Prgba64 = 0x534010,
    Prgba128Float = 0x534120,
    PlanarBgr24 = 0x233008,
    PlanarBgra32 = 0x234008,
    PlanarRgb24 = 0x333008,
    PlanarRgba32 = 0x334008,
};

struct IBitmap : IUnknown {
    static constexpr GUID IID = {0xE79F3B2A, 0x665A, 0x4F78, {0x8F, 0x62, 0x67, 0xC1, 0x1F, 0x85, 0xE4, 0x3C}};
    using BaseInterface = IUnknown;

    virtual PixelFormat GetPixelFormat() = 0;
    virtual UINT GetWidth() = 0;
    virtual UINT GetHeight() = 0;
    virtual double GetDpiX() = 0;
    virtual double GetDpiY() = 0;
    // Rows of width x bytes per pixel follow each other without gaps, top row first.
    virtual BYTE* GetPixels() = 0;
    // A new top-down DIB section holding a copy of the pixels; the caller deletes it.
    virtual HRESULT CreateHBITMAP(HBITMAP* out) = 0;
    // An imaging-component source delivering the pixels in the requested format.
    virtual HRESULT GetWicSource(GUID wicFormat, IWICBitmapSource** out) = 0;

protected:
    ~IBitmap() = default;
};

struct IPalette : IUnknown {
    static constexpr GUID IID = {0x87C27CC8, 0x39AE, 0x4939, {0x8F, 0xFB, 0xDF, 0x06, 0x5C, 0xE9, 0x9E, 0xF6}};
    using BaseInterface = IUnknown;

    virtual PixelFormat GetPixelFormat() = 0;
    virtual UINT GetCount() = 0;
    virtual const BYTE* GetEntries() = 0;

protected:
    ~IPalette() = default;
};

struct IBitmapDecoder : IUnknown {
    static constexpr GUID IID = {0x908D1F9A, 0x8E37, 0x46C4, {0x99, 0xC4, 0x4F, 0x89, 0xFC, 0x3C, 0x88, 0xBD}};
    using BaseInterface = IUnknown;

    virtual UINT GetFrameCount() = 0;
    // E_BOUNDS for an index not below the frame count.
    virtual HRESULT GetFrame(UINT index, IBitmap** out) = 0;

protected:
    ~IBitmapDecoder() = default;
};

}  // namespace Ko

// A bitmap of that size and format; with pixels and a non-zero length the
// length must be exactly the bitmap's byte length (else E_INVALIDARG).
KO_API HRESULT Ko_CreateBitmapFromMemory(UINT width, UINT height, Ko::PixelFormat format, double dpiX,
                                         double dpiY, const void* pixels, UINT length, Ko::IBitmap** out);
KO_API HRESULT Ko_CreateBitmapFromWicBitmap(IWICBitmapSource* source, Ko::IBitmap** out);
// The handle must describe a DIB section of 8, 24 or 32 bits per pixel.
KO_API HRESULT Ko_CreateBitmapFromHBITMAP(HBITMAP bitmap, Ko::IBitmap** out);
// Type and name are texts or integer identifiers below 0x10000 passed as pointers.
KO_API HRESULT Ko_CreateBitmapFromResource(HANDLE module, const char* type, const char* name, Ko::IBitmap** out);
// Entries of Gray8, Gray16, Rgb24 or Rgb48; length = count x bytes per entry.
KO_API HRESULT Ko_CreatePalette(UINT count, Ko::PixelFormat format, const void* entries, UINT length,
                                Ko::IPalette** out);
// The first frame of any image file the library recognises.
KO_API HRESULT Ko_ReadBitmap(const void* data, UINT length, Ko::IBitmap** out);
// Every frame of any image file the library recognises (or of DICOM data).
KO_API HRESULT Ko_CreateBitmapDecoder(const void* data, UINT length, Ko::IBitmapDecoder** out);
KO_API HRESULT Ko_ConvertBitmap(Ko::IBitmap* bitmap, Ko::PixelFormat format, Ko::IBitmap** out);
// E_INVALIDARG for a width or height of 0.
KO_API HRESULT Ko_ResizeBitmap(Ko::IBitmap* bitmap, UINT width, UINT height, Ko::IBitmap** out);
// Encodes the bitmap with a codec (1 JPEG, 2 BMP, 3 PNG, 4 JPEG 2000, 5
// JPEG-LS, 6 raw, 7 TIFF) into a new buffer. Options are properties named
// "Mode", "JpegQuality", "JpegOptimize", "JpegSmoothing", "JpegPredictor",
// "JpegPointTransform" and "JpegLsError" with integer values; others are ignored.
KO_API HRESULT Ko_WriteBitmap(Ko::IBitmap* bitmap, UINT codec, Ko::IPropertySet* options, Ko::IBuffer** out);

namespace Ko {

// Holder of a bitmap; on an empty holder every operation records E_POINTER
// and yields an empty result.
class Bitmap : public Handle<IBitmap> {
public:
    using Handle<IBitmap>::Handle;

    PixelFormat GetPixelFormat() const noexcept { return Check() ? m_pointer->GetPixelFormat() : PixelFormatUnknown; }
    UINT GetWidth() const noexcept { return Check() ? m_pointer->GetWidth() : 0; }
    UINT GetHeight() const noexcept { return Check() ? m_pointer->GetHeight() : 0; }
    double GetDpiX() const noexcept { return Check() ? m_pointer->GetDpiX() : 0.0; }
    double GetDpiY() const noexcept { return Check() ? m_pointer->GetDpiY() : 0.0; }
    BYTE* GetPixels() const noexcept { return Check() ? m_pointer->GetPixels() : nullptr; }
    HBITMAP CreateHBITMAP() const noexcept
    {
        HBITMAP bitmap = nullptr;
        if (Check() && FAILED(m_pointer->CreateHBITMAP(&bitmap)))
            bitmap = nullptr;
        return bitmap;
    }
    Bitmap Convert(PixelFormat format) const noexcept
    {
        Bitmap result;
        if (Check())
            Ko_ConvertBitmap(m_pointer, format, result.ReleaseAndGetAddressOf());
        return result;
    }
    Bitmap Resize(UINT width, UINT height) const noexcept
    {
        Bitmap result;
        if (Check())
            Ko_ResizeBitmap(m_pointer, width, height, result.ReleaseAndGetAddressOf());
        return result;
    }

private:
    bool Check() const noexcept
    {
        if (m_pointer)
            return true;
        Ko_SetError(E_POINTER, nullptr);
        return false;
    }
};

}  // namespace Ko
