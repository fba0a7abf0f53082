// The JPEG-LS decoder over CharLS.
#pragma once

#include <vector>

#include "kobitmap/codec.h"

namespace ko::codec {

class jpegls_decoder final : public basic_decoder {
public:
    jpegls_decoder() noexcept : basic_decoder(JpegLs) {}

    bool CanDecode(const uint8_t* data, std::size_t length) noexcept override;
    // Reads the caller's bytes in place: they must outlive the decoder's use.
    void Open(const uint8_t* data, std::size_t length) override;
    uint32_t GetFrameCount() override { return 1; }
    pixel_buffer DecodeFrame(uint32_t index) override;

private:
    frame_info m_frame;
    uint32_t m_components = 0;
    uint32_t m_bitsPerSample = 0;
    int32_t m_interleave = 0;
    const uint8_t* m_data = nullptr;
    std::size_t m_length = 0;
    std::vector<uint8_t> m_terminated;  // a stream without its end marker, with one
};

}  // namespace ko::codec
