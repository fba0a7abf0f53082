// One audit event as it travels to the audit trail server and waits in the
// cache: an 812-byte head (version, time, who and where, the patient, the
// event type), then the event text with its terminator and four zero bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/afx.h"

#pragma pack(push, 1)
struct tagAuditTrailPacket {
    uint32_t version;
    uint32_t zero;
    double created;
    char computerName[64];
    char windowsUser[64];
    char programUser[64];
    char ipAddress[64];
    char auditTrailId[128];
    char patientName[128];
    char patientId[128];
    char otherPatientIds[128];
    char patientSex[16];
    double birthDate;
    uint32_t eventType;
    char text[1];
};
#pragma pack(pop)
static_assert(offsetof(tagAuditTrailPacket, created) == 8);
static_assert(offsetof(tagAuditTrailPacket, computerName) == 16);
static_assert(offsetof(tagAuditTrailPacket, windowsUser) == 80);
static_assert(offsetof(tagAuditTrailPacket, programUser) == 144);
static_assert(offsetof(tagAuditTrailPacket, ipAddress) == 208);
static_assert(offsetof(tagAuditTrailPacket, auditTrailId) == 272);
static_assert(offsetof(tagAuditTrailPacket, patientName) == 400);
static_assert(offsetof(tagAuditTrailPacket, patientId) == 528);
static_assert(offsetof(tagAuditTrailPacket, otherPatientIds) == 656);
static_assert(offsetof(tagAuditTrailPacket, patientSex) == 784);
static_assert(offsetof(tagAuditTrailPacket, birthDate) == 800);
static_assert(offsetof(tagAuditTrailPacket, eventType) == 808);
static_assert(offsetof(tagAuditTrailPacket, text) == 812);

constexpr DWORD kAuditTrailPacketFixedSize = 816;  // 812 + the four zero bytes after the text
constexpr DWORD kAuditTrailPacketMinimumSize = kAuditTrailPacketFixedSize + 1;

// Who and where, as every packet carries it.
struct tagAuditTrailIdentity {
    CString computerName;
    CString windowsUser;
    CString programUser;
    CString ipAddress;
    CString auditTrailId;
};

// This workstation's identity now: computer (the remote client's name
// first), Windows user, program user, IPv4 address, the audit trail ID
// setting.
tagAuditTrailIdentity GetAuditTrailIdentity();

// 816 + strlen(text) + 1 bytes, zero-filled; texts cut to their widths less
// one. created 0 takes the current local time (whole seconds).
std::vector<BYTE> BuildAuditTrailPacket(const tagAuditTrailIdentity& identity, DWORD type, const char* patientName,
                                        const char* patientId, const char* otherIds, const char* sex, double birthDate,
                                        const char* text, double created = 0);
// The event text of a packet, or null when the bytes are not a whole packet.
const char* AuditTrailPacketText(const BYTE* packet, DWORD length);
// The translated display name; "Unknown Message Type (%lu)" for 3, 9 and
// every number above 28.
CString GetAuditTrailEventTypeName(DWORD type);
