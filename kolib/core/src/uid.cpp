/*
 * Builds and checks DICOM UIDs, dotted decimal numbers of limited length. CreateDicomUid goes
 * straight to a UUID-based UID when asked for that root; otherwise MakeDicomUid extends the given
 * or the organisation's root with a network adapter number and the local time. With no root, or a
 * result that is too long, it falls back to the UUID form and records why. The organisation's root
 * is shared by the whole process and guarded by g_rootLock.
 */
#include "uid.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "datetime_clock.h"
#include "identifiers.h"
#include "kocore/error.h"

namespace Vu {
namespace {

std::mutex g_rootLock;

// The environment is read once, on first use, and an empty variable counts as unset. The result is
// a reference to the shared value, so callers must hold g_rootLock while they use it.
std::optional<std::string>& RootSetting()
{
    static std::optional<std::string> root = [] {
        const char* text = std::getenv("QUILLMOSS_UID_ROOT");
        return text && *text ? std::optional<std::string>(text) : std::nullopt;
    }();
    return root;
}

// Records an error without throwing, so the caller can leave a reason behind and still return a
// usable UID.
void RecordCause(const std::string& text)
{
    SetErrorFromException(std::make_exception_ptr(std::runtime_error(text)));
}

std::string Decimal(unsigned __int128 value)
{
    char digits[48];
    int n = 0;
    // Digits come out lowest first and are reversed below: 120 is stored as 0, 2, 1. The loop body
    // runs at least once, so 0 becomes "0". The largest 128-bit value has 39 digits and fits the
    // array.
    do {
        digits[n++] = static_cast<char>('0' + static_cast<int>(value % 10));
        value /= 10;
    } while (value != 0);
    std::string text;
    while (n > 0)
        text += digits[--n];
    return text;
}

// Components without leading zeros, dot-separated, no empty component.
bool IsValidUidText(std::string_view text) noexcept
{
    if (text.empty())
        return false;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('.', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view part = text.substr(start, end - start);
        // A lone "0" is allowed: "1.0" passes, "1.02" does not. A trailing dot leaves an empty
        // last part, so "1." fails here as well.
        if (part.empty() || (part.size() > 1 && part[0] == '0'))
            return false;
        for (char c : part)
            if (c < '0' || c > '9')
                return false;
        if (end == text.size())
            return true;
        start = end + 1;
    }
}

}  // namespace

bool IsValidDicomUid(std::string_view uid) noexcept
{
    return uid.size() <= kMaxDicomUidLength && IsValidUidText(uid);
}

std::optional<std::string> OrganisationUidRoot()
{
    std::lock_guard<std::mutex> hold(g_rootLock);
    return RootSetting();
}

// The root is not checked here; a malformed one makes MakeDicomUid throw later. Passing no value
// clears the root and does not bring back the environment's.
void SetOrganisationUidRoot(std::optional<std::string> root)
{
    std::lock_guard<std::mutex> hold(g_rootLock);
    RootSetting() = std::move(root);
}

std::string UuidDicomUid(const GUID& guid)
{
    uint8_t bytes[16];
    std::memcpy(bytes, &guid, sizeof bytes);
    unsigned __int128 value = 0;
    for (int i = 15; i >= 0; --i)
        value = value << 8 | bytes[i];
    // At most 39 digits follow the root, so this form needs no length check.
    return std::string(kUuidUidRoot) + "." + Decimal(value);
}

std::string MakeUuidDicomUid()
{
    return UuidDicomUid(NewGuid());
}

// Root "1.2.3", number 7 and 2024-03-05 04:06:07.089 give "1.2.3.7.2024.3.5.4.6.7.89". The fields
// are not padded, since a UID component may not start with a zero.
std::string AdapterTimeUid(std::string_view root, uint64_t addressNumber, const CalendarFields& t)
{
    std::string uid(root);
    for (uint64_t field : {addressNumber, uint64_t(t.year), uint64_t(t.month), uint64_t(t.day), uint64_t(t.hour),
                           uint64_t(t.minute), uint64_t(t.second), uint64_t(t.millisecond)}) {
        uid += '.';
        uid += std::to_string(field);
    }
    return uid;
}

std::string MakeDicomUid(std::optional<std::string_view> given)
{
    std::string root;
    // An empty root is treated like none given.
    if (given && !given->empty()) {
        root = *given;
    } else if (auto organisation = OrganisationUidRoot()) {
        root = *organisation;
    } else {
        RecordCause("No organisation UID root is set; the UID was made under 2.25");
        return MakeUuidDicomUid();
    }
    // A root that already fills the whole length leaves no room for a further component, hence >=
    // and not >.
    if (!IsValidUidText(root) || root.size() >= kMaxDicomUidLength)
        throw std::invalid_argument("\"" + root + "\" is not a valid DICOM UID root");

    const uint64_t address = AdapterAddressNumber(NetworkState::Get().Adapters());
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const Ko::DateTime local = LocalDateTimeAt(now);
    const auto nowMs = static_cast<int64_t>(local.Ticks() / Ko::DateTime::TicksPerMillisecond);
    // The fields are split from the value Issue returns, not from the clock reading, so the UID
    // carries the issued time.
    const int64_t issued = UidClock::Issue(nowMs);
    CalendarFields fields;
    SplitDateTime(Ko::DateTime{static_cast<uint64_t>(issued) * Ko::DateTime::TicksPerMillisecond}, fields);

    std::string uid = AdapterTimeUid(root, address, fields);
    // The length varies with the time, as fields have no padding. The date and time add up to 24
    // characters; with a 15-digit address number, a 25-character root can then reach 65 and fall
    // back, yet fit at another moment.
    if (uid.size() > kMaxDicomUidLength) {
        RecordCause("A UID under the root " + root + " would be " + std::to_string(uid.size()) +
                    " characters long, more than the 64 DICOM allows; it was made under 2.25");
        return MakeUuidDicomUid();
    }
    return uid;
}

std::string CreateDicomUid(std::optional<std::string_view> root)
{
    // The caller asked for this form, so no cause is recorded.
    if (root && *root == kUuidUidRoot)
        return MakeUuidDicomUid();
    return MakeDicomUid(root);
}

}  // namespace Vu
