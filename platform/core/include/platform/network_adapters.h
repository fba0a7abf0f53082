// The computer's network adapters: every interface under /sys/class/net
// except loopback, with its hardware address, type, state and the addresses
// getifaddrs reports for it. The order is stable (physical interfaces, the
// ones with a device behind them, first; then by name), because the first
// adapter's hardware address enters locally made identifiers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm::platform {

struct AdapterIPv4Address {
    std::string address;  // dotted, e.g. "192.168.1.20"
    std::string mask;     // dotted, e.g. "255.255.255.0"
};

struct NetworkAdapter {
    std::string name;  // the interface name ("eth0", "enp3s0")
    // The interface's alias (ifalias) when one is set, else its name.
    std::string description;
    std::vector<uint8_t> hardwareAddress;  // empty when the interface has none
    uint32_t type = 0;                     // ARPHRD_* (1 Ethernet)
    std::string operState;                 // "up", "down", "unknown", ...
    bool physical = false;
    std::vector<AdapterIPv4Address> ipv4;  // in the order getifaddrs reports them
    std::vector<std::string> ipv6;
};

// One address entry as getifaddrs gives it, in text form.
struct InterfaceAddressEntry {
    std::string name;
    int family = 0;  // AF_INET or AF_INET6
    std::string address;
    std::string mask;
    bool loopback = false;
};

// The adapters of the system; false when the interface list cannot be read.
bool EnumerateNetworkAdapters(std::vector<NetworkAdapter>& adapters);

// The adapters described by a sysfs net folder (e.g. "/sys/class/net") and
// address entries; interfaces known only from the entries are kept too.
std::vector<NetworkAdapter> CollectNetworkAdapters(const std::string& sysfsNetFolder,
                                                   const std::vector<InterfaceAddressEntry>& entries);

// Parses "aa:bb:cc:dd:ee:ff" (any number of bytes); empty when malformed.
std::vector<uint8_t> ParseHardwareAddress(const std::string& text);

// A fixed adapter list that EnumerateNetworkAdapters reports in place of the
// system's, for checks that must not depend on the machine's adapters.
struct NetworkAdapterOverride {
    bool readable = true;  // false: the list cannot be read
    std::vector<NetworkAdapter> adapters;
};
// Null goes back to the system's list.
void SetNetworkAdapterOverride(const NetworkAdapterOverride* adapters);

}  // namespace qm::platform
