/*
 * Makes DICOM UIDs under an organisation's root, asking a UID server over UDP when one is enabled
 * and composing them locally otherwise. A request takes the caller's root or the configured one,
 * then goes through server reply, validity check, repair and local generation, and ends at a
 * "2.25" UID when nothing acceptable comes of these. One process-wide state keeps settings, root
 * and request identifier under a mutex, and counter, station number and origin of the last UID as
 * atomics. Work is done on copies of the locked part, so the lock is not held during network waits
 * or calls to replaceable sources.
 */
#include "dicom_adapters/uid_generation.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "Ko/Identifiers.h"
#include "dicom_adapters/dicom_values.h"
#include "utility/folders_names_volumes.h"
#include "utility/network_adapters.h"

namespace {

constexpr size_t kRequestSize = 258;
constexpr size_t kReplySize = 256;
// Twenty waits of 250 ms make 5 seconds, about as long as a silent server can hold up the caller
// once the request is out.
constexpr int kReceiveRetries = 20;
constexpr auto kRetryInterval = std::chrono::milliseconds(250);

struct ServerSettings {
    BOOL enabled = FALSE;
    CString host;
    uint32_t port = 0;
    CString stationName;
};

struct GeneratorState {
    std::mutex lock;  // settings, root, request identifier, sources
    ServerSettings settings;
    // What SaveUidServerSettings last copied. Until then it has the defaults, so a restore without
    // a save turns the server off.
    ServerSettings saved;
    CString root;
    // Tells an empty root that was set from one not looked up yet; once true, the environment is
    // no longer read.
    bool rootTaken = false;
    CString requestId = kDefaultUidServerRequestId;
    UidGeneratorSources sources;
    // Lets CurrentSources skip the mutex while no replacement source is installed.
    std::atomic<bool> hasSources{false};
    std::atomic<int> generationState{0};  // 0 none yet, 1 local, 2 server
    // Zero means not worked out yet, so a computed number has to avoid it.
    std::atomic<uint32_t> stationNumber{0};
    // Becomes the last component of local UIDs and keeps apart those made within the same second.
    std::atomic<uint32_t> counter{1};
};

GeneratorState& State()
{
    static GeneratorState state;
    return state;
}

ServerSettings CurrentSettings()
{
    GeneratorState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.settings;
}

// Gives a copy, so that sources are called after the lock is released: the mutex is not recursive,
// and a source that asked for the root, for instance, would deadlock.
UidGeneratorSources CurrentSources()
{
    GeneratorState& s = State();
    if (!s.hasSources.load())
        return {};
    std::lock_guard<std::mutex> guard(s.lock);
    return s.sources;
}

void CopyField(BYTE* field, size_t size, const char* text)
{
    // At most size - 1 characters are taken, so the last byte keeps the zero the caller put there:
    // a 64-byte field holds 63 characters. Null text leaves the field as it was.
    const size_t length = text ? std::min(std::strlen(text), size - 1) : 0;
    if (length)
        std::memcpy(field, text, length);
}

CString TwoFiveUid()
{
    Ko::String uid;
    Ko_CreateDicomUid(Ko::String("2.25").Get(), uid.ReleaseAndGetAddressOf());
    return qm::dicom::ToCString(uid);
}

// Valid after its root: the root names an organisation and is taken as it
// stands (a "0" component is DICOM's own, and common in registered roots).
bool Acceptable(const CString& uid, const CString& root)
{
    // The whole length is checked here because ValidateUid may see only the part after the root.
    if (uid.GetLength() > kMaxUidLength)
        return false;
    const int rootLength = root.GetLength();
    if (rootLength > 0 && uid.GetLength() > rootLength &&
        std::strncmp(uid.GetString(), root.GetString(), static_cast<size_t>(rootLength)) == 0 &&
        uid[rootLength] == '.')
        return ValidateUid(uid.GetString() + rootLength + 1);
    return ValidateUid(uid);
}

CString EffectiveRoot(const char* root)
{
    if (root && *root)
        return root;
    return GetOrganisationUidRoot();
}

}  // namespace

void SetOrganisationUidRoot(const char* root)
{
    GeneratorState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // Null and empty both mean no root, and either one keeps the environment from being consulted
    // later.
    s.root = root ? root : "";
    s.rootTaken = true;
}

