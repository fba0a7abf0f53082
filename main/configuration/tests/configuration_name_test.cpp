#include <gtest/gtest.h>

#include <cstring>

#include "configuration/configuration_name.h"

namespace {

struct NameCase {
    const char* base;
    const char* expected;
};

// Accented names keep their base letters only when dropping them would leave
// too little; names with nothing usable fall back to their bytes in hex.
TEST(ConfigurationName, FromBaseNames)
{
    const NameCase cases[] = {
        {"ws-imaging 01", "WSIMAGING_01"},
        {"ab-c", "ABC"},
        {"pc1", "PC1"},
        {"Zo\xC3\xAB", "ZOE"},                 // two kept: the fold gives three
        {"\xC3\xA9l\xC3\xA8ve", "LVE"},        // three kept already, no fold
        {"\xC3\x89" "a", "C38961"},            // folded still two: the bytes in hex
        {"\xC3\xA9\xC3\xA9\xC3\xA9", "EEE"},   // nothing kept, folded enough
        {"--", "2D2D"},                        // nothing foldable: hex of the bytes
        {"#$%&'()*+,-./", "232425262728292A2B2C"},  // only the first ten bytes
    };
    for (const NameCase& c : cases)
        EXPECT_STREQ(MakeConfigurationName(c.base).GetString(), c.expected) << c.base;
}

TEST(ConfigurationName, EmptyBecomesTimeInHex)
{
    const CString name = MakeConfigurationName("");
    ASSERT_FALSE(name.IsEmpty());
    EXPECT_EQ(std::strspn(name.GetString(), "0123456789ABCDEF"), static_cast<size_t>(name.GetLength()));
}

}  // namespace
