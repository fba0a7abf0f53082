// The JPEG 2000 encoder over OpenJPEG: a lossless code-stream (reversible
// 5/3 wavelet, one layer). Each Encode replaces the output.
#pragma once

#include "kobitmap/byte_array.h"
#include "kobitmap/codec.h"

namespace ko::codec {

class j2k_encoder final : public basic_encoder {
public:
    j2k_encoder() noexcept : basic_encoder(Jpeg2000) {}

    void Encode(const pixel_buffer& frame) override;
    byte_array TakeOutput() override;

private:
    byte_array m_output;
};

}  // namespace ko::codec
