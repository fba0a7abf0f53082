// The JPEG decoder: 8-, 12- and 16-bit samples, DCT and lossless processes.
#pragma once

#include "kobitmap/codec.h"

namespace ko::codec {

struct jpeg_context;

class jpeg_decoder final : public basic_decoder {
public:
    jpeg_decoder() noexcept : basic_decoder(Jpeg) {}
    ~jpeg_decoder() override;

    bool CanDecode(const uint8_t* data, std::size_t length) noexcept override;
    // The library reads the caller's bytes in place: they must outlive the decoder's use.
    void Open(const uint8_t* data, std::size_t length) override;
    uint32_t GetFrameCount() override { return 1; }
    pixel_buffer DecodeFrame(uint32_t index) override;

private:
    jpeg_context* m_context = nullptr;
    frame_info m_frame;
    bool m_decoded = false;
    const uint8_t* m_data = nullptr;
    std::size_t m_length = 0;
};

}  // namespace ko::codec
