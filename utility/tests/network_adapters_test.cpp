#include "utility/network_adapters.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/network_adapters.h"

namespace network_adapters_test {

using qm::platform::NetworkAdapter;

NetworkAdapter MakeAdapter(const char* name, const char* description, std::vector<uint8_t> mac,
                           std::vector<qm::platform::AdapterIPv4Address> ipv4)
{
    NetworkAdapter adapter;
    adapter.name = name;
    adapter.description = description;
    adapter.hardwareAddress = std::move(mac);
    adapter.type = 1;
    adapter.physical = true;
    adapter.ipv4 = std::move(ipv4);
    return adapter;
}

// A fixed set of adapters in place of the machine's.
class FixedAdapters : public ::testing::Test {
protected:
    void Install(std::vector<NetworkAdapter> adapters, bool readable = true)
    {
        fixed.adapters = std::move(adapters);
        fixed.readable = readable;
        qm::platform::SetNetworkAdapterOverride(&fixed);
    }
    void TearDown() override { qm::platform::SetNetworkAdapterOverride(nullptr); }
    qm::platform::NetworkAdapterOverride fixed;
};

TEST_F(FixedAdapters, HardwareAddressOfTheFirstNonZeroAdapter)
{
    Install({MakeAdapter("eth0", "eth0", {0, 0, 0, 0, 0, 0}, {}),
             MakeAdapter("eth1", "eth1", {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, {}),
             MakeAdapter("eth2", "eth2", {0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB}, {})});
    EXPECT_EQ(OSPGetAdapterHardwareAddress(), uint64_t{0x0011223344550000});
}

TEST_F(FixedAdapters, HardwareAddressZeroWhenAllZeroOrUnreadable)
{
    Install({MakeAdapter("eth0", "eth0", {0, 0, 0, 0, 0, 0}, {}), MakeAdapter("ppp0", "ppp0", {}, {})});
    EXPECT_EQ(OSPGetAdapterHardwareAddress(), 0u);
    Install({MakeAdapter("eth1", "eth1", {1, 2, 3, 4, 5, 6}, {})}, false);
    EXPECT_EQ(OSPGetAdapterHardwareAddress(), 0u);
}

TEST_F(FixedAdapters, CardsAndDescriptions)
{
    Install({MakeAdapter("enp3s0", "Surgery LAN", {1, 2, 3, 4, 5, 6}, {{"192.168.7.20", "255.255.255.0"}}),
             MakeAdapter("wlan0", "wlan0", {1, 2, 3, 4, 5, 7}, {})});
    CStringArray cards;
    cards.Add("stale");
    ASSERT_TRUE(OSPGetNetworkCards(cards));
    ASSERT_EQ(cards.GetSize(), 4);
    EXPECT_STREQ(cards[0], "enp3s0");
    EXPECT_STREQ(cards[1], "Surgery LAN");
    EXPECT_STREQ(cards[3], "wlan0");

    CStringArray descriptions;
    EXPECT_EQ(OSPGetAdapterDescriptions(descriptions), 2);
    EXPECT_STREQ(descriptions[0], "Surgery LAN");

    CString address = "x", mask = "y";
    ASSERT_TRUE(OSPGetAdapterIPAddress("surgery lan", address, mask));
    EXPECT_STREQ(address, "192.168.7.20");
    EXPECT_STREQ(mask, "255.255.255.0");
    EXPECT_FALSE(OSPGetAdapterIPAddress("wlan0", address, mask));
    EXPECT_TRUE(address.IsEmpty());
    EXPECT_TRUE(mask.IsEmpty());
    EXPECT_FALSE(OSPIsAdapterDescription("Kitchen"));
    EXPECT_TRUE(OSPIsAdapterDescription("Surgery LAN"));

    Install({}, false);
    EXPECT_EQ(OSPGetAdapterDescriptions(descriptions), 0);
    EXPECT_FALSE(OSPGetNetworkCards(cards));
}

TEST_F(FixedAdapters, ResolvesDescriptionsPatternsAndPlainAddresses)
{
    Install({MakeAdapter("enp3s0", "Surgery LAN", {1, 2, 3, 4, 5, 6}, {{"192.168.7.20", "255.255.255.0"}}),
             MakeAdapter("wlan0", "Spare card", {1, 2, 3, 4, 5, 7}, {})});
    EXPECT_STREQ(OSPResolveAddressSpecification("Surgery LAN"), "192.168.7.20");
    // A card whose adapter has no address stays the (trimmed) text.
    EXPECT_STREQ(OSPResolveAddressSpecification("Spare card"), "Spare card");
    EXPECT_STREQ(OSPResolveAddressSpecification("  pacs.example.org \t"), "pacs.example.org");
    EXPECT_STREQ(OSPResolveAddressSpecification("10.1.2.3"), "10.1.2.3");
    // No local address lies in the documentation-only net 203.0.113.0/24.
    EXPECT_STREQ(OSPResolveAddressSpecification("203.0.113.?"), "");
}

TEST(AddressPatterns, PartsAndPatterns)
{
    EXPECT_TRUE(OSPMatchAddressPattern("10.1.?.x", "10.1.200.7"));
    EXPECT_FALSE(OSPMatchAddressPattern("10.1.?.x", "10.2.200.7"));
    EXPECT_TRUE(OSPMatchAddressPattern("*.X.?.5", "172.16.4.5"));
    EXPECT_TRUE(OSPMatchAddressPattern("10..?.7", "10.9.9.7"));
    EXPECT_FALSE(OSPMatchAddressPattern("10.1.?", "10.1.2"));
    EXPECT_FALSE(OSPMatchAddressPattern("10.1.?.?", "10.1.2.3.4"));
    EXPECT_TRUE(OSPMatchAddressPattern("AB.1.?.?", "ab.1.2.3"));

    EXPECT_TRUE(OSPMatchAddressPart(nullptr, "7"));
    EXPECT_TRUE(OSPMatchAddressPart("", "7"));
    EXPECT_TRUE(OSPMatchAddressPart("x9", "7"));
    EXPECT_FALSE(OSPMatchAddressPart("8", "7"));

    EXPECT_TRUE(OSPIsAddressPattern("192.168.?.?"));
    EXPECT_FALSE(OSPIsAddressPattern("192.168.1.1"));
    EXPECT_FALSE(OSPIsAddressPattern("192.168.?"));
    EXPECT_FALSE(OSPIsAddressPattern("?.?.?.?.?"));
    EXPECT_FALSE(OSPIsAddressPattern(nullptr));

    EXPECT_STREQ(OSPMakeAddressPattern("172.16.4.20"), "172.?.?.?");
    EXPECT_STREQ(OSPMakeAddressPattern("pacs"), "pacs");
    EXPECT_STREQ(OSPMakeAddressPattern("a.b.c"), "a.b.c");
}

TEST(AddressPatterns, PortNumber)
{
    OSPAddressSpecification& record = OSPGetLocalAddressSpecification();
    OSPSetPortNumber(record, 104);
    EXPECT_EQ(record.port, 104);
    OSPSetPortNumber(record, 65535);
    EXPECT_EQ(record.port, 65535);
    OSPSetPortNumber(record, 65536);
    EXPECT_EQ(record.port, 0);
}

// The local addresses are those python's resolver gives for the host name.
TEST(LocalAddresses, AgreeWithPythonsResolver)
{
    CStringArray ours;
    ours.Add("first");
    ASSERT_TRUE(OSPGetLocalAddresses(ours));
    ASSERT_GE(ours.GetSize(), 1);
    EXPECT_STREQ(ours[0], "first");

    std::string theirs;
    {
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(
            popen("python3 -c \"import socket\n"
                  "for r in socket.getaddrinfo(socket.gethostname(), 'http', 0, socket.SOCK_STREAM, "
                  "socket.IPPROTO_TCP):\n"
                  "    print(r[4][0]) if r[0] == socket.AF_INET else None\"",
                  "r"),
            pclose);
        ASSERT_TRUE(pipe);
        char buffer[256];
        while (fgets(buffer, sizeof(buffer), pipe.get()) != nullptr)
            theirs += buffer;
    }
    std::string joined;
    for (INT_PTR i = 1; i < ours.GetSize(); ++i) {
        joined += ours[i].GetString();
        joined += "\n";
    }
    EXPECT_EQ(joined, theirs);

    if (ours.GetSize() > 1) {
        CString pattern = OSPMakeAddressPattern(ours[1]);
        EXPECT_STREQ(OSPFindLocalAddress(pattern), ours[1]);
        EXPECT_STREQ(OSPResolveAddressSpecification(pattern), ours[1]);
    }
}

}  // namespace network_adapters_test
