#include "utility/environment.h"

#include <gtest/gtest.h>

#include "platform/process.h"

namespace environment_test {

class EnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetEnvironmentVariable("QM_ENV_VALUE", "one=two");
        SetEnvironmentVariable("QM_ENV_EMPTY", "");
    }
    void TearDown() override
    {
        SetEnvironmentVariable("QM_ENV_VALUE", nullptr);
        SetEnvironmentVariable("QM_ENV_EMPTY", nullptr);
        SetEnvironmentVariable("QM_ENV_LATER", nullptr);
    }
};

TEST_F(EnvironmentTest, SnapshotSplitsAtTheFirstEquals)
{
    const COSPEnvironment environment;
    ASSERT_NE(environment.GetValue("QM_ENV_VALUE"), nullptr);
    EXPECT_STREQ(environment.GetValue("QM_ENV_VALUE"), "one=two");
    ASSERT_NE(environment.GetValue("QM_ENV_EMPTY"), nullptr);
    EXPECT_STREQ(environment.GetValue("QM_ENV_EMPTY"), "");
    EXPECT_EQ(environment.GetValue("qm_env_value"), nullptr);
    EXPECT_EQ(environment.GetValue("QM_ENV_MISSING"), nullptr);
    EXPECT_EQ(environment.GetValue(nullptr), nullptr);
}

TEST_F(EnvironmentTest, KeepsTheBlockOrder)
{
    const COSPEnvironment environment;
    const auto block = qm::platform::GetEnvironmentStrings();
    ASSERT_EQ(environment.GetCount(), static_cast<int>(block.size()));
    for (int i = 0; i < environment.GetCount(); ++i) {
        const tagOSPEnvVar* variable = environment.GetAt(i);
        EXPECT_EQ(block[static_cast<size_t>(i)], variable->m_name.str() + "=" + variable->m_value.str());
    }
    EXPECT_EQ(environment.GetAt(environment.GetCount()), nullptr);
}

TEST_F(EnvironmentTest, SnapshotDoesNotFollowChangesUntilLoaded)
{
    COSPEnvironment environment;
    SetEnvironmentVariable("QM_ENV_LATER", "late");
    EXPECT_EQ(environment.GetValue("QM_ENV_LATER"), nullptr);
    environment.Load();
    EXPECT_STREQ(environment.GetValue("QM_ENV_LATER"), "late");
    environment.RemoveAll();
    EXPECT_EQ(environment.GetCount(), 0);
}

TEST_F(EnvironmentTest, SingleLookupTakesAFreshSnapshot)
{
    EXPECT_EQ(OSPGetEnvironmentVariable("QM_ENV_VALUE"), "one=two");
    EXPECT_EQ(OSPGetEnvironmentVariable("Qm_Env_Value"), "");
    EXPECT_EQ(OSPGetEnvironmentVariable("QM_ENV_LATER"), "");
    SetEnvironmentVariable("QM_ENV_LATER", "now");
    EXPECT_EQ(OSPGetEnvironmentVariable("QM_ENV_LATER"), "now");
}

}  // namespace environment_test