CString GetOrganisationUidRoot()
{
    GeneratorState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.rootTaken) {
        const char* fromEnvironment = std::getenv("QUILLMOSS_UID_ROOT");
        s.root = fromEnvironment ? fromEnvironment : "";
        s.rootTaken = true;
    }
    return s.root;
}

void SetUidServerRequestId(const char* id)
{
    GeneratorState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.requestId = id ? id : "";
}

CString GetUidServerRequestId()
{
    GeneratorState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.requestId;
}

void SetUidServerSettings(BOOL enabled, const char* host, uint32_t port, const char* stationName)
{
    GeneratorState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.settings = {enabled, host ? host : "", port, stationName ? stationName : ""};
}

void SaveUidServerSettings()
{
    GeneratorState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.saved = s.settings;
}

void RestoreUidServerSettings()
{
    GeneratorState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.settings = s.saved;
}

// Also true before the first UID after a start or reset; a locally made UID turns it false until
// the server answers again.
BOOL WasUidServerReached() { return State().generationState.load() != 1; }

void SetUidGeneratorSources(const UidGeneratorSources& sources)
{
    GeneratorState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // A station number already kept does not change with a new adapter source; ResetUidGenerator
    // has to run for it to be worked out again.
    s.sources = sources;
    s.hasSources = sources.clock || sources.volumeSerial || sources.adapterAddress;
}

void ResetUidGenerator()
{
    GeneratorState& s = State();
    // Root, server settings and installed sources stay. As the counter starts at 1 again, the same
    // sources giving the same values lead to the same local UIDs.
    s.counter = 1;
    s.stationNumber = 0;
    s.generationState = 0;
}

uint32_t GetUidStationNumber()
{
    GeneratorState& s = State();
    const uint32_t kept = s.stationNumber.load();
    if (kept != 0)
        return kept;
    const UidGeneratorSources sources = CurrentSources();
    const uint64_t v = sources.adapterAddress ? sources.adapterAddress() : OSPGetAdapterHardwareAddress();
    // Folds the address to 20 bits, at most 1048575. For 0x001122334455 this is 0x1122 ^ 0 ^
    // 0x34455 = 0x35577, or 218487.
    uint32_t number = static_cast<uint32_t>(((v >> 24) ^ (v >> 48) ^ v) & 0xFFFFF);
    // Without a usable address the process identifier stands in, and after that the clock.
    if (number == 0)
        number = static_cast<uint32_t>(getpid());
    if (number == 0)
        number = static_cast<uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
    s.stationNumber = number;
    return number;
}

CStringArray* SplitUidComponents(const char* uid, CStringArray& components)
{
    components.RemoveAll();
    if (!uid || !*uid)
        return &components;
    const char* rest = uid;
    for (const char* dot; (dot = std::strchr(rest, '.')) != nullptr; rest = dot + 1)
        components.Add(CString(rest, static_cast<int>(dot - rest)));
    // An empty piece between two dots is kept but one after a final dot is not: "1..2" gives three
    // components, "1.2." gives two.
    if (*rest)
        components.Add(rest);
    return &components;
}

BOOL ValidateUid(const char* uid)
{
    // A final "." would otherwise pass, the split dropping what follows it.
    const size_t length = uid ? std::strlen(uid) : 0;
    if (length == 0 || length > kMaxUidLength || uid[length - 1] == '.')
        return FALSE;
    // Component by component: not empty, no leading "0", digits only.
    bool atStart = true;
    for (const char* p = uid; *p; ++p) {
        if (*p == '.') {
            if (atStart)
                return FALSE;
            atStart = true;
            continue;
        }
        // A zero is refused only as the first character of a component: "1.20" passes, while
        // "1.02" and "1.0" do not.
        if (*p < '0' || *p > '9' || (atStart && *p == '0'))
            return FALSE;
        atStart = false;
    }
    return TRUE;
}

