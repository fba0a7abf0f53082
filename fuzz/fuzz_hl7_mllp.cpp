// Bytes from an HL7 sender, cut into reads at places the input chooses, as
// the listener's MLLP filter receives them. A frame that comes out must lie
// inside what was received, start after the start block and stop before an
// end marker; the message in it then goes through the dispatcher.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Hl7Dispatcher.h"
#include "Hl7Message.h"
#include "Mllp.h"

namespace {

void DispatchUnit(const Orvane::Io::IoBuffer& unit)
{
    Orvane::Hl7::DispatchSettings settings;
    try {
        (void)Orvane::Hl7::Dispatch(reinterpret_cast<const char*>(unit.data), unit.size, settings);
    } catch (const Orvane::Hl7::Message::invalid_encoding&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte sets the size of the reads the bytes arrive in.
    const size_t chunk = 1 + data[0] % 64;
    ++data;
    --size;
    // Made with one reference, which the Release below gives back.
    auto* filter = new Orvane::Hl7::Mllp(nullptr);
    size_t offered = 0;
    int found = 0;
    while (found == 0 && offered < size) {
        const size_t length = std::min(chunk, size - offered);
        filter->input.Append(data + offered, static_cast<uint32_t>(length));
        offered += length;
        found = filter->Decode();
    }
    if (found > 0) {
        const Orvane::Io::IoBuffer& unit = *filter->InputBuffer();
        if (static_cast<size_t>(found) > filter->input.size || unit.size + 3 != static_cast<uint32_t>(found) ||
            filter->input.data[0] != Orvane::Hl7::Mllp::kStartBlock ||
            (unit.size != 0 && std::memcmp(unit.data, filter->input.data + 1, unit.size) != 0) ||
            filter->input.data[found - 2] != Orvane::Hl7::Mllp::kEndBlock)
            std::abort();
        DispatchUnit(unit);
    }
    filter->Release();
    return 0;
}
