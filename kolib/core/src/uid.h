// DICOM unique identifiers: under "2.25" from a GUID, or under a root from the
// adapter address and the local date and time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "datetime_calendar.h"

namespace Vu {

constexpr size_t kMaxDicomUidLength = 64;
constexpr std::string_view kUuidUidRoot = "2.25";

// Dot-separated decimal components without leading zeros, at most 64 characters.
bool IsValidDicomUid(std::string_view uid) noexcept;

// The organisation UID root, a setting (initially the QUILLMOSS_UID_ROOT
// environment variable); none until one is set.
std::optional<std::string> OrganisationUidRoot();
void SetOrganisationUidRoot(std::optional<std::string> root);

// "2.25." and the GUID's 16 bytes read as one little-endian 128-bit number.
std::string UuidDicomUid(const GUID& guid);
std::string MakeUuidDicomUid();

// root.address.year.month.day.hour.minute.second.millisecond
std::string AdapterTimeUid(std::string_view root, uint64_t addressNumber, const CalendarFields& localTime);

// A UID under the root (none or empty: the organisation root) from the
// adapter address and a local time never issued before on this machine.
// When no organisation root is set, or the result would pass 64 characters,
// the UID is made under "2.25" and the cause recorded in the thread's error
// record. A root that is not a valid UID prefix is an invalid argument.
std::string MakeDicomUid(std::optional<std::string_view> root);

// "2.25" exactly gives the GUID form; anything else MakeDicomUid.
std::string CreateDicomUid(std::optional<std::string_view> root);

// Local times handed out for UIDs: each one later than every earlier one on
// this machine, guarded across processes by a locked file in the data root.
class UidClock {
public:
    // Milliseconds since 0001-01-01 local time: `now`, or one past the last
    // issued time when the clock has not moved past it.
    static int64_t Issue(int64_t nowMilliseconds);

    // The guard file ("DicomUidClock.DAT" in the program's data root).
    static std::string GuardPath();
};

}  // namespace Vu