// Rebuilds the UID from the digits of each component, leaving a matching root untouched.
// "1.2.0.007.a5..3" becomes "1.2.1.7.5.1.3" without a root and "1.2.0.7.5.1.3" with root "1.2.0".
// The length is not limited here, so callers check the result again.
CString RepairUid(const char* uid, const char* root)
{
    CString kept;
    const char* rest = uid ? uid : "";
    const size_t rootLength = root ? std::strlen(root) : 0;
    if (rootLength && std::strncmp(rest, root, rootLength) == 0 && rest[rootLength] == '.') {
        kept = CString(rest, static_cast<int>(rootLength));
        rest += rootLength + 1;
    }
    CStringArray components;
    SplitUidComponents(rest, components);
    CString repaired = kept;
    for (INT_PTR i = 0; i < components.GetSize(); ++i) {
        CString digits;
        for (int j = 0; j < components[i].GetLength(); ++j) {
            const char c = components[i][j];
            // Zeros are dropped only until a digit has been kept: "007" gives "7", "100" stays.
            if (c >= '0' && c <= '9' && !(digits.IsEmpty() && c == '0'))
                digits += c;
        }
        if (digits.IsEmpty())
            digits = "1";
        if (!repaired.IsEmpty())
            repaired += '.';
        repaired += digits;
    }
    return components.GetSize() == 0 && kept.IsEmpty() ? CString() : repaired;
}

BOOL CheckUidServerReply(const BYTE* reply, size_t length, CString& uid)
{
    uid.Empty();
    if (!reply || length != kReplySize)
        return FALSE;
    uint32_t status = 0;
    // Copied rather than cast, as the buffer need not be aligned for a 32-bit read; the value is
    // taken in this machine's byte order.
    std::memcpy(&status, reply, 4);
    if (status == 0)
        return FALSE;
    const char* text = reinterpret_cast<const char*>(reply + 4);
    // The text may fill all 252 bytes without a terminating zero, hence the bounded length.
    uid = CString(text, static_cast<int>(strnlen(text, kReplySize - 4)));
    return !uid.IsEmpty();
}

CString RequestUidFromServer(const char* root)
{
    const ServerSettings settings = CurrentSettings();
    // Zeroed as a whole, because CopyField writes no terminators and the bytes not set below are
    // sent too.
    BYTE request[kRequestSize] = {};
    CopyField(request, 64, GetUidServerRequestId());
    CopyField(request + 64, 32, root);
    CopyField(request + 96, 32, settings.stationName);
    request[128] = 1;
    request[130] = 1;

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* address = nullptr;
    const CString port = [&] {
        CString text;
        text.Format("%u", settings.port);
        return text;
    }();
    if (settings.host.IsEmpty() || getaddrinfo(settings.host, port, &hints, &address) != 0 || !address)
        return CString();
    // Copied out because the address list is freed before sending. AF_INET in the hints makes the
    // entry a sockaddr_in.
    sockaddr_in server{};
    std::memcpy(&server, address->ai_addr, std::min<size_t>(sizeof(server), address->ai_addrlen));
    freeaddrinfo(address);

    // Non-blocking, so an empty queue returns EAGAIN at once and the loop below does the waiting.
    const int socketHandle = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socketHandle < 0)
        return CString();
    CString uid;
    if (sendto(socketHandle, request, sizeof(request), 0, reinterpret_cast<const sockaddr*>(&server),
               sizeof(server)) == static_cast<ssize_t>(sizeof(request))) {
        // One deadline for the whole exchange: datagrams of other senders
        // cannot keep it waiting longer than a silent server would.
        const auto deadline = std::chrono::steady_clock::now() + kRetryInterval * kReceiveRetries;
        int retries = 0;
        // One byte more than a reply: a longer datagram then counts as 257 bytes and fails the
        // size check, instead of being cut to a matching 256.
        BYTE reply[kReplySize + 1];
        for (;;) {
            sockaddr_in sender{};
            socklen_t senderLength = sizeof(sender);
            const ssize_t got = recvfrom(socketHandle, reply, sizeof(reply), 0, reinterpret_cast<sockaddr*>(&sender),
                                         &senderLength);
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                if (retries >= kReceiveRetries || std::chrono::steady_clock::now() >= deadline)
                    break;
                ++retries;
                std::this_thread::sleep_for(kRetryInterval);
                continue;
            }
            // The socket is not connected and takes datagrams from anyone, so address and port
            // both have to match.
            if (got >= 0 && (sender.sin_addr.s_addr != server.sin_addr.s_addr || sender.sin_port != server.sin_port)) {
                if (std::chrono::steady_clock::now() >= deadline)
                    break;
                continue;  // not our server's
            }
            // Any other error, an empty datagram or one of the wrong size ends it.
            if (got > 0 && CheckUidServerReply(reply, static_cast<size_t>(got), uid))
                State().generationState = 2;
            break;
        }
    }
    close(socketHandle);
    return uid;
}

