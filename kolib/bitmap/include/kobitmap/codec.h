// The codec object model: kinds, numbered options, the frame description,
// and the decoder and encoder contracts behind every codec.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "kobitmap/byte_array.h"
#include "kobitmap/pixel_buffer.h"

namespace ko::codec {

enum CodecId : uint32_t { Any = 0, Jpeg = 1, Bmp = 2, Png = 3, Jpeg2000 = 4, JpegLs = 5, Raw = 6, Tiff = 7 };

enum class OptionId : uint32_t {
    PixelFormat = 1,
    Width = 2,
    Height = 3,
    DpiX = 4,
    DpiY = 5,
    BitsStored = 6,
    HighBit = 7,
    FrameCount = 8,
    Mode = 9,
    JpegQuality = 10,
    JpegOptimize = 11,
    JpegSmoothing = 12,
    JpegPredictor = 13,
    JpegPointTransform = 14,
    JpegLsError = 15,
};

// Text, 32-bit integer or 32-bit float; reading another alternative raises
// std::bad_variant_access.
using option_value = std::variant<std::string, int32_t, float>;

// Options 1 to 7; the first five fields read like a pixel buffer without pixels.
struct frame_info {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t format = 0;
    double dpiX = 0.0;
    double dpiY = 0.0;
    uint32_t bitsStored = 0;
    uint32_t highBit = 0;

    // A pixel buffer record of this description (no storage).
    pixel_buffer Describe() const noexcept;
};

class basic_codec {
public:
    explicit basic_codec(uint32_t kind) noexcept : m_kind(kind) {}
    virtual ~basic_codec() = default;
    basic_codec(const basic_codec&) = delete;
    basic_codec& operator=(const basic_codec&) = delete;

    virtual std::optional<option_value> GetOption(OptionId id) const;
    // An option already present keeps its first value.
    virtual void SetOption(OptionId id, option_value value);

    uint32_t GetKind() const noexcept { return m_kind; }
    frame_info GetFrameInfo() const;
    void SetFrameInfo(const frame_info& info);
    // Option 9 when it is the integer 1 or 2, else 0.
    int32_t GetMode() const;

protected:
    void SetKind(uint32_t kind) noexcept { m_kind = kind; }

private:
    uint32_t m_kind;
    std::unordered_map<uint32_t, option_value> m_options;
};

class basic_decoder : public basic_codec {
public:
    using basic_codec::basic_codec;

    // Never raises.
    virtual bool CanDecode(const uint8_t* data, std::size_t length) noexcept = 0;
    // Reads the header; opening again discards what the previous open made.
    virtual void Open(const uint8_t* data, std::size_t length) = 0;
    virtual uint32_t GetFrameCount() = 0;
    virtual pixel_buffer DecodeFrame(uint32_t index) = 0;
};

class basic_encoder : public basic_codec {
public:
    using basic_codec::basic_codec;

    virtual void Encode(const pixel_buffer& frame) = 0;
    // The encoded bytes; the encoder is then empty.
    virtual byte_array TakeOutput() = 0;
};

// A new decoder of the kind: 0 sniffs, 1 JPEG, 4 JPEG 2000, 5 JPEG-LS, 6 raw,
// 2, 3 and 7 the imaging component's BMP, PNG and TIFF decoders, any other
// kind the imaging component for any container.
std::unique_ptr<basic_decoder> create_decoder(uint32_t kind);

// A new encoder: 1 JPEG, 4 JPEG 2000, 5 JPEG-LS, 6 raw, 2, 3 and 7 the
// imaging component's BMP, PNG and TIFF encoders; any other identifier names
// no container and fails with the imaging component's result.
std::unique_ptr<basic_encoder> create_encoder(uint32_t kind);

}  // namespace ko::codec
