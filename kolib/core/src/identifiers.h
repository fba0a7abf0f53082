// GUIDs, short random names, the process-wide network state (the IPv4 adapter
// list) and IPv4 name resolution.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win_types.h"

namespace Vu {

// A new random (version 4) GUID.
GUID NewGuid();

// 1 to 7 characters: a secure random 32-bit number in base 36
// ("0123456789abcdefghijklmnopqrstuvwxyz"), least significant digit first.
std::string MakeRandomName();
std::string RandomNameOf(uint32_t number);

// Interface types as the system's adapter list reports them.
constexpr uint32_t kAdapterTypeOther = 1;
constexpr uint32_t kAdapterTypeEthernet = 6;
constexpr uint32_t kAdapterTypeWireless = 71;
constexpr uint32_t kAdapterTypeSoftwareLoopback = 24;

struct NetworkAdapter {
    std::string name;
    uint32_t interfaceType = kAdapterTypeOther;
    uint8_t physicalAddress[8] = {};  // bytes past the address length are zero
    uint32_t physicalAddressLength = 0;
};

// Built once per process on first use; the adapter list is never refreshed.
class NetworkState {
public:
    static const NetworkState& Get();

    const std::vector<NetworkAdapter>& Adapters() const noexcept { return m_adapters; }
    bool Started() const noexcept { return m_started.load() != 0; }

    // The IPv4 adapters of this computer, in interface order.
    static std::vector<NetworkAdapter> ReadAdapters();

private:
    NetworkState();

    std::atomic<int> m_started{0};
    std::vector<NetworkAdapter> m_adapters;
};

// The address number of the first adapter that is not a software loopback
// (the first adapter when all are; 0 without adapters): its 8-byte physical
// address read as a little-endian number.
uint64_t AdapterAddressNumber(const std::vector<NetworkAdapter>& adapters) noexcept;

// An IPv4 or IPv6 socket address (family 0 when empty).
union SocketAddress {
    sockaddr base;
    sockaddr_in v4;
    sockaddr_in6 v6;
};
static_assert(sizeof(SocketAddress) == 28);

// The first IPv4 answer of the system resolver for host and service; a
// failure is raised as a system error.
SocketAddress ResolveIPv4(const char* host, const char* service);

}  // namespace Vu
