/*
 * Turns an audit event into the byte packet that is queued and sent, finds the text in such a
 * packet again, and gives event types their display names. A packet is a block of fixed fields
 * followed by text of any length, closed by zero bytes. GetAuditTrailIdentity supplies the station
 * and user fields, which BuildAuditTrailPacket copies in next to the patient data.
 */
#include "databases/audit_trail_packet.h"

#include <cstring>
#include <ctime>

#include "configuration/program_configuration.h"
#include "databases/permissions.h"
#include "databases/record_text.h"
#include "platform/ole_date_time.h"
#include "utility/folders_names.h"
#include "utility/logging.h"
#include "utility/translator.h"

namespace {

// The index is the event type, so the order is fixed and new names go at the end. The null entries
// hold places 3 and 9, which keeps "Burn CD/DVD" at 4 and "Capture Images" at 10.
const char* const kTypeNames[] = {
    "General Message", "Open Patient Image", "Edit Image Information", nullptr, "Burn CD/DVD", "Export Images",
    "Export DICOMDIR", "Copy Image To Clipboard", "Import Images", nullptr, "Capture Images", "Edit Preferences",
    "Import Patient List", "Import Worklist", "Forward Images", "Fix Forward Errors", "Select Images To Forward",
    "Purge Images", "Select Database", "Print Image", "Print DICOM Image", "Image Ghosted", "Image Made A Retake",
    "Image Made Standard", "Image Deleted", "Labels Modified", "Image Modified", "Images Forwarded", "Image Purge",
};

// Local time as an OLE date without fractions of a second, or 0 when the clock or the conversion
// fails.
double NowWholeSeconds()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr)
        return 0;
    // tm_year counts from 1900 and tm_mon from 0: 124 and 2 mean March 2024.
    const COleDateTime date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                            local.tm_sec);
    return date.GetStatus() == COleDateTime::valid ? static_cast<double>(date) : 0;
}

}  // namespace

tagAuditTrailIdentity GetAuditTrailIdentity()
{
    tagAuditTrailIdentity identity;
    identity.computerName = OSPGetComputerName(TRUE);
    identity.windowsUser = OSPGetUserName();
    identity.programUser = GetCurrentUserName();
    identity.ipAddress = OSPGetIPAddressText();
    identity.auditTrailId = theConfiguration.m_auditTrailStationId;
    identity.auditTrailId.Trim();
    return identity;
}

// Null strings become empty fields. A created value of 0 asks for the current time; any other
// value is stored as it is.
std::vector<BYTE> BuildAuditTrailPacket(const tagAuditTrailIdentity& identity, DWORD type, const char* patientName,
                                        const char* patientId, const char* otherIds, const char* sex, double birthDate,
                                        const char* text, double created)
{
    const size_t n = text ? std::strlen(text) : 0;
    // The zero fill matters: it provides the end of the text, since only the n characters are
    // copied in below. A text of 5 characters gives the fixed size plus 6 bytes.
    std::vector<BYTE> bytes(kAuditTrailPacketFixedSize + n + 1, 0);
    auto* packet = reinterpret_cast<tagAuditTrailPacket*>(bytes.data());
    packet->version = 1;
    packet->created = created != 0 ? created : NowWholeSeconds();
    KRMSetFieldText(packet->computerName, identity.computerName);
    KRMSetFieldText(packet->windowsUser, identity.windowsUser);
    KRMSetFieldText(packet->programUser, identity.programUser);
    KRMSetFieldText(packet->ipAddress, identity.ipAddress);
    KRMSetFieldText(packet->auditTrailId, identity.auditTrailId);
    KRMSetFieldText(packet->patientName, patientName ? patientName : "");
    KRMSetFieldText(packet->patientId, patientId ? patientId : "");
    KRMSetFieldText(packet->otherPatientIds, otherIds ? otherIds : "");
    KRMSetFieldText(packet->patientSex, sex ? sex : "");
    packet->birthDate = birthDate;
    packet->eventType = type;
    // With n at 0 the text may be null, which memcpy must not be given.
    if (n != 0)
        std::memcpy(bytes.data() + offsetof(tagAuditTrailPacket, text), text, n);
    return bytes;
}

// Returns a pointer into the packet, not a copy, so it is good only as long as the packet's bytes
// are. Null means a missing or short packet, or a text with no end.
const char* AuditTrailPacketText(const BYTE* packet, DWORD length)
{
    // The length test comes first because the subtraction below is unsigned: a length smaller than
    // the text's offset would wrap to a huge search range.
    if (packet == nullptr || length < kAuditTrailPacketMinimumSize)
        return nullptr;
    const char* text = reinterpret_cast<const char*>(packet + offsetof(tagAuditTrailPacket, text));
    // The text must end inside the packet, before its four zero bytes.
    return std::memchr(text, '\0', length - offsetof(tagAuditTrailPacket, text)) ? text : nullptr;
}

// The range test must precede the table access. Types 3 and 9 have no name and 29 lies past the
// end, so they come out as "Unknown Message Type (3)" and so on.
CString GetAuditTrailEventTypeName(DWORD type)
{
    if (type < sizeof(kTypeNames) / sizeof(kTypeNames[0]) && kTypeNames[type] != nullptr)
        return OSPTranslate(kTypeNames[type]);
    CString text;
    text.Format(OSPTranslateFormat("Unknown Message Type (%lu)").GetString(), static_cast<unsigned long>(type));
    return text;
}
