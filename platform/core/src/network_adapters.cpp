#include "platform/network_adapters.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <fstream>
#include <map>
#include <mutex>

namespace qm::platform {
namespace {

std::mutex g_overrideLock;
bool g_overridden = false;
NetworkAdapterOverride g_override;

std::string ReadFirstLine(const std::string& path)
{
    std::ifstream file(path);
    std::string line;
    if (file)
        std::getline(file, line);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
        line.pop_back();
    return line;
}

bool PathExists(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

std::string AddressText(const sockaddr* address)
{
    if (address == nullptr)
        return std::string();
    char text[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof(text));
    } else if (address->sa_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof(text));
    }
    return text;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

std::vector<uint8_t> ParseHardwareAddress(const std::string& text)
{
    std::vector<uint8_t> bytes;
    size_t position = 0;
    while (position < text.size()) {
        if (position + 2 > text.size())
            return {};
        int high = HexDigit(text[position]);
        int low = HexDigit(text[position + 1]);
        if (high < 0 || low < 0)
            return {};
        bytes.push_back(static_cast<uint8_t>(high * 16 + low));
        position += 2;
        if (position == text.size())
            break;
        if (text[position] != ':')
            return {};
        if (++position == text.size())
            return {};
    }
    return bytes;
}

std::vector<NetworkAdapter> CollectNetworkAdapters(const std::string& sysfsNetFolder,
                                                   const std::vector<InterfaceAddressEntry>& entries)
{
    std::map<std::string, NetworkAdapter> byName;
    std::map<std::string, bool> loopbackByEntries;

    if (DIR* folder = opendir(sysfsNetFolder.c_str())) {
        while (dirent* entry = readdir(folder)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            const std::string base = sysfsNetFolder + "/" + name;
            if (!PathExists(base + "/type"))
                continue;  // not an interface folder
            NetworkAdapter adapter;
            adapter.name = name;
            adapter.type = static_cast<uint32_t>(std::strtoul(ReadFirstLine(base + "/type").c_str(), nullptr, 10));
            adapter.hardwareAddress = ParseHardwareAddress(ReadFirstLine(base + "/address"));
            adapter.operState = ReadFirstLine(base + "/operstate");
            adapter.physical = PathExists(base + "/device");
            adapter.description = ReadFirstLine(base + "/ifalias");
            byName.emplace(name, std::move(adapter));
        }
        closedir(folder);
    }

    for (const InterfaceAddressEntry& entry : entries) {
        // An address label ("eth0:1") belongs to its interface.
        std::string owner = entry.name;
        size_t colon = owner.find(':');
        if (colon != std::string::npos && byName.count(owner.substr(0, colon)) != 0)
            owner.resize(colon);
        auto it = byName.find(owner);
        if (it == byName.end()) {
            NetworkAdapter adapter;
            adapter.name = owner;
            it = byName.emplace(owner, std::move(adapter)).first;
        }
        if (entry.loopback)
            loopbackByEntries[owner] = true;
        if (entry.family == AF_INET)
            it->second.ipv4.push_back({entry.address, entry.mask});
        else if (entry.family == AF_INET6)
            it->second.ipv6.push_back(entry.address);
    }

    std::vector<NetworkAdapter> adapters;
    for (auto& [name, adapter] : byName) {
        if (adapter.type == ARPHRD_LOOPBACK || loopbackByEntries.count(name) != 0)
            continue;
        if (adapter.description.empty())
            adapter.description = adapter.name;
        adapters.push_back(std::move(adapter));
    }
    std::stable_sort(adapters.begin(), adapters.end(), [](const NetworkAdapter& a, const NetworkAdapter& b) {
        if (a.physical != b.physical)
            return a.physical;
        return a.name < b.name;
    });
    return adapters;
}

bool EnumerateNetworkAdapters(std::vector<NetworkAdapter>& adapters)
{
    {
        std::lock_guard<std::mutex> guard(g_overrideLock);
        if (g_overridden) {
            adapters = g_override.adapters;
            return g_override.readable;
        }
    }
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    std::vector<InterfaceAddressEntry> entries;
    for (ifaddrs* item = list; item != nullptr; item = item->ifa_next) {
        if (item->ifa_name == nullptr)
            continue;
        InterfaceAddressEntry entry;
        entry.name = item->ifa_name;
        entry.loopback = (item->ifa_flags & IFF_LOOPBACK) != 0;
        if (item->ifa_addr != nullptr && (item->ifa_addr->sa_family == AF_INET || item->ifa_addr->sa_family == AF_INET6)) {
            entry.family = item->ifa_addr->sa_family;
            entry.address = AddressText(item->ifa_addr);
            entry.mask = AddressText(item->ifa_netmask);
        }
        entries.push_back(std::move(entry));
    }
    freeifaddrs(list);
    adapters = CollectNetworkAdapters("/sys/class/net", entries);
    return true;
}

void SetNetworkAdapterOverride(const NetworkAdapterOverride* override)
{
    std::lock_guard<std::mutex> guard(g_overrideLock);
    g_overridden = override != nullptr;
    g_override = override != nullptr ? *override : NetworkAdapterOverride();
}

}  // namespace qm::platform
