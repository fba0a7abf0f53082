/*
 * Checks how the current resource module steers OSPFindResource, and how COSPOSVersion splits a
 * kernel release into numbers and text. The resource tests share a fixture that registers two
 * small tables and remembers the handle that was current; scoped COSPResourceHandleSwitch objects
 * then change that program-wide handle and put it back. The version tests need no fixture, since
 * each works on its own record.
 */
#include "utility/module_state.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <cstring>
#include <string>

namespace module_state_test {

using qm::platform::ResourceEntry;
using qm::platform::ResourceTable;
using qm::platform::ResourceTableRegistration;

const unsigned char kPluginBitmap[] = {1, 2, 3};
const unsigned char kPluginOther[] = {9};
// Number 300 exists in both tables with different bytes, so the address found tells which module
// answered. Number 301 exists only here.
const ResourceEntry kPluginEntries[] = {
    {"BITMAP", 300, kPluginBitmap, sizeof(kPluginBitmap)},
    {"BITMAP", 301, kPluginOther, sizeof(kPluginOther)},
};
const ResourceTable kPlugin{"module_state_plugin", kPluginEntries, 2};

const unsigned char kSecondBitmap[] = {7, 7};
const ResourceEntry kSecondEntries[] = {{"BITMAP", 300, kSecondBitmap, sizeof(kSecondBitmap)}};
const ResourceTable kSecond{"module_state_second", kSecondEntries, 1};

// Members are built in this order and destroyed in reverse, after TearDown. The old handle is
// therefore back before either table's registration ends.
class ModuleState : public ::testing::Test {
protected:
    ResourceTableRegistration plugin{&kPlugin};
    ResourceTableRegistration second{&kSecond};
    OSPResourceHandle before = OSPGetResourceHandle();
    void TearDown() override { OSPSetResourceHandle(before); }
};

TEST_F(ModuleState, TheSwitchMakesAModuleCurrentAndRestoresTheOneBefore)
{
    // Registering a table is not enough to have it searched; it must also be current.
    EXPECT_FALSE(OSPFindResource("BITMAP", 300).has_value());
    {
        COSPResourceHandleSwitch outer(&kPlugin);
        EXPECT_EQ(outer.GetPrevious(), before);
        EXPECT_EQ(OSPGetResourceHandle(), &kPlugin);
        auto found = OSPFindResource("BITMAP", 300);
        ASSERT_TRUE(found.has_value());
        // Comparing addresses shows that the result points into the table itself and is not a
        // copy.
        EXPECT_EQ(found->data(), kPluginBitmap);
        {
            COSPResourceHandleSwitch inner(&kSecond);
            EXPECT_EQ(OSPFindResource("BITMAP", 300)->data(), kSecondBitmap);
            // Not in the switched module, and not in the program's own table.
            EXPECT_FALSE(OSPFindResource("BITMAP", 301).has_value());
        }
        // The inner switch restores the module it replaced, not the one current at the start, so
        // switches must end in reverse order.
        EXPECT_EQ(OSPGetResourceHandle(), &kPlugin);
        EXPECT_EQ(OSPFindResource("BITMAP", 301)->size(), 1u);
    }
    EXPECT_EQ(OSPGetResourceHandle(), before);
    EXPECT_FALSE(OSPFindResource("BITMAP", 300).has_value());
}

TEST_F(ModuleState, ANullModuleFindsNothingOfItsOwn)
{
    COSPResourceHandleSwitch none(nullptr);
    EXPECT_EQ(OSPGetResourceHandle(), nullptr);
    EXPECT_FALSE(OSPFindResource("BITMAP", 300).has_value());
    // A null type finds nothing and is not an error.
    EXPECT_FALSE(OSPFindResource(nullptr, 300).has_value());
}

TEST(OSVersion, RecordHasItsBasicSizeAndTheKernelRelease)
{
    COSPOSVersion version;
    // Five four-byte numbers and a 128-byte text: 20 + 128 = 148.
    EXPECT_EQ(version.dwOSVersionInfoSize, 148u);
    EXPECT_EQ(version.dwPlatformId, OSP_VER_PLATFORM_WIN32_NT);
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    const std::string release = names.release;
    // The constructor fills the record from the running kernel, so the expected value comes from
    // uname: "6.1.0" gives "6".
    EXPECT_EQ(std::to_string(version.dwMajorVersion), release.substr(0, release.find('.')));
}

TEST(OSVersion, ReleaseTextsSplitIntoNumbersAndTheRest)
{
    struct Case {
        const char* release;
        const char* version;
        uint32_t major, minor, build;
        const char* rest;
    };
    // Up to three numbers are read, and missing ones are 0. The one separator after the third is
    // dropped, and the rest is joined to the version by a space: "6.1.0-18-amd64" leaves
    // "18-amd64". An empty or null version adds no space, and a release without a leading number
    // is kept whole as text.
    const Case cases[] = {
        {"6.1.0-18-amd64", "#1 SMP", 6, 1, 0, "18-amd64 #1 SMP"},
        {"5.15.133.1-microsoft-standard-WSL2", "", 5, 15, 133, "1-microsoft-standard-WSL2"},
        {"6.8", nullptr, 6, 8, 0, ""},
        {"", "", 0, 0, 0, ""},
        {"abc", "x", 0, 0, 0, "abc x"},
    };
    for (const Case& c : cases) {
        COSPOSVersion version;
        // Overwrites what the constructor stored, so the expected zeros also show that no old
        // number remains.
        version.FillFrom(c.release, c.version);
        EXPECT_EQ(version.dwMajorVersion, c.major) << c.release;
        EXPECT_EQ(version.dwMinorVersion, c.minor) << c.release;
        EXPECT_EQ(version.dwBuildNumber, c.build) << c.release;
        EXPECT_STREQ(version.szCSDVersion, c.rest) << c.release;
    }
}

TEST(OSVersion, ALongVersionTextIsCutAtACharacterBoundary)
{
    // 126 bytes and a two-byte character: the character would straddle the
    // 127-byte limit, so it is left out whole.
    const std::string version = std::string(126, 'v') + "\xC3\xA9";
    COSPOSVersion record;
    record.FillFrom("6.1.0", version.c_str());
    EXPECT_EQ(std::string(record.szCSDVersion), std::string(126, 'v'));
    // One "v" fewer makes 125 + 2 = 127 bytes, which just fits, so the last character stays.
    record.FillFrom("6.1.0", version.substr(1).c_str());
    EXPECT_EQ(std::string(record.szCSDVersion), version.substr(1));
}

}  // namespace module_state_test
