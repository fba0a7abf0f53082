#include "kobitmap/any_decoder.h"

#include <stdexcept>

#include "kobitmap/j2k_decoder.h"
#include "kobitmap/jpegls_decoder.h"
#include "kobitmap/wic_decoder.h"

namespace ko::codec {

namespace {

// The first frame header, or a precision of -1.
jpeg_frame ScanFrame(const uint8_t* data, std::size_t length) noexcept
{
    jpeg_frame none;
    if (!data || length < 2 || data[0] != 0xFF || data[1] != 0xD8)
        return none;
    std::size_t i = 2;
    while (true) {
        while (i < length && data[i] != 0xFF)
            ++i;
        while (i < length && data[i] == 0xFF)
            ++i;
        if (i >= length)
            return none;
        const uint8_t m = data[i];
        if ((m >= 0xC0 && m <= 0xC3) || (m >= 0xC9 && m <= 0xCB)) {
            if (i + 3 >= length)
                return none;
            const unsigned segment = unsigned{data[i + 1]} << 8 | data[i + 2];
            const int precision = data[i + 3];
            if (segment <= 7 || (precision != 8 && precision != 12 && precision != 16))
                return none;
            jpeg_frame frame;
            frame.marker = m;
            frame.precision = precision;
            // A header cut short leaves the sizes at 0, which no decoded header matches.
            if (i + 8 < length) {
                frame.height = uint32_t{data[i + 4]} << 8 | data[i + 5];
                frame.width = uint32_t{data[i + 6]} << 8 | data[i + 7];
                frame.components = data[i + 8];
            }
            return frame;
        }
        if ((m >= 0xC5 && m <= 0xC7) || (m >= 0xCD && m <= 0xCF) || m == 0xD9 || m == 0xDA)
            return none;
        if (i + 2 >= length)
            return none;
        const std::size_t segment = std::size_t{data[i + 1]} << 8 | data[i + 2];
        if (segment < 2)
            return none;
        i = i + 1 + segment;
    }
}

}  // namespace

jpeg_frame jpeg_first_frame(const uint8_t* data, std::size_t length) noexcept { return ScanFrame(data, length); }

int jpeg_precision(const uint8_t* data, std::size_t length) noexcept { return ScanFrame(data, length).precision; }

int jpeg_frame_marker(const uint8_t* data, std::size_t length) noexcept { return ScanFrame(data, length).marker; }

void any_decoder::Open(const uint8_t* data, std::size_t length)
{
    SetKind(Any);
    m_inner.reset();
    std::unique_ptr<basic_decoder> chosen;
    if (jpeg_precision(data, length) > 0) {
        chosen = create_decoder(Jpeg);
    } else if (auto j2k = std::make_unique<j2k_decoder>(); j2k->CanDecode(data, length)) {
        chosen = std::move(j2k);
    } else if (auto wic = std::make_unique<wic_decoder>(Any); wic->CanDecode(data, length)) {
        chosen = std::move(wic);
    } else if (auto jpegls = std::make_unique<jpegls_decoder>(); jpegls->CanDecode(data, length)) {
        chosen = std::move(jpegls);
    }
    if (!chosen)
        throw std::runtime_error("Unsupported format");
    chosen->Open(data, length);
    SetKind(chosen->GetKind());
    m_inner = std::move(chosen);
}

basic_decoder& any_decoder::Inner()
{
    // Never opened, or the last open failed: there is nothing to decode.
    if (!m_inner)
        throw std::runtime_error("Invalid bitmap");
    return *m_inner;
}

uint32_t any_decoder::GetFrameCount() { return Inner().GetFrameCount(); }

pixel_buffer any_decoder::DecodeFrame(uint32_t index) { return Inner().DecodeFrame(index); }

std::optional<option_value> any_decoder::GetOption(OptionId id) const
{
    return m_inner ? m_inner->GetOption(id) : std::nullopt;
}

void any_decoder::SetOption(OptionId id, option_value value)
{
    if (m_inner)
        m_inner->SetOption(id, std::move(value));
}

}  // namespace ko::codec
