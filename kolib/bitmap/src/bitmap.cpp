#include "kobitmap/bitmap.h"

#include <cstring>

#include "kobitmap/com_bridge.h"
#include "kobitmap/convert.h"
#include "kocore/error.h"
#include "platform/win_error.h"

namespace Vu {

Bitmap* Bitmap::Create(ko::pixel_buffer&& pixels) noexcept
{
    auto* bitmap = new Bitmap(std::move(pixels));
    if (!bitmap)
        pixels.Release();
    return bitmap;
}

HRESULT HandOut(ko::pixel_buffer&& pixels, Ko::IBitmap** out) noexcept
{
    Bitmap* bitmap = Bitmap::Create(std::move(pixels));
    *out = bitmap;
    return bitmap ? S_OK : E_OUTOFMEMORY;
}

HRESULT Bitmap::FromInterface(Ko::IBitmap* bitmap, Bitmap** out) noexcept
{
    void* found = nullptr;
    const HRESULT hr = bitmap->QueryInterface(ClassId, &found);
    if (FAILED(hr))
        return hr;
    *out = static_cast<Bitmap*>(found);
    return S_OK;
}

HRESULT Bitmap::QueryInterface(const GUID& iid, void** out)
{
    if (out && Ko::SameId(iid, ClassId)) {
        AddRef();
        *out = this;
        return S_OK;
    }
    return QueryObject(iid, out, true);
}

HRESULT Bitmap::CreateHBITMAP(HBITMAP* out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    return Guarded([&]() -> HRESULT {
        uint32_t target = 0;
        switch (m_pixels.format) {
        case Ko::Gray8:
        case Ko::Gray16:
        case Ko::Gray32Float:
        case Ko::Gray64Float:
        case Ko::GrayInt32: target = Ko::Gray8; break;
        case Ko::Bgr24:
        case Ko::Bgr48:
        case Ko::Rgb24:
        case Ko::Rgb48:
        case Ko::Rgb96Float:
        case Ko::Rgb192Float: target = Ko::Bgr24; break;
        case Ko::Bgra32:
        case Ko::Bgra64:
        case Ko::Rgba32:
        case Ko::Rgba64:
        case Ko::Rgba128Float: target = Ko::Bgra32; break;
        default: return SetError(WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT);
        }
        ko::pixel_buffer source = target == m_pixels.format ? m_pixels : ko::codec::convert_pixels(target, m_pixels);
        const WORD depth = target == Ko::Gray8 ? 8 : (target == Ko::Bgr24 ? 24 : 32);
        struct {
            BITMAPINFOHEADER header;
            RGBQUAD colors[256];
        } info{};
        const uint32_t rowSize = source.RowSize();
        const uint32_t stride = (rowSize + 3) / 4 * 4;
        info.header.biSize = sizeof(BITMAPINFOHEADER);
        info.header.biWidth = static_cast<LONG>(source.width);
        info.header.biHeight = -static_cast<LONG>(source.height);
        info.header.biPlanes = 1;
        info.header.biBitCount = depth;
        info.header.biCompression = BI_RGB;
        info.header.biSizeImage = static_cast<DWORD>(uint64_t{stride} * source.height);
        for (int i = 0; i < 256; ++i)
            info.colors[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
        void* bits = nullptr;
        HBITMAP dib = ::CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits,
                                         nullptr, 0);
        if (!dib)
            return SetError(HRESULT_FROM_WIN32(GetLastError()));
        for (uint32_t y = 0; y < source.height; ++y)
            std::memcpy(static_cast<BYTE*>(bits) + std::size_t{y} * stride, source.Row(y), rowSize);
        GdiFlush();
        *out = dib;
        return S_OK;
    });
}

HRESULT Bitmap::GetWicSource(GUID wicFormat, IWICBitmapSource** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    return Guarded([&]() -> HRESULT {
        IWICImagingFactory* factory = ko::com::create_imaging_factory();
        struct FactoryRelease {
            IWICImagingFactory* f;
            ~FactoryRelease() { f->Release(); }
        } release{factory};
        // The imaging component has no 64-bit float formats.
        ko::pixel_buffer pixels;
        if (m_pixels.format == Ko::Gray64Float)
            pixels = ko::codec::convert_pixels(Ko::Gray32Float, m_pixels);
        else if (m_pixels.format == Ko::Rgb192Float)
            pixels = ko::codec::convert_pixels(Ko::Rgb96Float, m_pixels);
        else
            pixels.Share(m_pixels);
        const uint32_t code = ko::com::pixel_format_from_wic(wicFormat);
        if (code) {
            ko::pixel_buffer converted = ko::codec::convert_pixels(code, pixels);
            auto* adapter = new (std::nothrow) ko::com::ibitmap(std::move(converted), true);
            if (!adapter)
                return SetError(E_OUTOFMEMORY);
            *out = adapter;
            return S_OK;
        }
        auto* adapter = new (std::nothrow) ko::com::ibitmap(std::move(pixels), true);
        if (!adapter)
            return SetError(E_OUTOFMEMORY);
        IWICFormatConverter* converter = nullptr;
        HRESULT hr = factory->CreateFormatConverter(&converter);
        if (SUCCEEDED(hr)) {
            hr = converter->Initialize(adapter, wicFormat, WICBitmapDitherTypeNone, nullptr, 0.0,
                                       WICBitmapPaletteTypeMedianCut);
            if (FAILED(hr))
                converter->Release();
        }
        adapter->Release();
        if (FAILED(hr))
            return SetError(hr);
        *out = converter;
        return S_OK;
    });
}

Palette* Palette::Create(ko::pixel_buffer&& entries) noexcept
{
    auto* palette = new Palette(std::move(entries));
    if (!palette)
        entries.Release();
    return palette;
}

HRESULT Palette::QueryInterface(const GUID& iid, void** out)
{
    if (out && Ko::SameId(iid, ClassId)) {
        AddRef();
        *out = this;
        return S_OK;
    }
    return QueryObject(iid, out, true);
}

BitmapDecoder* BitmapDecoder::Create(uint32_t kind, const uint8_t* data, std::size_t length)
{
    auto* decoder = new BitmapDecoder();
    if (!decoder)
        return nullptr;
    try {
        decoder->m_bytes.assign(data, data + length);
        decoder->m_codec = ko::codec::create_decoder(kind);
        decoder->m_codec->Open(decoder->m_bytes.data(), decoder->m_bytes.size());
    } catch (...) {
        decoder->Release();
        throw;
    }
    return decoder;
}

BitmapDecoder::~BitmapDecoder()
{
    // The codec reads the copy: it goes first.
    m_codec.reset();
}

UINT BitmapDecoder::GetFrameCount()
{
    return GuardedValue<UINT>(0, [&] { return m_codec->GetFrameCount(); });
}

HRESULT BitmapDecoder::GetFrame(UINT index, Ko::IBitmap** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    return Guarded([&]() -> HRESULT {
        if (index >= m_codec->GetFrameCount())
            return SetError(E_BOUNDS);
        return HandOut(m_codec->DecodeFrame(index), out);
    });
}

}  // namespace Vu
