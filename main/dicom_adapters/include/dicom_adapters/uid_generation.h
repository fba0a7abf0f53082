// New DICOM UIDs: from a UID server over UDP when one is enabled, else made
// locally under the organisation's UID root from the machine's identity, the
// local date and time and a counter. Every UID given out is valid and at
// most 64 characters long.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>

#include "platform/afx.h"

constexpr int kMaxUidLength = 64;

CString GenerateUid();
// A null or empty root means the organisation UID root.
CString GenerateUidWithRoot(const char* root);
// uid, ".", and the time of day "%lu%02lu%02lu"; a new UID under the
// organisation root when that would pass 64 characters, would not be a
// valid UID (hour 0) or uid is empty.
CString AppendTimeToUid(const char* uid);

void SetUidServerSettings(BOOL enabled, const char* host, uint32_t port, const char* stationName);
void SaveUidServerSettings();
void RestoreUidServerSettings();
// True before the first UID and when the last one came from the server.
BOOL WasUidServerReached();
uint32_t GetUidStationNumber();

// The organisation UID root, first taken from QUILLMOSS_UID_ROOT. Without
// one, local UIDs take the "2.25" form and the server is asked with an
// empty root.
void SetOrganisationUidRoot(const char* root);
CString GetOrganisationUidRoot();

// The 36-character identifier by which the UID server recognises requests.
constexpr const char* kDefaultUidServerRequestId = "5C2B8E4A-7D31-4F6B-9A0E-3C8D1F2B6A47";
void SetUidServerRequestId(const char* id);
CString GetUidServerRequestId();

// Inner steps.
CString GenerateUidUnderRoot(const char* root);
// Empty on any failure.
CString RequestUidFromServer(const char* root);
// A reply of exactly 256 bytes with a non-zero status gives its UID text.
BOOL CheckUidServerReply(const BYTE* reply, size_t length, CString& uid);
CString GenerateLocalUid(const char* root);
CStringArray* SplitUidComponents(const char* uid, CStringArray& components);
BOOL ValidateUid(const char* uid);
// Components after the root the UID was made under are repaired; the root
// itself is kept (it names an organisation). Without a root, every one.
CString RepairUid(const char* uid, const char* root = nullptr);

// Where the local generator takes its clock, volume serial text and adapter
// address from; empty functions restore the system's. For tests.
struct UidGeneratorSources {
    std::function<std::time_t()> clock;
    std::function<CString()> volumeSerial;
    std::function<uint64_t()> adapterAddress;
};
void SetUidGeneratorSources(const UidGeneratorSources& sources);
// Counter back to 1, station number and generation state forgotten.
void ResetUidGenerator();
