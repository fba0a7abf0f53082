/*
 * Checks the sources of identity: random names, GUIDs, the number made from a network adapter's
 * address, the list of adapters kept for the process, and the lookup of an IPv4 address.
 * Conversions are compared with exact values, while random results are checked for form and
 * variety. The adapter list and the resolver run against the real system, so those tests use
 * loopback data and facts that hold on any host.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <set>
#include <string>
#include <system_error>

#include "Ko/Identifiers.h"
#include "identifiers.h"
#include "kocore/strings.h"

namespace identifiers_test {

// std::to_chars writes the most significant digit first, so the text is reversed: 36 gives "10"
// and then "01". Sixteen characters are ample, as a 32-bit number needs at most seven digits in
// base 36.
std::string ReversedBase36(uint32_t number)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, number, 36).ptr;
    std::string text(digits, end);
    std::reverse(text.begin(), text.end());
    return text;
}

TEST(RandomNames, Base36LeastSignificantDigitFirst)
{
    // The numbers lie on both sides of a change in length: 35 is "z" and 36 is "01", 1295 is "zz"
    // and 1296 is "001".
    for (uint32_t number : {0u, 1u, 35u, 36u, 37u, 1295u, 1296u, 123456789u, 0xFFFFFFFFu})
        EXPECT_EQ(Vu::RandomNameOf(number), ReversedBase36(number)) << number;
    EXPECT_EQ(Vu::RandomNameOf(0), "0");
    EXPECT_EQ(Vu::RandomNameOf(36), "01");
    EXPECT_EQ(Vu::RandomNameOf(0xFFFFFFFFu).size(), 7u);
}

TEST(RandomNames, FreshNamesAreShortAndVaried)
{
    std::set<std::string> names;
    for (int i = 0; i < 200; ++i) {
        const std::string name = Vu::MakeRandomName();
        ASSERT_GE(name.size(), 1u);
        ASSERT_LE(name.size(), 7u);
        ASSERT_EQ(name.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz"), std::string::npos) << name;
        names.insert(name);
    }
    // Names are random and may repeat, so up to nine repeats in 200 are accepted.
    EXPECT_GT(names.size(), 190u);

    Vu::StringHolder id;
    ASSERT_EQ(Ko_MakeUniqueId(id.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_FALSE(id.View().empty());
    EXPECT_EQ(Ko_MakeUniqueId(nullptr), E_INVALIDARG);
}

TEST(Guids, RandomVersionFour)
{
    const GUID a = Vu::NewGuid();
    const GUID b = Vu::NewGuid();
    EXPECT_NE(std::memcmp(&a, &b, sizeof a), 0);
    // The top four bits of Data3 hold the version, and the top two bits of Data4[0] must be binary
    // 10, the variant of standard GUIDs. A first byte of 0xA7, for instance, masks to 0x80.
    EXPECT_EQ(a.Data3 >> 12, 4);
    EXPECT_EQ(a.Data4[0] & 0xC0, 0x80);
}

// Builds an adapter from a type and address bytes. The list must fit into physicalAddress; an
// empty list gives length 0.
Vu::NetworkAdapter Adapter(uint32_t type, std::initializer_list<uint8_t> address)
{
    Vu::NetworkAdapter a;
    a.interfaceType = type;
    std::copy(address.begin(), address.end(), a.physicalAddress);
    a.physicalAddressLength = static_cast<uint32_t>(address.size());
    return a;
}

TEST(NetworkAdapters, AddressNumberOfTheFirstRealAdapter)
{
    using Vu::kAdapterTypeEthernet;
    using Vu::kAdapterTypeSoftwareLoopback;
    EXPECT_EQ(Vu::AdapterAddressNumber({}), 0u);
    EXPECT_EQ(Vu::AdapterAddressNumber({Adapter(kAdapterTypeSoftwareLoopback, {})}), 0u);
    // The first address byte is the lowest byte of the number.
    EXPECT_EQ(Vu::AdapterAddressNumber({Adapter(kAdapterTypeEthernet, {1, 0, 0, 0, 0, 0})}), 1u);
    // The loopback adapter is passed over although it comes first and has an address. The six
    // bytes 00 1A 2B 3C 4D 5E then read backwards as 0x5E4D3C2B1A00.
    EXPECT_EQ(Vu::AdapterAddressNumber({Adapter(kAdapterTypeSoftwareLoopback, {9}),
                                        Adapter(kAdapterTypeEthernet, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E})}),
              0x5E4D3C2B1A00u);
    // Every adapter a loopback one: the first is taken.
    EXPECT_EQ(Vu::AdapterAddressNumber({Adapter(kAdapterTypeSoftwareLoopback, {7}),
                                        Adapter(kAdapterTypeSoftwareLoopback, {8})}),
              7u);
    // Eight bytes fill the 64-bit number completely.
    EXPECT_EQ(Vu::AdapterAddressNumber({Adapter(kAdapterTypeEthernet, {1, 2, 3, 4, 5, 6, 7, 8})}),
              0x0807060504030201u);
}

TEST(NetworkAdapters, ProcessStateIsBuiltOnceFromIPv4Adapters)
{
    const Vu::NetworkState& state = Vu::NetworkState::Get();
    EXPECT_EQ(&state, &Vu::NetworkState::Get());
    EXPECT_TRUE(state.Started());
    std::set<std::string> names;
    for (const auto& a : state.Adapters()) {
        // The insertion fails for a name already seen, so an adapter listed twice would be caught.
        EXPECT_TRUE(names.insert(a.name).second) << a.name;
        EXPECT_LE(a.physicalAddressLength, 8u);
        if (a.name == "lo") {
            EXPECT_EQ(a.interfaceType, Vu::kAdapterTypeSoftwareLoopback);
        }
    }
}

TEST(Resolver, FirstIPv4AddressOrTheSystemError)
{
    // A numeric host and port need no name server, so the test does not depend on the network.
    const Vu::SocketAddress address = Vu::ResolveIPv4("127.0.0.1", "104");
    ASSERT_EQ(address.base.sa_family, AF_INET);
    // Port and address are stored in network byte order and are converted before comparison.
    EXPECT_EQ(ntohs(address.v4.sin_port), 104);
    EXPECT_EQ(ntohl(address.v4.sin_addr.s_addr), 0x7F000001u);
    try {
        // The host is valid, so the failure must come from the service name.
        Vu::ResolveIPv4("127.0.0.1", "no-such-service-name");
        FAIL() << "an unknown service resolved";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code().value(), HRESULT_FROM_WIN32(10109));  // WSATYPE_NOT_FOUND
    }
}

}  // namespace identifiers_test
