// The transfer-syntax table: how a dataset's bytes are encoded and which
// codec handles its pixel data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace ko::codec {
class basic_decoder;
class basic_encoder;
}  // namespace ko::codec

namespace ko::dicom {

// The codec options that a transfer syntax sets on its encoder or decoder;
// -1 leaves an option unset.
struct codec_settings {
    int32_t mode;
    int32_t predictor;     // JPEG lossless selection value
    int32_t allowedError;  // JPEG-LS near-lossless error
};

struct transfer_syntax {
    uint32_t explicitVr;   // 1 explicit VR, 0 implicit VR
    uint32_t compression;  // Ko::Dicom::TxCompression of the pixel data
    const char* uid;
    uint32_t bigEndian;  // 1 for Explicit VR Big Endian: values are byte-swapped by VR
    uint32_t deflated;   // 1 when the dataset after the meta group is deflated
    uint32_t codec;      // ko::codec::CodecId: 6 raw, 1 JPEG, 5 JPEG-LS, 4 JPEG 2000, 0 any
    codec_settings encoder;
    codec_settings decoder;

    bool is_explicit_vr() const noexcept { return explicitVr == 1; }
    // Pixel data held in fragments rather than as one native value.
    bool is_encapsulated() const noexcept { return compression != 0; }

    // A new codec for the record's pixel data with the record's settings
    // (mode, predictor, allowed error) set as options; include
    // "kobitmap/codec.h" to use it.
    std::unique_ptr<ko::codec::basic_encoder> create_encoder() const;
    std::unique_ptr<ko::codec::basic_decoder> create_decoder() const;
};

// Every record of the table, in ascending UID key order.
std::span<const transfer_syntax> transfer_syntaxes() noexcept;

// The record of a UID text of `length` bytes; null for an unknown UID. The
// caller strips a NUL pad first. Dots are not significant past the root
// ("1.2.840.10008.1.2.4.5.0" names JPEG Baseline too); a character other than
// a digit or a dot names nothing.
const transfer_syntax* find_transfer_syntax(const char* text, size_t length) noexcept;
inline const transfer_syntax* find_transfer_syntax(std::string_view text) noexcept
{
    return find_transfer_syntax(text.data(), text.size());
}

// The shared records.
const transfer_syntax& implicit_vr_little_endian() noexcept;
const transfer_syntax& explicit_vr_little_endian() noexcept;
const transfer_syntax& jpeg_baseline() noexcept;
const transfer_syntax& jpeg_ls_lossless() noexcept;
const transfer_syntax& jpeg_2000_lossless() noexcept;
const transfer_syntax& rle_lossless() noexcept;

}  // namespace ko::dicom
