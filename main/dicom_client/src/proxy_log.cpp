/*
 * Writes proxy packets to the log as indented "label: value" lines. LogPacket has ParseProxyPacket
 * decode raw bytes, writes a heading for the outcome, and hands a known packet to LogRequest or
 * LogStatus for its fields. A request held as a tagProxyImageRequest is first copied into a
 * ProxyPacket, so both routes end in the same lines.
 */
#include "dicom_client/proxy_log.h"

#include <cstring>

namespace {

constexpr int kIndent = 5;

// A field filled to its last byte has no terminating zero, so strnlen bounds the read: 64
// characters without a zero give a text of 64.
CString ProxyLogField(const char (&field)[64]) { return CString(field, static_cast<int>(strnlen(field, sizeof field))); }

// The format must hold exactly one %s, as the value's text is the only argument it gets.
void ProxyLogLine(COSPLogging& log, const char* format, const CString& value)
{
    CString text;
    text.Format(format, value.GetString());
    log.LogTextIndented(kIndent, text);
}

CString Decimal(uint64_t value)
{
    CString text;
    text.Format("%llu", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

CProxyLog::~CProxyLog() = default;

void CProxyLog::LogRequest(const tagProxyImageRequest& request)
{
    ProxyPacket packet;
    packet.level = request.level;
    packet.studyUid = ProxyLogField(request.studyUid);
    packet.seriesUid = ProxyLogField(request.seriesUid);
    packet.sopInstanceUid = ProxyLogField(request.sopInstanceUid);
    packet.computerName = ProxyLogField(request.computerName);
    packet.userName = ProxyLogField(request.userName);
    packet.serverName = ProxyLogField(request.serverName);
    LogRequest(packet);
}

void CProxyLog::LogRequest(const ProxyPacket& request)
{
    if (!IsOpen())
        return;
    ProxyLogLine(*this, "Computer Name: %s", request.computerName);
    ProxyLogLine(*this, "User Name: %s", request.userName);
    ProxyLogLine(*this, "Request Type: %s", ProxyRequestLevelText(request.level));
    ProxyLogLine(*this, "Study UID: %s", request.studyUid);
    ProxyLogLine(*this, "Series UID: %s", request.seriesUid);
    ProxyLogLine(*this, "Image UID: %s", request.sopInstanceUid);
    ProxyLogLine(*this, "DICOM Server: %s", request.serverName);
}

void CProxyLog::LogStatus(const ProxyPacket& status)
{
    if (!IsOpen())
        return;
    ProxyLogLine(*this, "Status Code: %s", ProxyStatusCodeText(status.code));
    ProxyLogLine(*this, "Bytes Sent: %s", Decimal(status.bytesSent));
    ProxyLogLine(*this, "Bytes Received: %s", Decimal(status.bytesReceived));
    ProxyLogLine(*this, "Status: %s", status.statusText);
    ProxyLogLine(*this, "Text: %s", status.messageText);
}

void CProxyLog::LogPacket(const BYTE* data, size_t length)
{
    // Leaving here also saves the parsing when the log is closed.
    if (!IsOpen())
        return;
    const ProxyPacket packet = ParseProxyPacket(data, length);
    if (!packet.present) {
        LogText("Packet Recieved: NULL Packet Specified");
        return;
    }
    // A null packet also leaves the parser before it is marked complete, so the test for it has to
    // come first.
    if (!packet.complete) {
        CString text;
        text.Format("Packet Recieved: Damaged (%lu bytes)", static_cast<unsigned long>(length));
        LogText(text);
        return;
    }
    if (packet.type == kProxyImageRequest) {
        LogText("Packet Recieved: Image Request");
        LogRequest(packet);
    } else if (packet.type == kProxyStatus) {
        LogText("Packet Recieved: Status");
        LogStatus(packet);
    } else {
        // The parser accepts a type it doesn't know once the eight type bytes are there, so the
        // number can be shown.
        CString text;
        text.Format("Packet Recieved: Unknown (%llu)", static_cast<unsigned long long>(packet.type));
        LogText(text);
    }
}
