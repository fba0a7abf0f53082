/*
 * Joins the library's pixel buffers and format codes to the Windows Imaging Component. Two tables
 * translate between codes and WIC identifiers, and a third names the format to convert to first
 * when WIC delivers one without a code. The ibitmap methods present a pixel_buffer as an
 * IWICBitmapSource, so that WIC can pull size, format, resolution and pixels from it. The two
 * create functions return a raw interface pointer whose reference the caller must release.
 */
#include "kobitmap/com_bridge.h"

#include <cstring>
#include <new>

#include "kocore/error.h"

namespace ko::com {

namespace {

// Pairs a WIC identifier with a format code. The two tables differ in content: Indexed8, for one,
// is recognised when it comes from WIC but has no entry in the other direction.
struct Direct {
    const GUID* wic;
    uint32_t code;
};

// Code to WIC, for the adapter's GetPixelFormat.
const Direct kToWic[] = {
    {&GUID_WICPixelFormat8bppGray, Ko::Gray8},
    {&GUID_WICPixelFormat16bppGray, Ko::Gray16},
    {&GUID_WICPixelFormat32bppGrayFloat, Ko::Gray32Float},
    {&GUID_WICPixelFormat24bppBGR, Ko::Bgr24},
    {&GUID_WICPixelFormat48bppBGR, Ko::Bgr48},
    {&GUID_WICPixelFormat32bppBGRA, Ko::Bgra32},
    {&GUID_WICPixelFormat64bppBGRA, Ko::Bgra64},
    {&GUID_WICPixelFormat24bppRGB, Ko::Rgb24},
    {&GUID_WICPixelFormat48bppRGB, Ko::Rgb48},
    {&GUID_WICPixelFormat96bppRGBFloat, Ko::Rgb96Float},
    {&GUID_WICPixelFormat32bppRGBA, Ko::Rgba32},
    {&GUID_WICPixelFormat64bppRGBA, Ko::Rgba64},
    {&GUID_WICPixelFormat128bppRGBAFloat, Ko::Rgba128Float},
    {&GUID_WICPixelFormat32bppPBGRA, Ko::Pbgra32},
    {&GUID_WICPixelFormat32bppPRGBA, Ko::Prgba32},
};

// WIC to code, in the order the identifiers are tested.
const Direct kFromWic[] = {
    {&GUID_WICPixelFormat8bppIndexed, Ko::Indexed8},
    {&GUID_WICPixelFormat8bppGray, Ko::Gray8},
    {&GUID_WICPixelFormat16bppGray, Ko::Gray16},
    {&GUID_WICPixelFormat32bppGrayFloat, Ko::Gray32Float},
    {&GUID_WICPixelFormat24bppBGR, Ko::Bgr24},
    {&GUID_WICPixelFormat24bppRGB, Ko::Rgb24},
    {&GUID_WICPixelFormat32bppBGRA, Ko::Bgra32},
    {&GUID_WICPixelFormat32bppPBGRA, Ko::Pbgra32},
    {&GUID_WICPixelFormat32bppRGBA, Ko::Rgba32},
    {&GUID_WICPixelFormat32bppPRGBA, Ko::Prgba32},
    {&GUID_WICPixelFormat48bppRGB, Ko::Rgb48},
    {&GUID_WICPixelFormat48bppBGR, Ko::Bgr48},
    {&GUID_WICPixelFormat64bppRGBA, Ko::Rgba64},
    {&GUID_WICPixelFormat64bppPRGBA, Ko::Prgba64},
    {&GUID_WICPixelFormat64bppBGRA, Ko::Bgra64},
    {&GUID_WICPixelFormat64bppPBGRA, Ko::Pbgra64},
    {&GUID_WICPixelFormat96bppRGBFloat, Ko::Rgb96Float},
    {&GUID_WICPixelFormat128bppRGBAFloat, Ko::Rgba128Float},
    {&GUID_WICPixelFormat128bppPRGBAFloat, Ko::Prgba128Float},
};

struct Rewrite {
    const GUID* from;
    const GUID* to;
};

// Formats without a code of their own, each with a coded one to convert to. Packed colours get
// enough bits per channel: 555 and 565 go to 8 bits, 101010 goes to 16, and 5551 goes to BGRA to
// keep its alpha bit.
const Rewrite kConvertFirst[] = {
    {&GUID_WICPixelFormat1bppIndexed, &GUID_WICPixelFormat8bppIndexed},
    {&GUID_WICPixelFormat2bppIndexed, &GUID_WICPixelFormat8bppIndexed},
    {&GUID_WICPixelFormat4bppIndexed, &GUID_WICPixelFormat8bppIndexed},
    {&GUID_WICPixelFormatBlackWhite, &GUID_WICPixelFormat8bppGray},
    {&GUID_WICPixelFormat2bppGray, &GUID_WICPixelFormat8bppGray},
    {&GUID_WICPixelFormat4bppGray, &GUID_WICPixelFormat8bppGray},
    {&GUID_WICPixelFormat8bppAlpha, &GUID_WICPixelFormat8bppGray},
    {&GUID_WICPixelFormat16bppGrayFixedPoint, &GUID_WICPixelFormat32bppGrayFloat},
    {&GUID_WICPixelFormat16bppGrayHalf, &GUID_WICPixelFormat32bppGrayFloat},
    {&GUID_WICPixelFormat32bppGrayFixedPoint, &GUID_WICPixelFormat32bppGrayFloat},
    {&GUID_WICPixelFormat16bppBGR555, &GUID_WICPixelFormat24bppBGR},
    {&GUID_WICPixelFormat16bppBGR565, &GUID_WICPixelFormat24bppBGR},
    {&GUID_WICPixelFormat32bppBGR, &GUID_WICPixelFormat24bppBGR},
    {&GUID_WICPixelFormat32bppRGB, &GUID_WICPixelFormat24bppRGB},
    {&GUID_WICPixelFormat32bppCMYK, &GUID_WICPixelFormat24bppRGB},
    {&GUID_WICPixelFormat16bppBGRA5551, &GUID_WICPixelFormat32bppBGRA},
    {&GUID_WICPixelFormat64bppRGB, &GUID_WICPixelFormat48bppRGB},
    {&GUID_WICPixelFormat64bppCMYK, &GUID_WICPixelFormat48bppRGB},
    {&GUID_WICPixelFormat32bppBGR101010, &GUID_WICPixelFormat48bppBGR},
};

}  // namespace

// Leaves wicFormat untouched when the code has no entry.
HRESULT wic_pixel_format(uint32_t format, GUID& wicFormat) noexcept
{
    for (const Direct& d : kToWic) {
        if (d.code == format) {
            wicFormat = *d.wic;
            return S_OK;
        }
    }
    return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
}

// A result of 0 has two meanings, told apart by wicFormat. If it was changed, the source has to be
// converted to the new identifier, for which a code exists; if not, the format is unknown to both
// tables. 16bppBGR565, for example, returns 0 with wicFormat set to 24bppBGR, and a second call
// with that returns Bgr24.
uint32_t pixel_format_from_wic(GUID& wicFormat) noexcept
{
    for (const Direct& d : kFromWic)
        if (Ko::SameId(*d.wic, wicFormat))
            return d.code;
    for (const Rewrite& r : kConvertFirst) {
        if (Ko::SameId(*r.from, wicFormat)) {
            wicFormat = *r.to;
            return 0;
        }
    }
    return 0;
}

// COM must already be initialised on the calling thread. The second class is tried after
// E_NOINTERFACE only.
IWICImagingFactory* create_imaging_factory()
{
    IWICImagingFactory* factory = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER, IWICImagingFactory::IID,
                                  reinterpret_cast<void**>(&factory));
    if (hr == E_NOINTERFACE)
        hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IWICImagingFactory::IID,
                              reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        ko::throw_system_error(hr);
    return factory;
}

