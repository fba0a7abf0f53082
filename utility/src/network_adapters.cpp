#include "utility/network_adapters.h"

#include <netdb.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/network_adapters.h"

namespace {

std::vector<std::string> SplitParts(const char* text)
{
    std::vector<std::string> parts(1);
    for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
        if (*p == '.')
            parts.emplace_back();
        else
            parts.back() += *p;
    }
    return parts;
}

}  // namespace

OSPAddressSpecification& OSPGetLocalAddressSpecification()
{
    static OSPAddressSpecification specification;
    return specification;
}

void OSPSetPortNumber(OSPAddressSpecification& specification, DWORD port)
{
    specification.port = port > 65535 ? 0 : static_cast<WORD>(port);
}

uint64_t OSPGetAdapterHardwareAddress()
{
    std::vector<qm::platform::NetworkAdapter> adapters;
    if (!qm::platform::EnumerateNetworkAdapters(adapters))
        return 0;
    for (const auto& adapter : adapters) {
        uint64_t number = 0;
        for (size_t i = 0; i < 8; ++i) {
            BYTE byte = i < adapter.hardwareAddress.size() ? adapter.hardwareAddress[i] : 0;
            number = (number << 8) | byte;
        }
        if (number != 0)
            return number;
    }
    return 0;
}

BOOL OSPGetNetworkCards(CStringArray& cards)
{
    cards.RemoveAll();
    std::vector<qm::platform::NetworkAdapter> adapters;
    if (!qm::platform::EnumerateNetworkAdapters(adapters))
        return FALSE;
    for (const auto& adapter : adapters) {
        cards.Add(adapter.name.c_str());
        cards.Add(adapter.description.c_str());
    }
    return TRUE;
}

int OSPGetAdapterDescriptions(CStringArray& descriptions)
{
    CStringArray cards;
    if (!OSPGetNetworkCards(cards))
        return 0;
    std::vector<qm::platform::NetworkAdapter> adapters;
    if (!qm::platform::EnumerateNetworkAdapters(adapters))
        return -1;
    descriptions.RemoveAll();
    for (const auto& adapter : adapters) {
        for (INT_PTR i = 0; i + 1 < cards.GetSize(); i += 2) {
            if (cards[i].CompareNoCase(adapter.name.c_str()) == 0) {
                descriptions.Add(cards[i + 1]);
                break;
            }
        }
    }
    return static_cast<int>(descriptions.GetSize());
}

BOOL OSPGetAdapterIPAddress(const char* description, CString& address, CString& mask)
{
    address.Empty();
    mask.Empty();
    if (description == nullptr)
        return FALSE;
    CStringArray cards;
    OSPGetNetworkCards(cards);
    CString serviceName;
    bool found = false;
    for (INT_PTR i = 0; i + 1 < cards.GetSize(); i += 2) {
        if (cards[i + 1].CompareNoCase(description) == 0) {
            serviceName = cards[i];
            found = true;
            break;
        }
    }
    if (!found)
        return FALSE;
    std::vector<qm::platform::NetworkAdapter> adapters;
    if (!qm::platform::EnumerateNetworkAdapters(adapters))
        return FALSE;
    for (const auto& adapter : adapters) {
        if (serviceName.CompareNoCase(adapter.name.c_str()) != 0)
            continue;
        if (adapter.ipv4.empty())
            return FALSE;
        address = adapter.ipv4.front().address.c_str();
        mask = adapter.ipv4.front().mask.c_str();
        return TRUE;
    }
    return FALSE;
}

BOOL OSPIsAdapterDescription(const char* text)
{
    CString address, mask;
    return OSPGetAdapterIPAddress(text, address, mask);
}

BOOL OSPIsAddressPattern(const char* text)
{
    if (text == nullptr)
        return FALSE;
    return SplitParts(text).size() == 4 && std::string(text).find('?') != std::string::npos ? TRUE : FALSE;
}

BOOL OSPMatchAddressPart(const char* patternPart, const char* addressPart)
{
    if (patternPart == nullptr || patternPart[0] == '\0')
        return TRUE;
    switch (patternPart[0]) {
    case '*':
    case '?':
    case 'X':
    case 'x':
        return TRUE;
    default:
        break;
    }
    if (addressPart == nullptr)
        return FALSE;
    return CString(patternPart).CompareNoCase(addressPart) == 0 ? TRUE : FALSE;
}

BOOL OSPMatchAddressPattern(const char* pattern, const char* address)
{
    if (pattern == nullptr || address == nullptr)
        return FALSE;
    std::vector<std::string> patternParts = SplitParts(pattern);
    std::vector<std::string> addressParts = SplitParts(address);
    if (patternParts.size() != 4 || addressParts.size() != 4)
        return FALSE;
    for (size_t i = 0; i < 4; ++i) {
        if (!OSPMatchAddressPart(patternParts[i].c_str(), addressParts[i].c_str()))
            return FALSE;
    }
    return TRUE;
}

CString OSPMakeAddressPattern(const char* address)
{
    if (address == nullptr)
        return CString();
    std::vector<std::string> parts = SplitParts(address);
    if (parts.size() != 4)
        return CString(address);
    return CString((parts[0] + ".?.?.?").c_str());
}

BOOL OSPGetLocalAddresses(CStringArray& addresses)
{
    char hostName[1024] = {};
    if (gethostname(hostName, sizeof(hostName) - 1) != 0)
        return FALSE;
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* results = nullptr;
    if (getaddrinfo(hostName, "http", &hints, &results) != 0)
        return FALSE;
    for (addrinfo* item = results; item != nullptr; item = item->ai_next) {
        if (item->ai_family != AF_INET)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(item->ai_addr)->sin_addr, text, sizeof(text));
        addresses.Add(text);
    }
    freeaddrinfo(results);
    return TRUE;
}

CString OSPFindLocalAddress(const char* pattern)
{
    CStringArray addresses;
    if (!OSPGetLocalAddresses(addresses))
        return CString();
    for (INT_PTR i = 0; i < addresses.GetSize(); ++i) {
        if (OSPMatchAddressPattern(pattern, addresses[i]))
            return addresses[i];
    }
    return CString();
}

CString OSPResolveAddressSpecification(const char* specification)
{
    CString trimmed(specification != nullptr ? specification : "");
    trimmed.Trim();
    if (OSPIsAdapterDescription(specification)) {
        CString address, mask;
        if (OSPGetAdapterIPAddress(specification, address, mask))
            return address;
        return trimmed;
    }
    if (OSPIsAddressPattern(specification))
        return OSPFindLocalAddress(specification);
    return trimmed;
}

void OSPSetPrimaryNetworkAddress(const char* specification, DWORD port)
{
    OSPAddressSpecification& local = OSPGetLocalAddressSpecification();
    local.address = OSPResolveAddressSpecification(specification);
    OSPSetPortNumber(local, port);
}
