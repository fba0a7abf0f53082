/*
 * Decodes the bytes of a proxy packet into a ProxyPacket, and holds the helpers that fill its text
 * fields, choose a request level and word the codes for display. A packet is an eight-byte type
 * followed by a payload whose layout depends on that type.
 */
#include "dicom_client/proxy_packets.h"

#include <cstring>

namespace {

// The lowest byte comes first: 01 02 followed by six zeros gives 0x0201, or 513. Building it by
// shifts makes the result independent of the host's byte order and alignment.
uint64_t U64At(const BYTE* data)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | data[i];
    return value;
}

CString TextAt(const BYTE* data, size_t available)
{
    const char* text = reinterpret_cast<const char*>(data);
    return CString(text, static_cast<int>(strnlen(text, available)));
}

}  // namespace

ProxyPacket ParseProxyPacket(const BYTE* data, size_t length)
{
    ProxyPacket packet;
    // A caller tells three outcomes apart by present and complete: no data, data too short for its
    // type, and a packet whose fields can be used.
    packet.present = data != nullptr;
    if (!data || length < 8)
        return packet;
    packet.type = U64At(data);
    const BYTE* payload = data + 8;
    const size_t payloadLength = length - 8;
    if (packet.type == kProxyImageRequest) {
        if (length < kProxyRequestPacketSize)
            return packet;
        packet.level = U64At(payload);
        // The order is that of the fields in the packet. The third text, for example, starts 8 +
        // 64 * 2 = 136 bytes into the payload.
        CString* texts[] = {&packet.studyUid,     &packet.seriesUid, &packet.sopInstanceUid,
                            &packet.computerName, &packet.userName,  &packet.serverName};
        for (size_t i = 0; i < 6; ++i)
            *texts[i] = TextAt(payload + 8 + 64 * i, 64);
    } else if (packet.type == kProxyStatus) {
        // This minimum must cover the 8 + 88 bytes before the message text, or the subtraction
        // below would wrap around.
        if (length < kProxyStatusPacketMinimum)
            return packet;
        packet.code = U64At(payload);
        packet.bytesSent = U64At(payload + 8);
        packet.bytesReceived = U64At(payload + 16);
        packet.statusText = TextAt(payload + 24, 64);
        packet.messageText = TextAt(payload + 88, payloadLength - 88);
    }
    packet.complete = true;
    return packet;
}

void SetProxyText(char (&field)[64], const char* text)
{
    // At most 63 characters are copied over the zeros, so the field stays terminated; a null text
    // leaves it empty.
    std::memset(field, 0, sizeof field);
    if (text)
        std::strncpy(field, text, sizeof field - 1);
}

uint64_t ProxyRequestLevelFor(const char* studyUid, const char* seriesUid, const char* sopInstanceUid)
{
    const auto given = [](const char* text) { return text && *text; };
    // The deepest level is tried first, and each needs the UIDs above it: an image UID without a
    // series UID gives the study level.
    if (given(studyUid) && given(seriesUid) && given(sopInstanceUid))
        return kProxyImageLevel;
    if (given(studyUid) && given(seriesUid))
        return kProxySeriesLevel;
    return kProxyStudyLevel;
}

CString ProxyRequestLevelText(uint64_t level)
{
    switch (level) {
    case kProxyStudyLevel: return "Study";
    case kProxySeriesLevel: return "Series";
    case kProxyImageLevel: return "Image";
    default: {
        CString text;
        text.Format("<Unknown %llu>", static_cast<unsigned long long>(level));
        return text;
    }
    }
}

CString ProxyStatusCodeText(uint64_t code)
{
    switch (code) {
    case kProxyInProgress: return "In Progress";
    case kProxyBytesUpdate: return "Bytes Update";
    case kProxyFinished: return "Finished";
    case kProxyFull: return "Full";
    case kProxyError: return "Error";
    default: {
        CString text;
        text.Format("<Unknown %llu>", static_cast<unsigned long long>(code));
        return text;
    }
    }
}
