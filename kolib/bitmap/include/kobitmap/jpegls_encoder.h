// The JPEG-LS encoder over CharLS: lossless, or near-lossless in mode 1
// (allowed error of option 15, 3 by default). Each Encode replaces the output.
#pragma once

#include "kobitmap/byte_array.h"
#include "kobitmap/codec.h"

namespace ko::codec {

class jpegls_encoder final : public basic_encoder {
public:
    jpegls_encoder() noexcept : basic_encoder(JpegLs) {}

    void Encode(const pixel_buffer& frame) override;
    byte_array TakeOutput() override;

private:
    byte_array m_output;
};

}  // namespace ko::codec
