// A received HL7 message text, as the listener hands it to the dispatcher:
// the message parses or is refused, and a reply built for a message of a
// supported version parses again (for other versions the writer knows no
// field counts and writes a one-field MSH on purpose).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Hl7Dispatcher.h"
#include "Hl7Message.h"

namespace {

void TakeMessage(Hl7GateMessageRecord*, void*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    Orvane::Hl7::DispatchSettings settings;
    settings.onAdtA01 = TakeMessage;
    settings.onAdtA08 = TakeMessage;
    settings.onOtherMessage = TakeMessage;
    settings.applicationName = "QM";
    settings.facilityName = "LAB";
    std::string reply;
    try {
        reply = Orvane::Hl7::Dispatch(reinterpret_cast<const char*>(data), size, settings);
    } catch (const Orvane::Hl7::Message::invalid_encoding&) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool supported = Orvane::Hl7::Message(text.c_str()).Version() != 0;
    if (!reply.empty() && supported) {
        try {
            Orvane::Hl7::Message parsed(reply.c_str());
            if (parsed.Segments().empty())
                std::abort();
        } catch (const Orvane::Hl7::Message::invalid_encoding&) {
            std::abort();  // our own acknowledgement must read back
        }
    }
    return 0;
}
