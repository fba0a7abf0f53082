// The decoder of raw pixel data: native layouts (1-bit, packed 12-bit,
// planar, anything else copied) and DICOM RLE, described by the options.
#pragma once

#include "kobitmap/codec.h"

namespace ko::codec {

class raw_decoder final : public basic_decoder {
public:
    raw_decoder() noexcept : basic_decoder(Raw) {}

    bool CanDecode(const uint8_t* data, std::size_t length) noexcept override;
    // Keeps the caller's data address: the bytes must outlive the decoder's use.
    void Open(const uint8_t* data, std::size_t length) override;
    uint32_t GetFrameCount() override { return m_frameCount; }
    pixel_buffer DecodeFrame(uint32_t index) override;

private:
    pixel_buffer DecodeNative(uint32_t index) const;
    pixel_buffer DecodeRle() const;

    frame_info m_frame;
    uint32_t m_frameCount = 0;
    uint64_t m_packedFrameSize = 0;
    const uint8_t* m_data = nullptr;
    std::size_t m_length = 0;
};

}  // namespace ko::codec
