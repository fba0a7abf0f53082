/*
 * Makes random identifiers, lists the network adapters that have an IPv4 address and resolves host
 * names. GUIDs and random names both draw their bits from SecureRandom. NetworkState keeps one
 * adapter list for the process, and AdapterAddressNumber reduces such a list to a number, relying
 * on its order. System failures are stored as the thread's last error first and then raised from
 * it.
 */
#include "identifiers.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netdb.h>
#include <netpacket/packet.h>
#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/win_error.h"
#include "time_helpers.h"

namespace Vu {
namespace {

// Windows Sockets resolver errors, which callers of the resolver expect.
constexpr DWORD WSATYPE_NOT_FOUND = 10109;
constexpr DWORD WSAHOST_NOT_FOUND = 11001;
constexpr DWORD WSATRY_AGAIN = 11002;
constexpr DWORD WSANO_RECOVERY = 11003;
constexpr DWORD WSAEAFNOSUPPORT = 10047;

// Fills the whole buffer or raises an error. getrandom may deliver fewer bytes than asked, so the
// loop advances by what arrived; an interruption by a signal just retries.
void SecureRandom(void* buffer, size_t length)
{
    auto* p = static_cast<uint8_t*>(buffer);
    while (length > 0) {
        const ssize_t n = getrandom(p, length, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            qm::platform::SetLastErrorFromErrno(errno);
            RaiseLastError();
        }
        p += n;
        length -= static_cast<size_t>(n);
    }
}

uint32_t AdapterType(unsigned short hardwareType, unsigned int flags)
{
    // Loopback is tested first, so the interface flag wins over whatever hardware type is
    // reported.
    if ((flags & IFF_LOOPBACK) || hardwareType == ARPHRD_LOOPBACK)
        return kAdapterTypeSoftwareLoopback;
    if (hardwareType == ARPHRD_ETHER)
        return kAdapterTypeEthernet;
    if (hardwareType == ARPHRD_IEEE80211 || hardwareType == ARPHRD_IEEE80211_RADIOTAP)
        return kAdapterTypeWireless;
    return kAdapterTypeOther;
}

}  // namespace

GUID NewGuid()
{
    GUID guid{};
    SecureRandom(&guid, sizeof guid);
    // Overwrites the version and variant bits and keeps the rest random: Data3 0xABCD becomes
    // 0x4BCD, and a first Data4 byte of 0xFF becomes 0xBF.
    guid.Data3 = static_cast<uint16_t>((guid.Data3 & 0x0FFF) | 0x4000);
    guid.Data4[0] = static_cast<uint8_t>((guid.Data4[0] & 0x3F) | 0x80);
    return guid;
}

std::string RandomNameOf(uint32_t number)
{
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name;
    // The body runs before the test so that 0 gives "0" and not an empty name. 71 gives "z1":
    // remainder 35 is 'z', then quotient 1 is '1'.
    do {
        name += kDigits[number % 36];
        number /= 36;
    } while (number != 0);
    return name;
}

std::string MakeRandomName()
{
    uint32_t number = 0;
    SecureRandom(&number, sizeof number);
    return RandomNameOf(number);
}

std::vector<NetworkAdapter> NetworkState::ReadAdapters()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        qm::platform::SetLastErrorFromErrno(errno);
        RaiseLastError();
    }
    // Frees the list on every exit, including an exception while the vectors grow.
    std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> owner(list, freeifaddrs);

    struct Found {
        NetworkAdapter adapter;
        unsigned index;
        bool hasIPv4;
    };
    std::vector<Found> found;
    // getifaddrs reports an interface once per address, so entries are merged by name. The
    // returned reference holds only until the next call, because push_back may move the elements.
    auto entryFor = [&](const char* name) -> Found& {
        for (Found& f : found)
            if (f.adapter.name == name)
                return f;
        Found f{};
        f.adapter.name = name;
        f.index = if_nametoindex(name);
        found.push_back(f);
        return found.back();
    };
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_name)
            continue;
        Found& f = entryFor(a->ifa_name);
        // Covers a loopback interface that has no link-layer entry; a type already set from such
        // an entry is left alone.
        if (f.adapter.interfaceType == kAdapterTypeOther && (a->ifa_flags & IFF_LOOPBACK))
            f.adapter.interfaceType = kAdapterTypeSoftwareLoopback;
        if (!a->ifa_addr)
            continue;
        if (a->ifa_addr->sa_family == AF_INET) {
            f.hasIPv4 = true;
        } else if (a->ifa_addr->sa_family == AF_PACKET) {
            const auto* link = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
            f.adapter.interfaceType = AdapterType(link->sll_hatype, a->ifa_flags);
            // Caps the copy at the 8 bytes the destination holds; clearing it first keeps the
            // bytes past the length zero.
            const uint32_t length = std::min<uint32_t>(link->sll_halen, 8);
            std::memset(f.adapter.physicalAddress, 0, sizeof f.adapter.physicalAddress);
            std::memcpy(f.adapter.physicalAddress, link->sll_addr, length);
            f.adapter.physicalAddressLength = length;
        }
    }
    // getifaddrs promises no order, so the interface index sets it. Entries with equal indexes
    // keep the order they were found in.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.index < b.index; });
    std::vector<NetworkAdapter> adapters;
    // The filter waits until all entries are merged, since an interface's link-layer and IPv4
    // entries arrive separately.
    for (const Found& f : found)
        if (f.hasIPv4)
            adapters.push_back(f.adapter);
    return adapters;
}

