// Parses one received message, hands it to the host's callback for its type
// and builds the acknowledgement the sender asked for.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include "hl7gate/Hl7Gate.h"

namespace Orvane::Hl7 {

struct DispatchSettings {
    Hl7GateMessageCallback onAdtA01 = nullptr;
    Hl7GateMessageCallback onAdtA08 = nullptr;
    Hl7GateMessageCallback onOtherMessage = nullptr;
    const char* applicationName = "";  // never null
    const char* facilityName = "";     // never null
    const std::atomic<void*>* context = nullptr;  // read once per callback
};

// Reply text to send, empty when no reply is due. Raises
// Message::invalid_encoding (before any callback) when the text does not parse.
std::string Dispatch(const char* bytes, size_t length, const DispatchSettings& settings);

// Acknowledgement message type derived from MSH-9 (at most 23 characters).
std::string AcknowledgementType(const char* messageType);

// Whether a reply is due for the MSH-15/MSH-16 request and the MSA-1 code.
bool ReplyIsDue(const char* acceptAckType, const char* applicationAckType, const char* code);

}  // namespace Orvane::Hl7
