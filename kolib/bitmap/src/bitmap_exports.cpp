// The bitmap exports: bitmaps from memory, imaging sources, DIB sections and
// resources; palettes; decoding, conversion and resizing.
#include <cstring>

#include "Ko/DicomFile.h"
#include "Ko/Module.h"
#include "kobitmap/any_decoder.h"
#include "kobitmap/bitmap.h"
#include "kobitmap/com_bridge.h"
#include "kobitmap/convert.h"
#include "kobitmap/pixel_format.h"
#include "kobitmap/resize.h"
#include "kobitmap/wic_decoder.h"
#include "kocore/error.h"
#include "kodicom/bitmap_decoder_adapter.h"
#include "platform/win_error.h"

namespace {

using Vu::HandOut;

template <class T>
struct Released {
    T* p = nullptr;
    ~Released()
    {
        if (p)
            p->Release();
    }
};

}  // namespace

KO_API HRESULT Ko_CreateBitmapFromMemory(UINT width, UINT height, Ko::PixelFormat format, double dpiX, double dpiY,
                                         const void* pixels, UINT length, Ko::IBitmap** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&]() -> HRESULT {
        ko::pixel_buffer buffer;
        buffer.AllocateWithDpi(width, height, format, dpiX, dpiY);
        if (pixels && length) {
            if (length != buffer.GetByteLength())
                return Vu::SetError(E_INVALIDARG);
            std::memcpy(buffer.pixels, pixels, length);
        }
        return HandOut(std::move(buffer), out);
    });
}

KO_API HRESULT Ko_CreateBitmapFromWicBitmap(IWICBitmapSource* source, Ko::IBitmap** out)
{
    if (!source || !out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&]() -> HRESULT {
        GUID format{};
        HRESULT hr = source->GetPixelFormat(&format);
        if (FAILED(hr))
            return Vu::SetError(hr);
        uint32_t code = ko::com::pixel_format_from_wic(format);
        IWICBitmapSource* reading = source;  // borrowed, never released here
        Released<IWICFormatConverter> converter;
        if (code == 0) {
            Released<IWICImagingFactory> factory{ko::com::create_imaging_factory()};
            converter.p = ko::com::create_format_converter(factory.p, source, format);
            reading = converter.p;
            if (FAILED(hr = reading->GetPixelFormat(&format)))
                return Vu::SetError(hr);
            code = ko::com::pixel_format_from_wic(format);
            // A format neither table knows has no pixel format code.
            if (code == 0)
                return Vu::SetError(WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT);
        }
        UINT width = 0, height = 0;
        double dpiX = 96.0, dpiY = 96.0;
        if (FAILED(hr = reading->GetSize(&width, &height)) || FAILED(hr = reading->GetResolution(&dpiX, &dpiY)))
            return Vu::SetError(hr);
        ko::pixel_buffer buffer;
        buffer.AllocateWithDpi(width, height, code, dpiX, dpiY);
        const uint64_t stride = uint64_t{width} * buffer.BytesPerPixel();
        if (buffer.GetByteLength() &&
            FAILED(hr = reading->CopyPixels(nullptr, static_cast<UINT>(stride), buffer.GetByteLength(), buffer.pixels)))
            return Vu::SetError(hr);
        return HandOut(std::move(buffer), out);
    });
}

KO_API HRESULT Ko_CreateBitmapFromHBITMAP(HBITMAP bitmap, Ko::IBitmap** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&]() -> HRESULT {
        BITMAP record{};
        if (::GetObjectW(bitmap, sizeof record, &record) != static_cast<int>(sizeof record))
            return Vu::SetError(HRESULT_FROM_WIN32(GetLastError()));
        if (!record.bmBits)
            return Vu::SetError(E_FAIL);
        uint32_t format = 0;
        switch (record.bmBitsPixel) {
        case 8: format = Ko::Gray8; break;
        case 24: format = Ko::Bgr24; break;
        case 32: format = Ko::Bgra32; break;
        default: return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
        }
        const uint32_t width = static_cast<uint32_t>(record.bmWidth);
        const uint32_t height = static_cast<uint32_t>(record.bmHeight < 0 ? -int64_t{record.bmHeight} : record.bmHeight);
        ko::pixel_buffer buffer;
        buffer.Allocate(width, height, format);
        const uint32_t rowSize = buffer.RowSize();
        if (record.bmWidthBytes < 0 || static_cast<uint32_t>(record.bmWidthBytes) < rowSize)
            return Vu::SetError(E_FAIL);
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(buffer.Row(y), static_cast<const BYTE*>(record.bmBits) + std::size_t{y} * record.bmWidthBytes,
                        rowSize);
        return HandOut(std::move(buffer), out);
    });
}

