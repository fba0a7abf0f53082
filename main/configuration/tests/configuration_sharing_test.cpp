// Two workstations sharing a Configs folder: the test and a child process.
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "configuration/apply_hooks.h"
#include "configuration/program_configuration.h"
#include "configuration_test_root.h"

namespace {

using qm::test::ConfigurationRoot;
using qm::test::RunCommand;

class HookRecorder {
public:
    HookRecorder()
    {
        CConfigurationApplyHooks& hooks = GetConfigurationApplyHooks();
        hooks.unmountAdditionalDatabases = [this] { steps.push_back("unmount"); };
        hooks.reopenDatabases = [this] { steps.push_back("reopen"); };
        hooks.reloadServerLists = [this](const char*, const char*) { steps.push_back("servers"); };
        hooks.clearStorageServers = [this] { steps.push_back("storage"); };
        hooks.clearWorklistServers = [this] { steps.push_back("worklist"); };
        hooks.setDicomLog = [this](bool open, const char*, const char*) { steps.push_back(open ? "log on" : "log off"); };
    }
    ~HookRecorder() { GetConfigurationApplyHooks() = CConfigurationApplyHooks(); }
    std::vector<std::string> steps;
};

TEST(ConfigurationSharing, AnotherWorkstationsSharedChangeIsSeenAtReload)
{
    ConfigurationRoot root;
    HookRecorder hooks;
    CProgramConfiguration store;
    ASSERT_TRUE(store.Load());
    ASSERT_TRUE(store.Save());
    EXPECT_FALSE(store.ReloadIfChanged());
    EXPECT_TRUE(hooks.steps.empty());

    const auto child = RunCommand({CONFIGURATION_TEST_CHILD, "rewrite-shared", "4242"});
    ASSERT_EQ(child.exitCode, 0) << child.output;
    EXPECT_TRUE(store.ReloadIfChanged());
    EXPECT_EQ(store.m_proxyPort, 4242);
    // Only the shared file changed: the databases stay where they are.
    const std::vector<std::string> expected = {"unmount", "storage", "worklist", "log off"};
    EXPECT_EQ(hooks.steps, expected);
    hooks.steps.clear();
    EXPECT_FALSE(store.ReloadIfChanged());
    EXPECT_TRUE(hooks.steps.empty());
}

TEST(ConfigurationSharing, AMovedDatabaseFolderReopensTheDatabases)
{
    ConfigurationRoot root;
    HookRecorder hooks;
    CProgramConfiguration store;
    ASSERT_TRUE(store.Load());
    const CString before = store.m_imageDatabaseFolder;
    CProgramConfiguration other;
    ASSERT_TRUE(other.Load());
    other.m_imageDatabaseFolder = (root.Root() / "Moved").c_str();
    ASSERT_TRUE(other.WriteComputerConfiguration());
    EXPECT_TRUE(store.ReloadIfChanged());
    EXPECT_STREQ(store.m_imageDatabaseFolder.GetString(), (root.Root() / "Moved").c_str());
    EXPECT_TRUE(std::filesystem::is_directory(root.Root() / "Moved"));
    const std::vector<std::string> expected = {"unmount", "servers", "reopen", "storage", "worklist", "log off"};
    EXPECT_EQ(hooks.steps, expected);
    EXPECT_STRNE(before.GetString(), store.m_imageDatabaseFolder.GetString());
}

TEST(ConfigurationSharing, AChildCannotSaveWhileTheStoreHoldsTheLock)
{
    ConfigurationRoot root;
    ASSERT_TRUE(theConfiguration.Load());
    theConfiguration.m_exportFileNameBase = "parent";
    ASSERT_TRUE(theConfiguration.Save());
    ASSERT_TRUE(theConfiguration.IsComputerFileLocked());
    const std::string before = qm::test::ReadWhole(root.ComputerFile());

    const auto refused = RunCommand({CONFIGURATION_TEST_CHILD, "save-computer"});
    EXPECT_EQ(refused.exitCode, 3) << refused.output;
    EXPECT_EQ(qm::test::ReadWhole(root.ComputerFile()), before);

    // The store still reads its own locked file, and saves again.
    theConfiguration.m_exportFileNameBase = "parent again";
    ASSERT_TRUE(theConfiguration.Save());
    ASSERT_TRUE(theConfiguration.ReloadComputerConfiguration());
    EXPECT_STREQ(theConfiguration.m_exportFileNameBase.GetString(), "parent again");

    theConfiguration.UnlockComputerFile();
    const auto allowed = RunCommand({CONFIGURATION_TEST_CHILD, "save-computer"});
    EXPECT_EQ(allowed.exitCode, 0) << allowed.output;
}

// However a writer dies, the file on disk is the old one or the new one.
TEST(ConfigurationSharing, AWriterKilledMidwayLeavesAReadableFile)
{
    ConfigurationRoot root;
    {
        CProgramConfiguration first;
        ASSERT_TRUE(first.Load());
        ASSERT_TRUE(first.Save());
    }
    for (int round = 0; round < 5; ++round) {
        qm::test::PeerProcess writer({CONFIGURATION_TEST_CHILD, "save-forever"});
        ASSERT_TRUE(writer.Expect("ready").has_value());
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + 37 * round));
        writer.Stop();
        const auto dump = root.Python("dump", "computer", root.ComputerFile(), "{}");
        ASSERT_EQ(dump.exitCode, 0) << dump.output;
    }
}

