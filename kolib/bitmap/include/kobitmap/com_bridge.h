// Pixel buffers toward the imaging component: the two format tables, the
// factory, and the adapter that presents a pixel buffer as a bitmap source.
#pragma once

#include <atomic>

#include "kobitmap/pixel_buffer.h"
#include "platform/imaging/wic.h"

namespace ko::com {

// The WIC format of a code, or WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT.
HRESULT wic_pixel_format(uint32_t format, GUID& wicFormat) noexcept;

// The code of a WIC format; 0 when the caller must convert first, with the
// identifier rewritten to the format to convert to (unchanged when unknown).
uint32_t pixel_format_from_wic(GUID& wicFormat) noexcept;

// A new imaging factory; raises the failure as a system error.
IWICImagingFactory* create_imaging_factory();

// A converter over `source` to `format` with the settings every caller uses;
// raises the failure as a system error (the converter made so far released).
IWICFormatConverter* create_format_converter(IWICImagingFactory* factory, IWICBitmapSource* source, const GUID& format);

// IWICBitmapSource over a pixel buffer whose storage reference it owns.
class ibitmap final : public IWICBitmapSource {
public:
    // A heap adapter (deleted by its last Release) or one that lives inside
    // another object's frame.
    ibitmap(pixel_buffer pixels, bool onHeap) noexcept : m_heap(onHeap), m_pixels(std::move(pixels)) {}

    HRESULT QueryInterface(const GUID& iid, void** out) override;
    ULONG AddRef() override { return m_count.fetch_add(1, std::memory_order_relaxed) + 1; }
    ULONG Release() override;

    HRESULT GetSize(UINT* width, UINT* height) override;
    HRESULT GetPixelFormat(WICPixelFormatGUID* format) override;
    HRESULT GetResolution(double* dpiX, double* dpiY) override;
    HRESULT CopyPalette(IWICPalette*) override { return WINCODEC_ERR_PALETTEUNAVAILABLE; }
    HRESULT CopyPixels(const WICRect* rect, UINT stride, UINT bufferSize, BYTE* buffer) override;

    virtual ~ibitmap() = default;

private:
    std::atomic<ULONG> m_count{1};
    bool m_heap;
    pixel_buffer m_pixels;
};

}  // namespace ko::com