KO_API HRESULT Ko_CreateBitmapFromResource(HANDLE module, const char* type, const char* name, Ko::IBitmap** out)
{
    if (!module || !out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&]() -> HRESULT {
        Ko::Handle<Ko::System::IModule> owner;
        HRESULT hr = Ko_GetModuleFromHandle(module, owner.ReleaseAndGetAddressOf());
        if (FAILED(hr) || !owner) {
            *out = nullptr;
            return FAILED(hr) ? hr : Vu::SetError(E_FAIL);
        }
        Ko::Handle<Ko::IBuffer> bytes;
        hr = owner->GetResource(type, name, bytes.ReleaseAndGetAddressOf());
        if (FAILED(hr) || !bytes || bytes->GetSize() == 0) {
            *out = nullptr;
            return FAILED(hr) ? hr : Vu::SetError(HRESULT_FROM_WIN32(1814));  // ERROR_RESOURCE_NAME_NOT_FOUND
        }
        ko::codec::wic_decoder decoder(ko::codec::Any);
        decoder.Open(bytes->GetData(), bytes->GetSize());
        return HandOut(decoder.DecodeFrame(0), out);
    });
}

KO_API HRESULT Ko_CreatePalette(UINT count, Ko::PixelFormat format, const void* entries, UINT length,
                                Ko::IPalette** out)
{
    if (!entries || !out)
        return Vu::SetError(E_INVALIDARG);
    if (format != Ko::Gray8 && format != Ko::Gray16 && format != Ko::Rgb24 && format != Ko::Rgb48)
        return Vu::SetError(WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT);
    return Vu::Guarded([&]() -> HRESULT {
        ko::pixel_buffer record;
        record.AllocateWithDpi(count, 1, format, 0.0, 0.0);
        if (length != record.GetByteLength())
            return Vu::SetError(E_INVALIDARG);
        if (length)
            std::memcpy(record.pixels, entries, length);
        Vu::Palette* palette = Vu::Palette::Create(std::move(record));
        *out = palette;
        return palette ? S_OK : E_OUTOFMEMORY;
    });
}

KO_API HRESULT Ko_ReadBitmap(const void* data, UINT length, Ko::IBitmap** out)
{
    if (!data || !out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&]() -> HRESULT {
        ko::codec::any_decoder decoder;
        decoder.Open(static_cast<const uint8_t*>(data), length);
        return HandOut(decoder.DecodeFrame(0), out);
    });
}

KO_API HRESULT Ko_CreateBitmapDecoder(const void* data, UINT length, Ko::IBitmapDecoder** out)
{
    if (!data || !out)
        return Vu::SetError(E_INVALIDARG);
    const auto* bytes = static_cast<const uint8_t*>(data);
    try {
        uint32_t kind = 0;
        {
            ko::codec::any_decoder sniffing;
            sniffing.Open(bytes, length);
            kind = sniffing.GetKind();
        }
        Vu::BitmapDecoder* decoder = Vu::BitmapDecoder::Create(kind, bytes, length);
        *out = decoder;
        return decoder ? S_OK : E_OUTOFMEMORY;
    } catch (...) {
    }
    // Not an image file the codecs know: perhaps DICOM data with frames.
    return Vu::Dicom::CreateBitmapDecoderFromDicom(data, length, out);
}

KO_API HRESULT Ko_ConvertBitmap(Ko::IBitmap* bitmap, Ko::PixelFormat format, Ko::IBitmap** out)
{
    if (!bitmap || !out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&]() -> HRESULT {
        Vu::Bitmap* own = nullptr;
        const HRESULT hr = Vu::Bitmap::FromInterface(bitmap, &own);
        if (FAILED(hr))
            return hr;
        Released<Vu::Bitmap> hold{own};
        return HandOut(ko::codec::convert_pixels(format, own->Pixels()), out);
    });
}

KO_API HRESULT Ko_ResizeBitmap(Ko::IBitmap* bitmap, UINT width, UINT height, Ko::IBitmap** out)
{
    if (!bitmap || !out)
        return Vu::SetError(E_INVALIDARG);
    if (width == 0 || height == 0)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&]() -> HRESULT {
        Vu::Bitmap* own = nullptr;
        const HRESULT hr = Vu::Bitmap::FromInterface(bitmap, &own);
        if (FAILED(hr))
            return hr;
        Released<Vu::Bitmap> hold{own};
        return HandOut(ko::codec::resize_pixels(own->Pixels(), width, height), out);
    });
}
