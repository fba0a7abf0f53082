// The JPEG 2000 decoder over OpenJPEG: code-streams and JP2 files.
#pragma once

#include <string>

#include "kobitmap/codec.h"

namespace ko::codec {

class j2k_decoder final : public basic_decoder {
public:
    j2k_decoder() noexcept : basic_decoder(Jpeg2000) {}
    ~j2k_decoder() override;

    bool CanDecode(const uint8_t* data, std::size_t length) noexcept override;
    // Reads the caller's bytes in place: they must outlive the decoder's use.
    void Open(const uint8_t* data, std::size_t length) override;
    uint32_t GetFrameCount() override { return 1; }
    pixel_buffer DecodeFrame(uint32_t index) override;

    struct reader {
        const uint8_t* data = nullptr;
        std::size_t length = 0;
        std::size_t position = 0;
    };

private:
    void Close() noexcept;

    reader m_reader;
    void* m_stream = nullptr;  // opj_stream_t
    void* m_codec = nullptr;   // opj_codec_t
    void* m_image = nullptr;   // opj_image_t, the header after open
    std::string m_error;
    bool m_decoded = false;
};

}  // namespace ko::codec
