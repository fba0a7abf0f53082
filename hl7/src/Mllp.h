// MLLP framing of HL7 messages: 0x0B, the message, 0x1C 0x0D.
#pragma once

#include <cstdint>

#include "IoFilter.h"

namespace Orvane::Hl7 {

class Mllp : public Io::IoFilter {
public:
    static constexpr uint8_t kStartBlock = 0x0B;
    static constexpr uint8_t kEndBlock = 0x1C;
    static constexpr uint8_t kCarriageReturn = 0x0D;
    // Largest message a connection may accumulate; beyond it the read fails
    // (10040) instead of growing the input until memory runs out.
    static constexpr uint32_t kMaxFrameBytes = 16u * 1024 * 1024;

    using IoFilter::IoFilter;

    int Encode(const Io::IoBuffer& source) override;
    int Decode() override;

protected:
    ~Mllp() override = default;

private:
    uint32_t searched_ = 0;  // raw bytes already searched for the end marker
};

}  // namespace Orvane::Hl7
