/*
 * Keeps a codec's settings in a map from option number to variant, describes a frame through
 * entries of that map, and builds the decoder or encoder for a kind number. GetFrameInfo and
 * GetMode both read through GetOption, so an absent option is an ordinary case for them. The two
 * factories hand kinds without a case of their own to WIC.
 */
#include "kobitmap/codec.h"

#include <cmath>
#include <stdexcept>

#include "kobitmap/any_decoder.h"
#include "kobitmap/j2k_decoder.h"
#include "kobitmap/j2k_encoder.h"
#include "kobitmap/jpeg_decoder.h"
#include "kobitmap/jpeg_encoder.h"
#include "kobitmap/jpegls_decoder.h"
#include "kobitmap/jpegls_encoder.h"
#include "kobitmap/raw_decoder.h"
#include "kobitmap/raw_encoder.h"
#include "kobitmap/wic_decoder.h"
#include "kobitmap/wic_encoder.h"

namespace ko::codec {

// Fills in the description alone; the record's pixels are not set here.
pixel_buffer frame_info::Describe() const noexcept
{
    pixel_buffer record;
    record.width = width;
    record.height = height;
    record.format = format;
    record.dpiX = dpiX;
    record.dpiY = dpiY;
    return record;
}

std::optional<option_value> basic_codec::GetOption(OptionId id) const
{
    const auto found = m_options.find(static_cast<uint32_t>(id));
    if (found == m_options.end())
        return std::nullopt;
    return found->second;
}

void basic_codec::SetOption(OptionId id, option_value value)
{
    m_options.try_emplace(static_cast<uint32_t>(id), std::move(value));
}

// Fields whose option is absent keep the value frame_info starts with. An option held in another
// type than the one read here makes std::get throw bad_variant_access.
frame_info basic_codec::GetFrameInfo() const
{
    frame_info info;
    auto integer = [&](OptionId id, uint32_t& field) {
        if (const auto value = GetOption(id))
            field = static_cast<uint32_t>(std::get<int32_t>(*value));
    };
    // Resolutions are kept as whole numbers.
    auto resolution = [&](OptionId id, double& field) {
        if (const auto value = GetOption(id)) {
            const float f = std::get<float>(*value);
            // The range test is also false for NaN, so NaN, zero, negative and huge values all
            // give 0, while 96.7 gives 96.
            field = f > 0.0f && f < 4294967296.0f ? std::trunc(static_cast<double>(f)) : 0.0;
        }
    };
    integer(OptionId::Width, info.width);
    integer(OptionId::Height, info.height);
    integer(OptionId::PixelFormat, info.format);
    resolution(OptionId::DpiX, info.dpiX);
    resolution(OptionId::DpiY, info.dpiY);
    integer(OptionId::BitsStored, info.bitsStored);
    integer(OptionId::HighBit, info.highBit);
    return info;
}

// The variant types must match what GetFrameInfo reads: int32_t for sizes, codes and bit numbers,
// float for resolutions. Unsigned fields pass through int32_t, and the cast back there restores
// them.
void basic_codec::SetFrameInfo(const frame_info& info)
{
    SetOption(OptionId::PixelFormat, static_cast<int32_t>(info.format));
    SetOption(OptionId::Width, static_cast<int32_t>(info.width));
    SetOption(OptionId::Height, static_cast<int32_t>(info.height));
    SetOption(OptionId::DpiX, static_cast<float>(info.dpiX));
    SetOption(OptionId::DpiY, static_cast<float>(info.dpiY));
    SetOption(OptionId::BitsStored, static_cast<int32_t>(info.bitsStored));
    SetOption(OptionId::HighBit, static_cast<int32_t>(info.highBit));
}

int32_t basic_codec::GetMode() const
{
    const auto value = GetOption(OptionId::Mode);
    if (!value)
        return 0;
    // Unlike in GetFrameInfo, a value of another type is no error: get_if gives null and the mode
    // is 0, as it is for numbers other than 1 and 2.
    const int32_t* mode = std::get_if<int32_t>(&*value);
    return mode && (*mode == 1 || *mode == 2) ? *mode : 0;
}

std::unique_ptr<basic_decoder> create_decoder(uint32_t kind)
{
    switch (kind) {
    case Any: return std::make_unique<any_decoder>();
    case Raw: return std::make_unique<raw_decoder>();
    case Jpeg: return std::make_unique<jpeg_decoder>();
    case Jpeg2000: return std::make_unique<j2k_decoder>();
    case JpegLs: return std::make_unique<jpegls_decoder>();
    default: return std::make_unique<wic_decoder>(kind);
    }
}

std::unique_ptr<basic_encoder> create_encoder(uint32_t kind)
{
    switch (kind) {
    case Jpeg: return std::make_unique<jpeg_encoder>();
    case Jpeg2000: return std::make_unique<j2k_encoder>();
    case JpegLs: return std::make_unique<jpegls_encoder>();
    case Raw: return std::make_unique<raw_encoder>();
    default: return std::make_unique<wic_encoder>(kind);
    }
}

}  // namespace ko::codec
