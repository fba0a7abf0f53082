/*
 * Reads a bitmap source whole into a PixelBlock and serves size, pixels and palette back out of
 * such a block. ReadSource asks for size and format first, since the buffer is sized from them,
 * then copies the pixels and, for indexed formats, the palette. BlockSource answers its callers
 * from a shared constant block, so several sources can stand on one block without copying it.
 * Draining a stream and recognising a container by its first bytes are separate helpers that touch
 * no block.
 */
#include "pixel_block.h"

#include <cstring>

namespace qm::platform::imaging {

HRESULT ReadSource(IWICBitmapSource* source, PixelBlock& block)
{
    if (!source)
        return E_INVALIDARG;
    HRESULT hr = source->GetSize(&block.width, &block.height);
    if (FAILED(hr))
        return hr;
    if (FAILED(hr = source->GetPixelFormat(&block.format)))
        return hr;
    // A source without a resolution is still readable; both axes then take 96.
    if (FAILED(source->GetResolution(&block.dpiX, &block.dpiY)))
        block.dpiX = block.dpiY = 96.0;
    const PixelLayout* layout = FindLayout(block.format);
    if (!layout)
        return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    // Rows are stored without padding: 3 pixels of 24 bits take 9 bytes, and 3 pixels of 1 bit
    // take 1.
    block.stride = RowBytes(*layout, block.width);
    const uint64_t size = uint64_t{block.stride} * block.height;
    // The product is formed in 64 bits and checked before allocating and before the cast to UINT.
    // A 40000 by 40000 picture at 32 bits needs 6,400,000,000 bytes and is refused.
    if (size > 0x7FFFFFFFu)
        return E_OUTOFMEMORY;
    // An allocation failure becomes an error code here, so it does not leave the function as an
    // exception.
    try {
        block.bytes.resize(static_cast<std::size_t>(size));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    // A picture with no pixels skips the copy and still succeeds. The null rectangle asks for the
    // whole source.
    if (size && FAILED(hr = source->CopyPixels(nullptr, block.stride, static_cast<UINT>(size), block.bytes.data())))
        return hr;
    // The caller may pass a block that was filled before, so an old palette must not survive.
    block.hasPalette = false;
    block.palette.clear();
    // A missing palette is not an error: hasPalette stays false and the pixels are kept. UnpackRow
    // then shows every index as opaque black.
    if (layout->layout == Layout::Indexed) {
        ComPtr<IWICPalette> palette(NewPalette());
        if (palette && SUCCEEDED(source->CopyPalette(palette.get()))) {
            UINT count = 0;
            palette->GetColorCount(&count);
            block.palette.resize(count);
            UINT actual = 0;
            if (count)
                palette->GetColors(count, block.palette.data(), &actual);
            // Cut to the number delivered, which may be lower than the number announced.
            block.palette.resize(actual);
            block.hasPalette = true;
        }
    }
    return S_OK;
}

HRESULT CopyBlockPixels(const PixelBlock& block, const WICRect* rect, UINT stride, UINT bufferSize, BYTE* buffer)
{
    const WICRect whole{0, 0, static_cast<INT>(block.width), static_cast<INT>(block.height)};
    const WICRect& r = rect ? *rect : whole;
    // The sums are widened to 64 bits because X = 2147483647 with Width = 1 would overflow an INT.
    // Touching the right or bottom edge exactly is allowed.
    if (r.X < 0 || r.Y < 0 || r.Width < 0 || r.Height < 0 || static_cast<int64_t>(r.X) + r.Width > block.width ||
        static_cast<int64_t>(r.Y) + r.Height > block.height)
        return E_INVALIDARG;
    // An empty rectangle succeeds before the buffer is looked at, so a null buffer is accepted
    // with it.
    if (r.Width == 0 || r.Height == 0)
        return S_OK;
    const PixelLayout* layout = FindLayout(block.format);
    if (!layout)
        return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    const uint64_t firstBit = uint64_t{static_cast<UINT>(r.X)} * layout->bitsPerPixel;
    // Rows are copied as whole bytes, so the left edge must fall on a byte boundary. At 1 bit per
    // pixel X = 8 starts at byte 1, while X = 3 is refused.
    if (firstBit % 8)
        return WINCODEC_ERR_UNSUPPORTEDOPERATION;
    const UINT rowBytes = RowBytes(*layout, static_cast<UINT>(r.Width));
    if (!buffer)
        return E_INVALIDARG;
    if (stride < rowBytes)
        return E_INVALIDARG;
    // The last row needs only its own bytes, not a full stride: two rows of 6 bytes at a stride of
    // 8 fit in 14.
    if (uint64_t{stride} * (static_cast<UINT>(r.Height) - 1) + rowBytes > bufferSize)
        return WINCODEC_ERR_INSUFFICIENTBUFFER;
    // A width that ends inside a byte copies that whole byte, so its low bits may hold
    // neighbouring pixels.
    for (INT y = 0; y < r.Height; ++y)
        std::memcpy(buffer + std::size_t{stride} * y,
                    block.bytes.data() + std::size_t{block.stride} * (r.Y + y) + firstBit / 8, rowBytes);
    return S_OK;
}

HRESULT CopyBlockPalette(const PixelBlock& block, IWICPalette* palette)
{
    if (!palette)
        return E_INVALIDARG;
    if (!block.hasPalette)
        return WINCODEC_ERR_PALETTEUNAVAILABLE;
    return palette->InitializeCustom(block.palette.data(), static_cast<UINT>(block.palette.size()));
}

HRESULT ReadRest(IStream* stream, std::vector<BYTE>& bytes)
{
    if (!stream)
        return E_INVALIDARG;
    bytes.clear();
    BYTE chunk[65536];
    while (true) {
        ULONG read = 0;
        const HRESULT hr = stream->Read(chunk, sizeof chunk, &read);
        if (FAILED(hr))
            return hr;
        // The end is a read of zero bytes. A short read is not taken as the end, and the loop goes
        // on.
        if (read == 0)
            return S_OK;
        try {
            bytes.insert(bytes.end(), chunk, chunk + read);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        // Checked after appending, so the vector can pass the limit by at most one chunk before
        // the call fails.
        if (bytes.size() > 0x7FFFFFFFu)
            return E_OUTOFMEMORY;
    }
}

HRESULT BlockSource::GetSize(UINT* width, UINT* height)
{
    if (!width || !height)
        return E_INVALIDARG;
    *width = m_shared->width;
    *height = m_shared->height;
    return S_OK;
}

HRESULT BlockSource::GetPixelFormat(WICPixelFormatGUID* format)
{
    if (!format)
        return E_INVALIDARG;
    *format = m_shared->format;
    return S_OK;
}

HRESULT BlockSource::GetResolution(double* dpiX, double* dpiY)
{
    if (!dpiX || !dpiY)
        return E_INVALIDARG;
    *dpiX = m_shared->dpiX;
    *dpiY = m_shared->dpiY;
    return S_OK;
}

// Writes container only when a signature matches; on false the caller's value is unchanged.
bool SniffContainer(const BYTE* data, std::size_t length, GUID& container) noexcept
{
    // The length test comes first, so memcmp does not read past short input. The size is passed
    // explicitly because some signatures contain zero bytes, where strlen would stop.
    auto starts = [&](const char* magic, std::size_t n) { return length >= n && std::memcmp(data, magic, n) == 0; };
    if (starts("\x89PNG\r\n\x1a\n", 8))
        container = GUID_ContainerFormatPng;
    else if (starts("BM", 2) && length >= 26)
        container = GUID_ContainerFormatBmp;
    else if (starts("II*\0", 4) || starts("MM\0*", 4))
        container = GUID_ContainerFormatTiff;
    else if (starts("\xFF\xD8\xFF", 3))
        container = GUID_ContainerFormatJpeg;
    else if (starts("GIF87a", 6) || starts("GIF89a", 6))
        container = GUID_ContainerFormatGif;
    else if (starts("\0\0\1\0", 4) && length >= 6 && (data[4] | data[5]) != 0)
        container = GUID_ContainerFormatIco;
    else
        return false;
    return true;
}

}  // namespace qm::platform::imaging
