// Pixels held in memory in one imaging-component format: what decoded
// frames and converters hand out, and how a source is read whole.
#pragma once

#include <memory>
#include <vector>

#include "com_object.h"
#include "pixel_layout.h"

namespace qm::platform::imaging {

struct PixelBlock {
    UINT width = 0;
    UINT height = 0;
    GUID format = GUID_WICPixelFormatDontCare;
    UINT stride = 0;
    std::vector<BYTE> bytes;
    bool hasPalette = false;
    std::vector<WICColor> palette;
    double dpiX = 96.0;
    double dpiY = 96.0;
};

// The whole of a source in its own format (palette included when it has one).
HRESULT ReadSource(IWICBitmapSource* source, PixelBlock& block);

// CopyPixels over a block: the rectangle must lie inside, the stride must
// hold a row and the buffer every row it is stepped to.
HRESULT CopyBlockPixels(const PixelBlock& block, const WICRect* rect, UINT stride, UINT bufferSize, BYTE* buffer);

HRESULT CopyBlockPalette(const PixelBlock& block, IWICPalette* palette);

// All of a stream from its position on.
HRESULT ReadRest(IStream* stream, std::vector<BYTE>& bytes);

// A frame, or a converter's result, over a block.
class BlockSource : public ComObject<IWICBitmapFrameDecode> {
public:
    explicit BlockSource(PixelBlock block) : m_shared(std::make_shared<const PixelBlock>(std::move(block))) {}
    explicit BlockSource(std::shared_ptr<const PixelBlock> block) : m_shared(std::move(block)) {}

    HRESULT GetSize(UINT* width, UINT* height) override;
    HRESULT GetPixelFormat(WICPixelFormatGUID* format) override;
    HRESULT GetResolution(double* dpiX, double* dpiY) override;
    HRESULT CopyPalette(IWICPalette* palette) override { return CopyBlockPalette(*m_shared, palette); }
    HRESULT CopyPixels(const WICRect* rect, UINT stride, UINT bufferSize, BYTE* buffer) override
    {
        return CopyBlockPixels(*m_shared, rect, stride, bufferSize, buffer);
    }

private:
    std::shared_ptr<const PixelBlock> m_shared;
};

IWICPalette* NewPalette();
HRESULT NewFormatConverter(IWICFormatConverter** out);
HRESULT NewDecoder(const GUID& container, IWICBitmapDecoder** out);
HRESULT NewEncoder(const GUID& container, IWICBitmapEncoder** out);
HRESULT NewMemoryStream(IWICStream** out);

// The container whose signature the bytes start with; false for none known.
bool SniffContainer(const BYTE* data, std::size_t length, GUID& container) noexcept;

}  // namespace qm::platform::imaging
