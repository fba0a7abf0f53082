// The encoder of raw pixel data: plain bytes, the native DICOM layouts
// (mode 1) and DICOM RLE (mode 2). Frames are appended in order.
#pragma once

#include "kobitmap/byte_array.h"
#include "kobitmap/codec.h"

namespace ko::codec {

class raw_encoder final : public basic_encoder {
public:
    raw_encoder() noexcept : basic_encoder(Raw) {}

    void Encode(const pixel_buffer& frame) override;
    byte_array TakeOutput() override;

    // The format that frames are stored in (0 before the first frame).
    uint32_t GetStoredFormat() const noexcept { return m_format; }

private:
    void AppendRle(const pixel_buffer& frame);

    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_format = 0;
    byte_array m_output;
};

// The format the raw encoder stores a buffer of `format` in under `mode`
// (0 plain, 1 native DICOM, 2 RLE); "Unsupported format" for an indexed
// format other than Indexed8 under modes 1 and 2.
uint32_t raw_stored_format(uint32_t format, int32_t mode);

}  // namespace ko::codec
