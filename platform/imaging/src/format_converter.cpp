// The format converter: reads its source whole and delivers it in the
// target format through straight RGBA; indexed targets keep an indexed
// source's palette or take colours chosen by Qt's quantiser.
#include <QImage>

#include <cstring>

#include "pixel_block.h"

namespace qm::platform::imaging {

namespace {

// Converts the whole image during Initialize and answers later size, palette and pixel requests
// from the stored result. Convert has four routes: a plain copy for equal formats, widening of
// entry numbers between indexed formats, Qt's colour reduction for other sources with an 8-bit
// indexed target, and row-wise unpacking and packing through Rgba for the rest. The getters and
// copy methods refuse to work until m_ready is set, which happens only after Convert succeeds.
HRESULT Convert(const PixelBlock& source, const GUID& target, PixelBlock& result)
{
    const PixelLayout* from = FindLayout(source.format);
    const PixelLayout* to = FindLayout(target);
    if (!from || !to)
        return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    result.width = source.width;
    result.height = source.height;
    result.format = target;
    result.dpiX = source.dpiX;
    result.dpiY = source.dpiY;
    result.stride = RowBytes(*to, source.width);
    result.bytes.assign(std::size_t{result.stride} * source.height, 0);
    // The bytes are taken over as they lie, so the source's stride has to equal the RowBytes value
    // set above.
    if (SameGuid(source.format, target)) {
        result.bytes = source.bytes;
        result.hasPalette = source.hasPalette;
        result.palette = source.palette;
        return S_OK;
    }
    if (to->layout == Layout::Indexed) {
        // Equal formats were copied above, so this refuses narrower indexed targets only when the
        // source has a different format.
        if (to->bitsPerPixel != 8)
            return WINCODEC_ERR_UNSUPPORTEDOPERATION;
        result.hasPalette = true;
        if (from->layout == Layout::Indexed) {
            // Entry numbers widen to a byte; the palette stays.
            for (UINT y = 0; y < source.height; ++y) {
                const BYTE* in = source.bytes.data() + std::size_t{y} * source.stride;
                BYTE* out = result.bytes.data() + std::size_t{y} * result.stride;
                const UINT bits = from->bitsPerPixel;
                for (UINT x = 0; x < source.width; ++x) {
                    // Pixels are packed from the high bit down. With 4 bits, pixel 1 starts at bit
                    // 4 and is shifted by 0, giving the low half of byte 0; with 1 bit, pixel 10
                    // is bit 2 of byte 1 and is shifted by 5.
                    const std::size_t bit = std::size_t{x} * bits;
                    out[x] = static_cast<BYTE>((in[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1));
                }
            }
            result.palette = source.palette;
            return S_OK;
        }
        PixelBlock bgra;
        // Goes one level deep only: 32bppBGRA is not indexed, so the inner call ends in the plain
        // copy or the row loop.
        const HRESULT hr = Convert(source, GUID_WICPixelFormat32bppBGRA, bgra);
        if (FAILED(hr))
            return hr;
        // An empty size would give a null QImage and be mistaken for a lack of memory below. The
        // result is then an empty image with an empty palette.
        if (!source.width || !source.height)
            return S_OK;
        // Wraps the bytes of bgra without copying them, so bgra must live until the conversion is
        // done.
        const QImage image(bgra.bytes.data(), static_cast<int>(bgra.width), static_cast<int>(bgra.height),
                           static_cast<qsizetype>(bgra.stride), QImage::Format_ARGB32);
        // Without dithering, equal source colours get equal entries and flat areas stay flat.
        const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::AvoidDither);
        if (indexed.isNull())
            return E_OUTOFMEMORY;
        // Takes one byte per pixel from each line and leaves out the padding QImage may add.
        for (UINT y = 0; y < source.height; ++y)
            std::memcpy(result.bytes.data() + std::size_t{y} * result.stride, indexed.constScanLine(static_cast<int>(y)),
                        source.width);
        const QList<QRgb> table = indexed.colorTable();
        result.palette.assign(table.begin(), table.end());
        return S_OK;
    }
    // One row of Rgba is reused for the full height, which keeps the extra memory to a single
    // line.
    std::vector<Rgba> row(source.width);
    for (UINT y = 0; y < source.height; ++y) {
        UnpackRow(*from, source.bytes.data() + std::size_t{y} * source.stride, source.width, source.palette, row.data());
        PackRow(*to, row.data(), source.width, result.bytes.data() + std::size_t{y} * result.stride);
    }
    return S_OK;
}

class FormatConverter final : public ComObject<IWICFormatConverter> {
public:
    // Works once per object; after a success, a new conversion needs a new converter.
    HRESULT Initialize(IWICBitmapSource* source, REFWICPixelFormatGUID format, WICBitmapDitherType, IWICPalette*,
                       double, WICBitmapPaletteType) override
    {
        if (!source)
            return E_INVALIDARG;
        if (m_ready)
            return WINCODEC_ERR_WRONGSTATE;
        PixelBlock block;
        HRESULT hr = ReadSource(source, block);
        if (FAILED(hr))
            return hr;
        try {
            // A failure can leave m_result partly filled; m_ready stays false, so the getters do
            // not show it.
            hr = Convert(block, format, m_result);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        if (SUCCEEDED(hr))
            m_ready = true;
        return hr;
    }

    HRESULT CanConvert(REFWICPixelFormatGUID from, REFWICPixelFormatGUID to, BOOL* result) override
    {
        if (!result)
            return E_INVALIDARG;
        // An unknown format makes the answer false but is no error. An indexed target counts only
        // at 8 bits per pixel.
        const PixelLayout* target = FindLayout(to);
        *result = FindLayout(from) && target && (target->layout != Layout::Indexed || target->bitsPerPixel == 8);
        return S_OK;
    }

    HRESULT GetSize(UINT* width, UINT* height) override
    {
        if (!m_ready)
            return WINCODEC_ERR_NOTINITIALIZED;
        if (!width || !height)
            return E_INVALIDARG;
        *width = m_result.width;
        *height = m_result.height;
        return S_OK;
    }
    HRESULT GetPixelFormat(WICPixelFormatGUID* format) override
    {
        if (!m_ready)
            return WINCODEC_ERR_NOTINITIALIZED;
        if (!format)
            return E_INVALIDARG;
        *format = m_result.format;
        return S_OK;
    }
    HRESULT GetResolution(double* dpiX, double* dpiY) override
    {
        if (!m_ready)
            return WINCODEC_ERR_NOTINITIALIZED;
        if (!dpiX || !dpiY)
            return E_INVALIDARG;
        *dpiX = m_result.dpiX;
        *dpiY = m_result.dpiY;
        return S_OK;
    }
    HRESULT CopyPalette(IWICPalette* palette) override
    {
        return m_ready ? CopyBlockPalette(m_result, palette) : WINCODEC_ERR_NOTINITIALIZED;
    }
    HRESULT CopyPixels(const WICRect* rect, UINT stride, UINT bufferSize, BYTE* buffer) override
    {
        // No conversion happens here, so repeated or partial reads cost only the copying.
        return m_ready ? CopyBlockPixels(m_result, rect, stride, bufferSize, buffer) : WINCODEC_ERR_NOTINITIALIZED;
    }

private:
    bool m_ready = false;
    PixelBlock m_result;
};

}  // namespace

HRESULT NewFormatConverter(IWICFormatConverter** out)
{
    if (!out)
        return E_INVALIDARG;
    *out = new (std::nothrow) FormatConverter();
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace qm::platform::imaging
