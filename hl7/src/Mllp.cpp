#include "Mllp.h"

#include <cstring>

#include "WinSockErrors.h"

namespace Orvane::Hl7 {

int Mllp::Encode(const Io::IoBuffer& source) {
    encoded.SetSize(source.size + 3);
    encoded.data[0] = kStartBlock;
    if (source.size != 0) std::memcpy(encoded.data + 1, source.data, source.size);
    encoded.data[source.size + 1] = kEndBlock;
    encoded.data[source.size + 2] = kCarriageReturn;
    return static_cast<int>(source.size);
}

int Mllp::Decode() {
    if (input.size == 0) return 0;
    if (input.data[0] != kStartBlock) {
        SetError(Net::kErrorInvalidData);
        return -1;
    }
    // Resume where the last search stopped; back one byte so a marker split
    // across two reads is still seen.
    uint32_t i = searched_ > 1 ? searched_ - 1 : 1;
    for (; i + 1 < input.size; ++i) {
        const uint8_t byte = input.data[i];
        if (byte == 0) break;  // the text ends here; no end marker can follow
        if (byte == kEndBlock && input.data[i + 1] == kCarriageReturn) {
            decoded.Assign(input.data + 1, i - 1);
            return static_cast<int>(i + 2);
        }
    }
    searched_ = i;
    if (input.size - 1 > kMaxFrameBytes + 2) {
        SetError(Net::kWsaMessageSize);
        return -1;
    }
    return 0;
}

}  // namespace Orvane::Hl7
