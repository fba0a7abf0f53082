// The decoder of BMP, PNG, TIFF and every other container the imaging
// component reads.
#pragma once

#include "kobitmap/codec.h"

struct IWICImagingFactory;
struct IWICBitmapDecoder;

namespace ko::codec {

class wic_decoder final : public basic_decoder {
public:
    // Kind 1 JPEG, 2 BMP, 3 PNG, 7 TIFF; any other kind reads any container.
    explicit wic_decoder(uint32_t kind);
    ~wic_decoder() override;

    bool CanDecode(const uint8_t* data, std::size_t length) noexcept override;
    // Reads the caller's bytes in place: they must outlive the decoder's use.
    void Open(const uint8_t* data, std::size_t length) override;
    uint32_t GetFrameCount() override { return m_frameCount; }
    pixel_buffer DecodeFrame(uint32_t index) override;

private:
    void Close() noexcept;

    GUID m_container{};
    IWICImagingFactory* m_factory = nullptr;
    IWICBitmapDecoder* m_decoder = nullptr;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_format = 0;
    uint32_t m_frameCount = 0;
};

}  // namespace ko::codec
