// The configuration readers' fuzz seeds, replayed: none may crash, and a
// list whose count promises 2^31 entries ends at the end of its file.
#include <gtest/gtest.h>

#include <filesystem>

#include "testsupport/peer_process.h"

TEST(ConfigurationFuzzCorpus, EverySeedReadsAndWritesBack)
{
    std::vector<std::string> argv = {CONFIGURATION_FUZZ_REPLAY};
    for (const auto& entry : std::filesystem::directory_iterator(CONFIGURATION_FUZZ_CORPUS))
        argv.push_back(entry.path().string());
    ASSERT_GE(argv.size(), 9u);
    const auto result = qm::test::RunCommand(argv, {}, std::chrono::seconds(60));
    EXPECT_EQ(result.exitCode, 0) << result.output;
}
