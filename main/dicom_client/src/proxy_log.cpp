#include "dicom_client/proxy_log.h"

#include <cstring>

namespace {

constexpr int kIndent = 5;

CString Field(const char (&field)[64]) { return CString(field, static_cast<int>(strnlen(field, sizeof field))); }

void Line(COSPLogging& log, const char* format, const CString& value)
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
    packet.studyUid = Field(request.studyUid);
    packet.seriesUid = Field(request.seriesUid);
    packet.sopInstanceUid = Field(request.sopInstanceUid);
    packet.computerName = Field(request.computerName);
    packet.userName = Field(request.userName);
    packet.serverName = Field(request.serverName);
    LogRequest(packet);
}

void CProxyLog::LogRequest(const ProxyPacket& request)
{
    if (!IsOpen())
        return;
    Line(*this, "Computer Name: %s", request.computerName);
    Line(*this, "User Name: %s", request.userName);
    Line(*this, "Request Type: %s", ProxyRequestLevelText(request.level));
    Line(*this, "Study UID: %s", request.studyUid);
    Line(*this, "Series UID: %s", request.seriesUid);
    Line(*this, "Image UID: %s", request.sopInstanceUid);
    Line(*this, "DICOM Server: %s", request.serverName);
}

void CProxyLog::LogStatus(const ProxyPacket& status)
{
    if (!IsOpen())
        return;
    Line(*this, "Status Code: %s", ProxyStatusCodeText(status.code));
    Line(*this, "Bytes Sent: %s", Decimal(status.bytesSent));
    Line(*this, "Bytes Received: %s", Decimal(status.bytesReceived));
    Line(*this, "Status: %s", status.statusText);
    Line(*this, "Text: %s", status.messageText);
}

void CProxyLog::LogPacket(const BYTE* data, size_t length)
{
    if (!IsOpen())
        return;
    const ProxyPacket packet = ParseProxyPacket(data, length);
    if (!packet.present) {
        LogText("Packet Recieved: NULL Packet Specified");
        return;
    }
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
        CString text;
        text.Format("Packet Recieved: Unknown (%llu)", static_cast<unsigned long long>(packet.type));
        LogText(text);
    }
}
