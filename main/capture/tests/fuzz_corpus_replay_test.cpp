// Every seed of the capture fuzz targets runs through the target's input
// handling under the ordinary compiler without a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/peer_process.h"

TEST(CaptureFuzzCorpus, EverySeedRunsCleanly)
{
    for (const char* target : {"fuzz_capture_files", "fuzz_capture_display_images", "fuzz_capture_acquired_images",
                               "fuzz_capture_scripts", "fuzz_capture_plugin_records"}) {
        SCOPED_TRACE(target);
        std::vector<std::string> argv{std::string(CAPTURE_FUZZ_REPLAY_DIR) + "/" + target + "_replay"};
        for (const auto& seed : std::filesystem::directory_iterator(std::string(CAPTURE_FUZZ_CORPUS) + "/" + target))
            argv.push_back(seed.path().string());
        ASSERT_GT(argv.size(), 1u);
        const auto result = qm::test::RunCommand(argv);
        EXPECT_EQ(result.exitCode, 0) << result.output;
    }
}
