// The JPEG encoder: sequential, progressive and lossless processes in 8-,
// 12- and 16-bit samples (16 bits for the lossless process only). Each
// Encode appends one complete stream.
#pragma once

#include "kobitmap/byte_array.h"
#include "kobitmap/codec.h"

namespace ko::codec {

struct jpeg_context;

class jpeg_encoder final : public basic_encoder {
public:
    jpeg_encoder() noexcept : basic_encoder(Jpeg) {}
    ~jpeg_encoder() override;

    void Encode(const pixel_buffer& frame) override;
    byte_array TakeOutput() override;

private:
    byte_array m_output;
    jpeg_context* m_context = nullptr;
};

}  // namespace ko::codec