// Old files carried the computer name as given; the first path query moves
// pc1_ to PC1_, or drops it when PC1_ is already there.
TEST(ConfigurationSharing, AFileUnderTheRawComputerNameMovesToTheConfigurationName)
{
    const bool ci = std::getenv("CI") && std::string(std::getenv("CI")) == "true";
    if (RunCommand({"unshare", "--uts", "hostname", "pc1"}).exitCode != 0) {
        if (ci)
            FAIL() << "unshare --uts is needed to name the computer pc1";
        GTEST_SKIP() << "cannot rename the computer in a namespace here";
    }
    const std::string child = std::string("hostname pc1 && exec ") + CONFIGURATION_TEST_CHILD + " config-path";
    for (bool upperExists : {false, true}) {
        SCOPED_TRACE(upperExists);
        ConfigurationRoot root;
        qm::test::WriteWhole(root.Configs() / "pc1_Configuration.CFG", "old name");
        if (upperExists)
            qm::test::WriteWhole(root.Configs() / "PC1_Configuration.CFG", "current");
        const auto result = RunCommand({"unshare", "--uts", "sh", "-c", child});
        ASSERT_EQ(result.exitCode, 0) << result.output;
        EXPECT_EQ(result.output, (root.Configs() / "PC1_Configuration.CFG").string() + "\n");
        EXPECT_FALSE(std::filesystem::exists(root.Configs() / "pc1_Configuration.CFG"));
        EXPECT_EQ(qm::test::ReadWhole(root.Configs() / "PC1_Configuration.CFG"), upperExists ? "current" : "old name");
    }
}

// Workers copy texts under the reader lock while the main thread reloads.
TEST(ConfigurationSharing, ReadersCopyTextsWhileTheStoreReloads)
{
    ConfigurationRoot root;
    CProgramConfiguration store;
    ASSERT_TRUE(store.Load());
    std::atomic<bool> stop{false};
    std::atomic<int> copies{0};
    std::thread reader([&] {
        while (!stop) {
            const CString folder = store.Read([](const CProgramConfigurationFields& f) { return f.m_fallBinFolder; });
            if (folder.IsEmpty())
                ADD_FAILURE() << "a reader saw an empty text";
            ++copies;
        }
    });
    for (int i = 0; i < 50; ++i) {
        store.ReloadComputerConfiguration();
        store.ReadSharedConfiguration();
    }
    stop = true;
    reader.join();
    EXPECT_GT(copies.load(), 0);
}

}  // namespace