CString GenerateLocalUid(const char* root)
{
    // Set before the early returns, so that a "2.25" UID made here counts as local too.
    State().generationState = 1;
    const CString rootText = root ? root : "";
    if (rootText.IsEmpty())
        return TwoFiveUid();
    const UidGeneratorSources sources = CurrentSources();
    const std::time_t now = sources.clock ? sources.clock() : std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const uint32_t counter = State().counter.fetch_add(1);
    const CString serial = sources.volumeSerial ? sources.volumeSerial() : OSPGetSystemVolumeSerialText(FALSE);
    char text[512];
    // The hour has no padding: 14:05:09 gives "140509", but 00:05:30 gives "00530", which the
    // repair in GenerateUidUnderRoot turns into "530".
    const int length = std::snprintf(
        text, sizeof(text), "%s.%s.%lu.%04lu%02lu%02lu.%lu%02lu%02lu.%lu", rootText.GetString(), serial.GetString(),
        static_cast<unsigned long>(GetUidStationNumber()), static_cast<unsigned long>(local.tm_year + 1900),
        static_cast<unsigned long>(local.tm_mon + 1), static_cast<unsigned long>(local.tm_mday),
        static_cast<unsigned long>(local.tm_hour), static_cast<unsigned long>(local.tm_min),
        static_cast<unsigned long>(local.tm_sec), static_cast<unsigned long>(counter));
    // snprintf returns the length it needed, not the length written, which is how a cut text is
    // noticed.
    if (length < 0 || length >= static_cast<int>(sizeof(text)))
        return TwoFiveUid();  // a root too long for any UID
    // Letters become digits (A and a: 1, ..., I: 9, J: 1 again); blanks go.
    int kept = 0;
    // Rewrites in place, as kept cannot overtake i. A serial "1A2F" becomes "1126"; other
    // characters, such as a hyphen, are left to the later repair.
    for (int i = 0; i < length; ++i) {
        const char c = text[i];
        if (c >= 'A' && c <= 'Z')
            text[kept++] = static_cast<char>('1' + (c - 'A') % 9);
        else if (c >= 'a' && c <= 'z')
            text[kept++] = static_cast<char>('1' + (c - 'a') % 9);
        else if (c != ' ')
            text[kept++] = c;
    }
    return CString(text, kept);
}

CString GenerateUidUnderRoot(const char* root)
{
    const CString rootText = EffectiveRoot(root);
    CString uid;
    if (CurrentSettings().enabled) {
        uid = RequestUidFromServer(rootText);
        // A reply that is valid by itself is taken even when it does not begin with the requested
        // root.
        if (!uid.IsEmpty() && !ValidateUid(uid) && !Acceptable(uid, rootText)) {
            uid = RepairUid(uid, rootText);
            if (!Acceptable(uid, rootText))
                uid.Empty();  // still too long: a local one instead
        }
    }
    if (uid.IsEmpty()) {
        uid = GenerateLocalUid(rootText);
        // Valid after the root means a repair would change nothing.
        if (!Acceptable(uid, rootText))
            uid = RepairUid(uid, rootText);
        if (!Acceptable(uid, rootText))
            uid = TwoFiveUid();
    }
    return uid;
}

CString GenerateUid() { return GenerateUidUnderRoot(nullptr); }

CString GenerateUidWithRoot(const char* root) { return GenerateUidUnderRoot(root); }

// Adds the local time as one more component: "1.2.3" at 14:05:09 becomes "1.2.3.140509". The
// result is an unrelated new UID when there is nothing to extend or the extended text is not
// valid.
CString AppendTimeToUid(const char* uid)
{
    if (!uid || !*uid)
        return GenerateUid();
    const UidGeneratorSources sources = CurrentSources();
    const std::time_t now = sources.clock ? sources.clock() : std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    CString joined;
    joined.Format("%s.%lu%02lu%02lu", uid, static_cast<unsigned long>(local.tm_hour),
                  static_cast<unsigned long>(local.tm_min), static_cast<unsigned long>(local.tm_sec));
    // At hour 0 the time component begins with a zero, which no UID
    // component may: a new UID then, as for one too long.
    if (joined.GetLength() > kMaxUidLength || !ValidateUid(joined))
        return GenerateUid();
    return joined;
}