IWICFormatConverter* create_format_converter(IWICImagingFactory* factory, IWICBitmapSource* source, const GUID& format)
{
    IWICFormatConverter* converter = nullptr;
    HRESULT hr = factory->CreateFormatConverter(&converter);
    if (FAILED(hr))
        ko::throw_system_error(hr);
    hr = converter->Initialize(source, format, WICBitmapDitherTypeNone, nullptr, 0.0, WICBitmapPaletteTypeMedianCut);
    if (FAILED(hr)) {
        // The converter is not returned on this path, so its reference has to be dropped before
        // the throw.
        converter->Release();
        ko::throw_system_error(hr);
    }
    return converter;
}

// The reference added on success belongs to the caller. For an unknown interface the out pointer
// is nulled, as COM requires.
HRESULT ibitmap::QueryInterface(const GUID& iid, void** out)
{
    if (!out)
        return E_INVALIDARG;
    if (Ko::SameId(iid, IWICBitmapSource::IID) || Ko::SameId(iid, IUnknown::IID)) {
        AddRef();
        *out = static_cast<IWICBitmapSource*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG ibitmap::Release()
{
    // The new count is kept in a local because m_count must not be read after the delete. The
    // acquire-release order makes writes by other threads that gave up their references visible
    // before the object is destroyed. Without m_heap a count of zero deletes nothing, and the
    // object's lifetime is up to its owner.
    const ULONG left = m_count.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0 && m_heap)
        delete this;
    return left;
}

HRESULT ibitmap::GetSize(UINT* width, UINT* height)
{
    if (!width || !height)
        return E_INVALIDARG;
    *width = m_pixels.width;
    *height = m_pixels.height;
    return S_OK;
}

HRESULT ibitmap::GetPixelFormat(WICPixelFormatGUID* format)
{
    if (!format)
        return E_INVALIDARG;
    return wic_pixel_format(m_pixels.format, *format);
}

HRESULT ibitmap::GetResolution(double* dpiX, double* dpiY)
{
    if (!dpiX || !dpiY)
        return E_INVALIDARG;
    *dpiX = m_pixels.dpiX;
    *dpiY = m_pixels.dpiY;
    return S_OK;
}

HRESULT ibitmap::CopyPixels(const WICRect* rect, UINT stride, UINT bufferSize, BYTE* buffer)
{
    const WICRect whole{0, 0, static_cast<INT>(m_pixels.width), static_cast<INT>(m_pixels.height)};
    const WICRect& r = rect ? *rect : whole;
    // The sums are taken in 64 bits, since X + Width could overflow an INT. An image wider than an
    // INT can hold turns negative in the whole rectangle and is refused here.
    if (r.X < 0 || r.Y < 0 || r.Width < 0 || r.Height < 0 || int64_t{r.X} + r.Width > m_pixels.width ||
        int64_t{r.Y} + r.Height > m_pixels.height)
        return E_INVALIDARG;
    // An empty rectangle succeeds before stride or buffer are looked at, and Height - 1 below
    // cannot wrap.
    if (r.Width == 0 || r.Height == 0)
        return S_OK;
    const uint64_t bpp = m_pixels.BytesPerPixel();
    const uint64_t rowBytes = bpp * static_cast<UINT>(r.Width);
    // Rows are stepped by the caller's stride: the buffer must reach the
    // last row's end, and a stride shorter than a row would overlap rows.
    if (stride < rowBytes)
        return E_INVALIDARG;
    // The last row needs no padding: 10 rows of 300 bytes at a stride of 304 take 304 * 9 + 300 =
    // 3036 bytes, not 3040. The product is formed in 64 bits so that a large stride cannot wrap
    // past the test.
    if (uint64_t{stride} * (static_cast<UINT>(r.Height) - 1) + rowBytes > bufferSize)
        return WINCODEC_ERR_INSUFFICIENTBUFFER;
    if (!buffer)
        return E_INVALIDARG;
    for (INT y = 0; y < r.Height; ++y)
        std::memcpy(buffer + std::size_t{stride} * y, m_pixels.Row(static_cast<uint32_t>(r.Y + y)) + bpp * r.X,
                    static_cast<std::size_t>(rowBytes));
    return S_OK;
}

}  // namespace ko::com
