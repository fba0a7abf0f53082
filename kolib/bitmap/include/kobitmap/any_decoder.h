// The format-sniffing decoder: tries JPEG, JPEG 2000, the imaging component
// and JPEG-LS in that order and hands every operation to the one that matched.
#pragma once

#include "kobitmap/codec.h"

namespace ko::codec {

// The first frame header of a JPEG stream as a walk over its marker segments
// finds it: the marker byte (0xC0 to 0xC3, 0xC9 to 0xCB), the sample
// precision (8, 12 or 16; -1 when there is no such header), the lines,
// samples per line and components.
struct jpeg_frame {
    int marker = -1;
    int precision = -1;
    uint32_t height = 0;
    uint32_t width = 0;
    uint32_t components = 0;
};
jpeg_frame jpeg_first_frame(const uint8_t* data, std::size_t length) noexcept;

// The sample precision of a JPEG stream (8, 12 or 16), or -1.
int jpeg_precision(const uint8_t* data, std::size_t length) noexcept;
// The marker byte of that frame header (0xC0 to 0xC3, 0xC9 to 0xCB), or -1.
int jpeg_frame_marker(const uint8_t* data, std::size_t length) noexcept;

class any_decoder final : public basic_decoder {
public:
    any_decoder() noexcept : basic_decoder(Any) {}

    bool CanDecode(const uint8_t*, std::size_t) noexcept override { return true; }
    void Open(const uint8_t* data, std::size_t length) override;
    uint32_t GetFrameCount() override;
    pixel_buffer DecodeFrame(uint32_t index) override;

    std::optional<option_value> GetOption(OptionId id) const override;
    void SetOption(OptionId id, option_value value) override;

private:
    basic_decoder& Inner();

    std::unique_ptr<basic_decoder> m_inner;
};

}  // namespace ko::codec
