// The encoder of BMP, PNG and TIFF files through the imaging component: each
// Encode adds a frame (TIFF holds several), TakeOutput finishes the file.
#pragma once

#include "kobitmap/byte_array.h"
#include "kobitmap/codec.h"

struct IWICImagingFactory;
struct IWICBitmapEncoder;

namespace Vu {
class MemoryStream;
}

namespace ko::codec {

class wic_encoder final : public basic_encoder {
public:
    // Kind 2 BMP, 3 PNG, 7 TIFF; any other kind names no container, and
    // making the encoder then fails with the imaging component's result.
    explicit wic_encoder(uint32_t kind);
    ~wic_encoder() override;

    void Encode(const pixel_buffer& frame) override;
    byte_array TakeOutput() override;

private:
    void Close() noexcept;

    GUID m_container{};
    Vu::MemoryStream* m_stream = nullptr;
    IWICImagingFactory* m_factory = nullptr;
    IWICBitmapEncoder* m_encoder = nullptr;
    bool m_comInitialised = false;
};

}  // namespace ko::codec
