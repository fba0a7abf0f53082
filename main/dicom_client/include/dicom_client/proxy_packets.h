// The proxy server's wire format: one image request from the workstation and
// status packets back, each one packet of the packet socket (behind its
// length prefix), little-endian, starting with a 64-bit packet type.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/afx.h"

enum ProxyPacketType : uint64_t { kProxyImageRequest = 0, kProxyStatus = 1 };
enum ProxyRequestLevel : uint64_t { kProxyStudyLevel = 0, kProxySeriesLevel = 1, kProxyImageLevel = 2 };
enum ProxyStatusCode : uint64_t {
    kProxyInProgress = 0,
    kProxyBytesUpdate = 1,
    kProxyFinished = 2,
    kProxyFull = 3,
    kProxyError = 4,
};

// The request's payload, byte for byte as sent; texts NUL-terminated.
struct tagProxyImageRequest {
    uint64_t level;
    char studyUid[64];
    char seriesUid[64];
    char sopInstanceUid[64];
    char computerName[64];
    char userName[64];
    char serverName[64];
};
static_assert(sizeof(tagProxyImageRequest) == 392, "the image request payload is 392 bytes");
inline constexpr size_t kProxyRequestPacketSize = 8 + sizeof(tagProxyImageRequest);
static_assert(kProxyRequestPacketSize == 400, "the image request packet is 400 bytes");

// The fixed part of a status payload; the message text follows it.
struct tagProxyStatusHeader {
    uint64_t code;
    uint64_t bytesSent;
    uint64_t bytesReceived;
    char statusText[64];
};
static_assert(sizeof(tagProxyStatusHeader) == 88, "the status payload's fixed part is 88 bytes");
inline constexpr size_t kProxyStatusPacketMinimum = 8 + sizeof(tagProxyStatusHeader);

// A packet as read: every text taken only from within the packet and cut
// at its first NUL (or at the packet's end when there is none).
struct ProxyPacket {
    bool present = false;  // a packet was given at all
    bool complete = false;  // long enough for its type's layout (unknown types: the 8-byte type)
    uint64_t type = 0;
    // Image requests.
    uint64_t level = 0;
    CString studyUid, seriesUid, sopInstanceUid, computerName, userName, serverName;
    // Status packets.
    uint64_t code = 0;
    uint64_t bytesSent = 0;
    uint64_t bytesReceived = 0;
    CString statusText;
    CString messageText;
};

ProxyPacket ParseProxyPacket(const BYTE* data, size_t length);
// Copies the text into the field, cut so that its NUL fits.
void SetProxyText(char (&field)[64], const char* text);
// The level a request of those UIDs takes: image with all three, series
// with study and series, study otherwise.
uint64_t ProxyRequestLevelFor(const char* studyUid, const char* seriesUid, const char* sopInstanceUid);
CString ProxyRequestLevelText(uint64_t level);
CString ProxyStatusCodeText(uint64_t code);
