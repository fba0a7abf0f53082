/*
 * Turns the bytes of one received message into a host callback and, if the sender wants one, the
 * text of an acknowledgement. Dispatch parses the bytes, lays out the message, a prepared reply
 * header and an MSA segment as arrays of text pointers in a record, and lets the callback change
 * that record. Afterwards it reads the arrays back, so the host's changes decide both whether a
 * reply is due and what it says. Pointers in the record lead into locals of Dispatch, so a
 * callback must copy what it wants to keep.
 */
#include "Hl7Dispatcher.h"

#include <strings.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Hl7Message.h"
#include "Hl7Writer.h"

namespace Orvane::Hl7 {

namespace {

constexpr size_t kAckTypeCapacity = 24;  // 23 characters and the NUL

bool IsEmpty(const char* text) { return text == nullptr || *text == '\0'; }

bool SameText(const char* a, const char* b) { return ::strcasecmp(a, b) == 0; }

enum class Kind { AdtA01, AdtA08, Other };

Kind KindOf(const char* messageType) {
    if (messageType == nullptr) return Kind::Other;
    // Only the first seven characters count, so ADT^A01^ADT_A01 matches too.
    if (::strncasecmp(messageType, "adt^a01", 7) == 0) return Kind::AdtA01;
    if (::strncasecmp(messageType, "adt^a08", 7) == 0) return Kind::AdtA08;
    return Kind::Other;
}

template <size_t N>
using Slots = std::array<const char*, N>;

// Elements 1.. of the slot array from fields first.. of the segment.
template <size_t N>
void FillSegment(Slots<N>& slots, const Message& message, const Message::Segment& segment, size_t first) {
    // With first = 2, slot 1 gets field 2, which is MSH-3, and slot 13 gets field 14, which is
    // MSH-15. With first = 1, slot i simply gets field i. Fields beyond the segment's end become
    // null.
    for (size_t i = 1; i < N; ++i) slots[i] = message.FieldAt(segment, first + i - 1).start;
}

const Message::Segment* FindSegment(const Message& message, const char* name) {
    for (const Message::Segment& segment : message.Segments()) {
        const char* segmentName = message.FieldAt(segment, 0).start;
        // A segment without fields has a null name here. The first match wins, so a repeated
        // segment is not seen.
        if (segmentName != nullptr && SameText(segmentName, name)) return &segment;
    }
    return nullptr;
}

// The record is packed: its arrays are moved in and out with memcpy so that
// no unaligned pointer to a member is ever formed.
template <size_t N>
void Store(Hl7GateMessageRecord& record, size_t offset, const Slots<N>& slots) {
    std::memcpy(reinterpret_cast<unsigned char*>(&record) + offset, slots.data(), sizeof(slots));
}

template <size_t N>
Slots<N> Load(const Hl7GateMessageRecord& record, size_t offset) {
    Slots<N> slots;
    std::memcpy(slots.data(), reinterpret_cast<const unsigned char*>(&record) + offset, sizeof(slots));
    return slots;
}

}  // namespace

// "ADT^A01^ADT_A01" becomes "ACK^A01^ACK", while null or a type of three characters or fewer gives
// plain "ACK".
std::string AcknowledgementType(const char* messageType) {
    char buffer[kAckTypeCapacity] = {};
    if (messageType != nullptr) std::strncpy(buffer, messageType, kAckTypeCapacity - 1);
    if (std::strlen(buffer) <= 3) return "ACK";
    std::memcpy(buffer, "ACK", 3);
    if (char* first = std::strchr(buffer, '^')) {
        if (char* second = std::strchr(first + 1, '^')) {
            // With the second '^' at index 7, room is 23 - 8 = 15, and strncpy fills what "ACK"
            // leaves of it with NULs, wiping the old tail. With '^' at index 22, room is 0 and
            // nothing is written.
            const size_t room = kAckTypeCapacity - 1 - static_cast<size_t>(second + 1 - buffer);
            std::strncpy(second + 1, "ACK", room);
            buffer[kAckTypeCapacity - 1] = '\0';
        }
    }
    return buffer;
}

bool ReplyIsDue(const char* acceptAckType, const char* applicationAckType, const char* code) {
    // The application request wins; the accept request counts only when that one is empty. With
    // neither, or with an unknown word, a reply is due.
    const char* request = IsEmpty(applicationAckType) ? acceptAckType : applicationAckType;
    if (IsEmpty(request)) return true;
    if (code == nullptr) code = "";
    if (SameText(request, "ne")) return false;
    if (SameText(request, "al")) return true;
    if (SameText(request, "er")) return !SameText(code, "aa");
    if (SameText(request, "su")) return !SameText(code, "ae") && !SameText(code, "ar");
    return true;
}

std::string Dispatch(const char* bytes, size_t length, const DispatchSettings& settings) {
    const std::string text(bytes, length);  // NUL-terminated copy; an inner NUL ends it for the parser
    Message message(text.c_str());

    const Kind kind = KindOf(message.MessageType());
    const Message::Segment& mshSegment = message.Segments().front();
    auto field = [&](size_t index) { return message.FieldAt(mshSegment, index).start; };
    auto orName = [](const char* value, const char* name) { return IsEmpty(value) ? name : value; };

    Slots<HL7GATE_MSH_ELEMENTS> msh{};
    msh[0] = "MSH";
    FillSegment(msh, message, mshSegment, 2);

    const std::string ackType = AcknowledgementType(message.MessageType());
    Slots<HL7GATE_MSH_ELEMENTS> replyMsh{};
    replyMsh[0] = "MSH";
    // Sender and receiver swap places: the reply's MSH-3 and MSH-4 come from the received MSH-5
    // and MSH-6, or from the settings when those are empty.
    replyMsh[1] = orName(field(4), settings.applicationName);
    replyMsh[2] = orName(field(5), settings.facilityName);
    replyMsh[3] = field(2);
    replyMsh[4] = field(3);
    replyMsh[5] = field(6);
    replyMsh[6] = field(7);
    replyMsh[7] = ackType.c_str();
    replyMsh[8] = field(9);
    replyMsh[9] = field(10);
    replyMsh[10] = field(11);

    Slots<HL7GATE_MSA_ELEMENTS> msa{};
    msa[0] = "MSA";
    msa[1] = "AA";
    // MSA-2 carries the received MSH-10, by which the sender matches the reply to its message.
    msa[2] = field(9);

    Hl7GateMessageRecord record;
    std::memset(&record, 0, sizeof(record));
    record.version = HL7GATE_RECORD_VERSION;
    // Message cuts its own copy with NULs, so the whole text has to come from this untouched one.
    record.rawMessage = text.c_str();
    record.hl7Version = message.Version();
    Store(record, offsetof(Hl7GateMessageRecord, msh), msh);
    Store(record, offsetof(Hl7GateMessageRecord, replyMsh), replyMsh);
    Store(record, offsetof(Hl7GateMessageRecord, msa), msa);

    Hl7GateMessageCallback callback = settings.onOtherMessage;
    if (kind != Kind::Other) {
        callback = kind == Kind::AdtA01 ? settings.onAdtA01 : settings.onAdtA08;
        Slots<HL7GATE_PID_ELEMENTS> pid{};
        Slots<HL7GATE_PV1_ELEMENTS> pv1{};
        Slots<HL7GATE_PV2_ELEMENTS> pv2{};
        pid[0] = "PID";
        pv1[0] = "PV1";
        pv2[0] = "PV2";
        if (const Message::Segment* found = FindSegment(message, "pid")) FillSegment(pid, message, *found, 1);
        if (const Message::Segment* found = FindSegment(message, "pv1")) FillSegment(pv1, message, *found, 1);
        if (const Message::Segment* found = FindSegment(message, "pv2")) FillSegment(pv2, message, *found, 1);
        Store(record, offsetof(Hl7GateMessageRecord, pid), pid);
        Store(record, offsetof(Hl7GateMessageRecord, pv1), pv1);
        Store(record, offsetof(Hl7GateMessageRecord, pv2), pv2);
    }

    if (callback != nullptr) callback(&record, settings.context != nullptr ? settings.context->load() : nullptr);

    // The host's own reply text is ours from here on, whether it is sent or not.
    std::unique_ptr<char, decltype(&std::free)> hostReply(record.replyText, &std::free);
    // It is released with free, so the host must allocate it with malloc or a function that pairs
    // with free.
    record.replyText = nullptr;

    // These are loaded after the callback because the host may have changed them. If it turns
    // MSA-1 from AA into AE, for example, a request of "su" no longer gets a reply.
    const auto sentMsh = Load<HL7GATE_MSH_ELEMENTS>(record, offsetof(Hl7GateMessageRecord, msh));
    const auto sentMsa = Load<HL7GATE_MSA_ELEMENTS>(record, offsetof(Hl7GateMessageRecord, msa));
    if (!ReplyIsDue(sentMsh[13], sentMsh[14], sentMsa[1])) return {};
    if (hostReply) return hostReply.get();

    const auto sentReplyMsh = Load<HL7GATE_MSH_ELEMENTS>(record, offsetof(Hl7GateMessageRecord, replyMsh));
    return WriteMessage(sentReplyMsh.data(), {sentMsa.data()});
}

}  // namespace Orvane::Hl7
