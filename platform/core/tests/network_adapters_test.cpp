/*
 * Checks how network adapters are gathered, first from a made-up sysfs tree and then from the live
 * system. The fixture builds one folder per interface under a temporary root, and
 * CollectNetworkAdapters gets that root with a hand-written address list, so order, merging and
 * filtering can be checked against fixed values. A table drives the hardware address parser on its
 * own. The last tests call EnumerateNetworkAdapters, once compared with the output of the ip tool
 * and once with an override in place, which has to be taken out again before the test ends.
 */
#include "platform/network_adapters.h"

#include <gtest/gtest.h>
#include "testsupport/peer.h"
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace network_adapters_test {

using qm::platform::AdapterIPv4Address;
using qm::platform::InterfaceAddressEntry;
using qm::platform::NetworkAdapter;

class FakeSysfs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so the pattern must be a writable array and
        // not a string literal.
        char pattern[] = "/tmp/qm-netXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }

    // Writes the attributes as sysfs shows them, one value and a newline per file. Without an
    // alias the ifalias file exists but is empty. A "device" entry is what sets a physical
    // interface apart; in sysfs it is a link, here a plain folder.
    void AddInterface(const std::string& name, int type, const std::string& address, bool physical,
                      const std::string& alias = std::string())
    {
        fs::path folder = root / name;
        fs::create_directories(folder);
        std::ofstream(folder / "type") << type << "\n";
        std::ofstream(folder / "address") << address << "\n";
        std::ofstream(folder / "operstate") << "up\n";
        std::ofstream(folder / "ifalias") << alias << (alias.empty() ? "" : "\n");
        if (physical)
            fs::create_directories(folder / "device");
    }

    fs::path root;
};

TEST_F(FakeSysfs, PhysicalFirstThenByNameWithoutLoopback)
{
    AddInterface("wlan0", 1, "aa:bb:cc:dd:ee:01", true, "Office Wi-Fi");
    AddInterface("docker0", 1, "02:42:00:00:00:02", false);
    AddInterface("lo", 772, "00:00:00:00:00:00", false);
    AddInterface("enp3s0", 1, "00:11:22:33:44:55", true);
    AddInterface("br-a", 1, "02:00:00:00:00:03", false);
    // "enp3s0:1" is an alias label, so its address belongs to enp3s0 and makes no adapter of its
    // own. tun0 has no folder in the tree and is known from this list alone.
    const std::vector<InterfaceAddressEntry> entries = {
        {"lo", AF_INET, "127.0.0.1", "255.0.0.0", true},
        {"enp3s0", AF_INET, "192.168.1.20", "255.255.255.0", false},
        {"enp3s0", AF_INET6, "fe80::211:22ff:fe33:4455", "ffff:ffff:ffff:ffff::", false},
        {"enp3s0:1", AF_INET, "10.0.0.5", "255.0.0.0", false},
        {"tun0", AF_INET, "10.8.0.2", "255.255.255.0", false},
    };
    std::vector<NetworkAdapter> adapters = qm::platform::CollectNetworkAdapters(root.string(), entries);

    std::vector<std::string> names;
    for (const auto& adapter : adapters)
        names.push_back(adapter.name);
    // The two adapters with a device folder lead, then the rest, each group by name. Five folders
    // less lo, plus tun0, make five. The folders were added in another order, so creation order
    // cannot pass for sorting.
    EXPECT_EQ(names, (std::vector<std::string>{"enp3s0", "wlan0", "br-a", "docker0", "tun0"}));

    const NetworkAdapter& first = adapters[0];
    EXPECT_EQ(first.hardwareAddress, (std::vector<uint8_t>{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}));
    // enp3s0 was given no alias, so its name serves as the description; wlan0 below shows its
    // alias.
    EXPECT_EQ(first.description, "enp3s0");
    EXPECT_EQ(first.type, 1u);
    EXPECT_EQ(first.operState, "up");
    ASSERT_EQ(first.ipv4.size(), 2u);
    EXPECT_EQ(first.ipv4[0].address, "192.168.1.20");
    EXPECT_EQ(first.ipv4[0].mask, "255.255.255.0");
    EXPECT_EQ(first.ipv4[1].address, "10.0.0.5");
    EXPECT_EQ(first.ipv6, (std::vector<std::string>{"fe80::211:22ff:fe33:4455"}));
    EXPECT_EQ(adapters[1].description, "Office Wi-Fi");
    // Known only from the address list: no hardware address.
    EXPECT_TRUE(adapters[4].hardwareAddress.empty());
    EXPECT_FALSE(adapters[4].physical);
}

