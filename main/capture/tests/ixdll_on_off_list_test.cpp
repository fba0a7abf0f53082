// The on/off file as another program writes and reads it (Python struct),
// synchronising with the installed plug-ins, and a save that fails.
#include <gtest/gtest.h>

#include <filesystem>

#include "capture/ixdll_manager.h"
#include "capture_test_support.h"
#include "testsupport/peer_process.h"

namespace ixdll_on_off_list_test {
namespace {

using qm::capture::CIXDLLManager;

qm::test::CommandResult OnOffFile(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv{"python3", std::string(QM_TEST_DATA_DIR) + "/on_off_file.py"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return qm::test::RunCommand(argv);
}

TEST(IXDLLOnOffList, ReadsCompleteRecordsDropsRemovedPlugInsAndAddsNewOnes)
{
    qm::test::CaptureRoot root;
    root.Install("SensorA");
    root.Install("Camera");
    const std::string path = theConfiguration.GetCaptureSwitchFilePath().GetString();
    // Claims five records, holds two: one for a removed plug-in.
    ASSERT_EQ(OnOffFile({"write", path, "5", "0:sensora.ixdll", "0:Removed.IXDLL"}).exitCode, 0);
    CIXDLLManager manager;
    manager.LoadExtensions();
    auto& list = manager.GetOnOffList();
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_TRUE(list.IsDisabled("SensorA.IXDLL"));
    EXPECT_TRUE(list.IsEnabled("Camera.IXDLL"));
    EXPECT_FALSE(list.IsDisabled("Removed.IXDLL"));
    // A switched-off plug-in is named by its file, as the list holds it, and not loaded for that.
    EXPECT_EQ(list.GetDisabledSummary(), "sensora");
    EXPECT_FALSE(manager.FindByFileName("SensorA.IXDLL")->IsLoaded());
    EXPECT_EQ(list.GetEnabledSummary(), "Camera");

    ASSERT_TRUE(list.Save());
    const auto read = OnOffFile({"read", path});
    EXPECT_EQ(read.output, "0 sensora.ixdll\n1 Camera.IXDLL\n");
    list.DisableAll();
    EXPECT_EQ(list.GetDisabledSummary(), "<All>");
    EXPECT_EQ(list.GetEnabledSummary(), "<None>");
}

TEST(IXDLLOnOffList, FailedSaveAnswersFalseAndKeepsTheOldFile)
{
    qm::test::CaptureRoot root;
    root.Install("SensorA");
    CIXDLLManager manager;
    manager.LoadExtensions();
    auto& list = manager.GetOnOffList();
    const std::string path = theConfiguration.GetCaptureSwitchFilePath().GetString();
    ASSERT_TRUE(list.Save());
    list.SetState("SensorA.IXDLL", 0);
    // A folder where the file should be: nothing can replace it.
    const auto blocked = root.Root() / "blocked";
    std::filesystem::create_directories(blocked / "x");
    EXPECT_FALSE(list.Write(blocked.string().c_str()));
    EXPECT_FALSE(list.Write((root.Root() / "no-such-folder" / "f.CFG").string().c_str()));
    EXPECT_EQ(OnOffFile({"read", path}).output, "1 SensorA.IXDLL\n");
    EXPECT_TRUE(std::filesystem::is_directory(blocked / "x"));
}

TEST(IXDLLOnOffList, LongNamesAreCutAndEnded)
{
    qm::test::CaptureRoot root;
    {
        // A record whose name fills its field without an end.
        const std::string path = (root.Root() / "unended.CFG").string();
        ASSERT_EQ(OnOffFile({"write", path, "1", "1:" + std::string(1020, 'u')}).exitCode, 0);
        CIXDLLManager manager;
        manager.GetOnOffList().Read(path.c_str());
        EXPECT_EQ(manager.GetOnOffList().GetCount(), 0);  // not installed: dropped, and nothing read past it
    }
    CIXDLLManager manager;
    auto& list = manager.GetOnOffList();
    const std::string longName(1500, 'n');
    list.SetState(longName.c_str(), 0);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(std::string(list.GetEntry(0).fileName).size(), 1019u);
    EXPECT_TRUE(list.IsDisabled(longName.substr(0, 1019).c_str()));
}

}  // namespace
}  // namespace ixdll_on_off_list_test