NetworkState::NetworkState()
{
    m_started.store(1);
    m_adapters = ReadAdapters();
}

const NetworkState& NetworkState::Get()
{
    // A build that throws leaves the static unset, so the next call tries again.
    static const NetworkState state;
    return state;
}

uint64_t AdapterAddressNumber(const std::vector<NetworkAdapter>& adapters) noexcept
{
    if (adapters.empty())
        return 0;
    const NetworkAdapter* chosen = &adapters.front();
    for (const NetworkAdapter& a : adapters)
        if (a.interfaceType != kAdapterTypeSoftwareLoopback) {
            chosen = &a;
            break;
        }
    uint64_t number = 0;
    // Starts at the highest byte so that byte 0 ends up lowest: an address of 01 02 followed by
    // zeros gives 0x0201.
    for (int i = 7; i >= 0; --i)
        number = number << 8 | chosen->physicalAddress[i];
    return number;
}

SocketAddress ResolveIPv4(const char* host, const char* service)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* result = nullptr;
    // An empty host is passed as null, which getaddrinfo, without the passive flag, resolves to
    // the loopback address.
    const int status = getaddrinfo(host && *host ? host : nullptr, service, &hints, &result);
    if (status != 0) {
        // Resolver status codes are not errno values and need their own mapping; only EAI_SYSTEM
        // leaves the cause in errno.
        switch (status) {
        case EAI_NONAME: SetLastError(WSAHOST_NOT_FOUND); break;
        case EAI_AGAIN: SetLastError(WSATRY_AGAIN); break;
        case EAI_SERVICE: SetLastError(WSATYPE_NOT_FOUND); break;
        case EAI_FAMILY: SetLastError(WSAEAFNOSUPPORT); break;
        case EAI_MEMORY: SetLastError(ERROR_NOT_ENOUGH_MEMORY); break;
        case EAI_SYSTEM: qm::platform::SetLastErrorFromErrno(errno); break;
        default: SetLastError(WSANO_RECOVERY); break;
        }
        RaiseLastError();
    }
    // The answer is copied into address before the owner frees the resolver's list on return.
    std::unique_ptr<addrinfo, void (*)(addrinfo*)> owner(result, freeaddrinfo);
    SocketAddress address{};
    const sockaddr* first = result->ai_addr;
    if (first && first->sa_family == AF_INET)
        std::memcpy(&address.v4, first, sizeof address.v4);
    else if (first && first->sa_family == AF_INET6)
        std::memcpy(&address.v6, first, sizeof address.v6);
    else
        address.base.sa_family = 0;
    return address;
}

}  // namespace Vu