TEST(HardwareAddressText, ParsesColonSeparatedBytes)
{
    struct Case {
        const char* text;
        std::vector<uint8_t> bytes;
    };
    // Hex digits of either case are accepted. A malformed text gives no bytes at all, not those
    // read so far: "00:11:2" yields an empty vector, not 00 11.
    const Case cases[] = {
        {"00:11:22:33:44:55", {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}},
        {"AA:bb:0C:dd:ee:FF", {0xAA, 0xBB, 0x0C, 0xDD, 0xEE, 0xFF}},
        {"", {}},
        {"00:11:2", {}},
        {"00-11-22", {}},
        {"00:11:", {}},
        {"zz:11", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qm::platform::ParseHardwareAddress(c.text), c.bytes) << c.text;
}

std::string RunCommand(const std::string& command)
{
    std::string output;
    // The deleter closes the pipe and waits for the command on every way out. Its exit status is
    // dropped, so a failed command and a silent one both look like empty output.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return output;
    char buffer[512];
    while (fgets(buffer, sizeof(buffer), pipe.get()) != nullptr)
        output += buffer;
    return output;
}

// The system's adapters agree with what iproute2 reports of them.
TEST(SystemAdapters, AgreeWithIproute2)
{
    // The shell prints where ip is found and nothing when it is missing, so empty output means
    // there is no tool to compare with.
    QM_REQUIRE_PEER(!RunCommand("command -v ip").empty(), "iproute2");
    std::vector<NetworkAdapter> adapters;
    ASSERT_TRUE(qm::platform::EnumerateNetworkAdapters(adapters));

    // Sets of "name address" pairs make the comparison independent of the order in which each side
    // lists them.
    std::set<std::string> ours;
    for (const auto& adapter : adapters) {
        EXPECT_NE(adapter.name, "lo");
        for (const AdapterIPv4Address& entry : adapter.ipv4)
            ours.insert(adapter.name + " " + entry.address);
    }
    // "2: eth0    inet 10.0.2.15/24 brd ..."
    std::set<std::string> theirs;
    std::istringstream lines(RunCommand("ip -o -4 addr show"));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string index, name, family, address;
        words >> index >> name >> family >> address;
        if (name == "lo")
            continue;
        name = name.substr(0, name.find('@'));
        theirs.insert(name + " " + address.substr(0, address.find('/')));
    }
    EXPECT_EQ(ours, theirs);

    // A second reading gives the same order.
    std::vector<NetworkAdapter> again;
    ASSERT_TRUE(qm::platform::EnumerateNetworkAdapters(again));
    ASSERT_EQ(again.size(), adapters.size());
    for (size_t i = 0; i < again.size(); ++i)
        EXPECT_EQ(again[i].name, adapters[i].name);
}

TEST(SystemAdapters, OverrideReplacesTheList)
{
    qm::platform::NetworkAdapterOverride fixed;
    fixed.adapters.push_back(NetworkAdapter{"x0", "X", {1, 2, 3, 4, 5, 6}, 1, "up", true, {}, {}});
    qm::platform::SetNetworkAdapterOverride(&fixed);
    std::vector<NetworkAdapter> adapters;
    EXPECT_TRUE(qm::platform::EnumerateNetworkAdapters(adapters));
    ASSERT_EQ(adapters.size(), 1u);
    EXPECT_EQ(adapters[0].name, "x0");
    // With readable off the call has to report failure. Setting the override again makes the
    // change count whether the setter keeps the pointer or a copy.
    fixed.readable = false;
    qm::platform::SetNetworkAdapterOverride(&fixed);
    EXPECT_FALSE(qm::platform::EnumerateNetworkAdapters(adapters));
    // The override is a local object, so it must be withdrawn before it goes out of scope.
    qm::platform::SetNetworkAdapterOverride(nullptr);
}

}  // namespace network_adapters_test
