// Server name list files written by an independent struct writer
// (tests/data/server_name_lists.py) read back as lists, and the storage
// list's file named by the global switch and the configuration name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "configuration/program_configuration.h"
#include "dicom_client/server_name_list.h"
#include "dicom_client/storage_server_list.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer_process.h"
#include "utility/buffered_file.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own data root and a folder of freshly written fixtures. The configuration
// object outlives the single test, so the switch that the tests change is set back afterwards.
class ServerNameListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This must come before anything asks for the lists folder, which is looked up below this
        // root.
        setenv("QUILLMOSS_DATA_ROOT", root.path().c_str(), 1);
        const auto made = qm::test::RunCommand(
            {"python3", std::string(QM_TEST_DATA_DIR) + "/server_name_lists.py", fixtures.path().string()});
        // A fatal failure here keeps the test body from running, so missing fixtures are not
        // mistaken for reader errors.
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }
    void TearDown() override { theConfiguration.m_sharedStorageServerList = 1; }

    // Returns the names even when ReadFrom fails and passes its result through ok, so a test can
    // see how far the reader came before it gave up.
    std::vector<std::string> Read(const char* name, BOOL& ok)
    {
        CServerNameList list;
        COSPBufferedFile file(51200);
        EXPECT_TRUE(file.OpenRead((fixtures / name).c_str(), _SH_DENYNO));
        ok = list.ReadFrom(file);
        std::vector<std::string> names;
        for (INT_PTR i = 0; i < list.GetNames().GetSize(); ++i)
            names.push_back(list.GetNames()[i].GetString());
        return names;
    }

    // Members are destroyed in reverse order, so the variable is restored last, after both folders
    // have gone.
    qm::test::SavedEnvironment environment{"QUILLMOSS_DATA_ROOT"};
    qm::test::TempFolder root{"qm-names-root"};
    qm::test::TempFolder fixtures{"qm-names"};
};

// A damaged file leaves the names read before the damage: "short.CFG" still yields two and
// "huge.CFG" one, both with a failed result.
TEST_F(ServerNameListTest, ReadsTheWritersFiles)
{
    struct Case {
        const char* file;
        BOOL ok;
        std::vector<std::string> names;  // as read, before the caller empties a failed list
    };
    const Case cases[] = {
        {"empty.CFG", TRUE, {}},
        {"three.CFG", TRUE, {"Archive", "PACS East", "Backup"}},
        {"short.CFG", FALSE, {"Archive", "PACS East"}},
        {"cut.CFG", FALSE, {}},
        {"huge.CFG", FALSE, {"A"}},
        {"toolong.CFG", FALSE, {}},
    };
    for (const Case& c : cases) {
        BOOL ok = FALSE;
        EXPECT_EQ(Read(c.file, ok), c.names) << c.file;
        EXPECT_EQ(ok, c.ok) << c.file;
    }
}

// LoadFrom returns TRUE for damaged and even missing files, so its result does not reveal damage.
// What it does ensure is that the partial names seen by ReadFrom are dropped.
TEST_F(ServerNameListTest, LoadingADamagedFileGivesAnEmptyList)
{
    for (const char* name : {"short.CFG", "cut.CFG", "huge.CFG", "missing.CFG"}) {
        CServerNameList list;
        EXPECT_TRUE(list.LoadFrom((fixtures / name).c_str()));
        EXPECT_EQ(list.GetNames().GetSize(), 0) << name;
    }
    CServerNameList list;
    EXPECT_TRUE(list.LoadFrom((fixtures / "three.CFG").c_str()));
    EXPECT_EQ(list.GetNames().GetSize(), 3);
    EXPECT_NE(list.GetFileTime(), 0);
    list.Clear();
    // Clearing also forgets the file time, so the list no longer claims to match any file.
    EXPECT_EQ(list.GetFileTime(), 0);
}

TEST_F(ServerNameListTest, StorageListFileFollowsTheGlobalSwitch)
{
    CString folder;
    // The root is new and empty, so asking for the folder is also what creates it; the copy
    // further down needs it to exist.
    ASSERT_TRUE(GetServerListsFolder(folder));
    EXPECT_EQ(fs::path(folder.GetString()), root / "Configs");
    EXPECT_TRUE(fs::is_directory(root / "Configs"));

    theConfiguration.m_sharedStorageServerList = 1;
    EXPECT_EQ(fs::path(CServerNameList::GetStorageServersPath().GetString()), root / "Configs" / "StorageServers.CFG");
    theConfiguration.m_sharedStorageServerList = 0;
    const std::string name = theConfiguration.GetConfigurationName().GetString();
    EXPECT_EQ(fs::path(CServerNameList::GetStorageServersPath().GetString()),
              root / "Configs" / (name + "_StorageServers.CFG"));

    // The switch is still 0 and the shared file does not exist, so three names can come only from
    // the file with the configuration name.
    fs::copy_file(fixtures / "three.CFG", root / "Configs" / (name + "_StorageServers.CFG"));
    CServerNameList list;
    EXPECT_TRUE(list.LoadStorageServers());
    EXPECT_EQ(list.GetNames().GetSize(), 3);
}

// The workstation's list: emptied when the configuration changes (it may now
// name the other file) and loaded again at its next use, from the file the
// switch now names; an unchanged file is not read again.
TEST_F(ServerNameListTest, TheStorageListReloadsAfterItWasEmptied)
{
    CString folder;
    ASSERT_TRUE(GetServerListsFolder(folder));
    const std::string name = theConfiguration.GetConfigurationName().GetString();
    // The two files differ in length so that the count tells which one was read: three names for
    // the shared file, none for the workstation's own.
    fs::copy_file(fixtures / "three.CFG", root / "Configs" / "StorageServers.CFG");
    fs::copy_file(fixtures / "empty.CFG", root / "Configs" / (name + "_StorageServers.CFG"));

    StorageServerList list;
    theConfiguration.m_sharedStorageServerList = 1;
    EXPECT_TRUE(list.Load());
    ASSERT_EQ(list.GetNames().GetSize(), 3);
    list.Remove("Backup");  // as held in memory; the file is unchanged
    EXPECT_TRUE(list.ReloadIfChanged());
    EXPECT_EQ(list.GetNames().GetSize(), 2) << "an unchanged file is not read again";

    theConfiguration.m_sharedStorageServerList = 0;
    // Clear drops the names together with the memory of the file, which forces the next
    // ReloadIfChanged to read whatever path the switch now gives.
    list.Clear();
    EXPECT_TRUE(list.ReloadIfChanged());
    EXPECT_EQ(list.GetNames().GetSize(), 0) << "this workstation's own, empty file";
    theConfiguration.m_sharedStorageServerList = 1;
    list.Clear();
    EXPECT_TRUE(list.ReloadIfChanged());
    EXPECT_EQ(list.GetNames().GetSize(), 3);
    EXPECT_EQ(fs::path(StorageServerList::GetFilePath().GetString()), root / "Configs" / "StorageServers.CFG");
}

// A workstation named ROOM2 (a host name of its own in a new UTS namespace)
// reads ROOM2_StorageServers.CFG.
TEST_F(ServerNameListTest, ConfigurationRoom2ReadsItsOwnFile)
{
    // The test starts its own program again under another host name; the variable marks that
    // second run, which does the real checks. The return at the end of the branch keeps it from
    // starting yet another one.
    if (std::getenv("QM_NAME_LIST_CHILD")) {
        ASSERT_EQ(std::string(theConfiguration.GetConfigurationName().GetString()), "ROOM2");
        theConfiguration.m_sharedStorageServerList = 0;
        CString folder;
        ASSERT_TRUE(GetServerListsFolder(folder));
        fs::copy_file(fixtures / "three.CFG", fs::path(folder.GetString()) / "ROOM2_StorageServers.CFG");
        CServerNameList list;
        list.LoadStorageServers();
        ASSERT_EQ(list.GetNames().GetSize(), 3);
        EXPECT_STREQ(list.GetNames()[1].GetString(), "PACS East");
        return;
    }
    // Creating a UTS namespace needs rights that not every machine grants, so a harmless command
    // tries it first. A refusal fails the test under CI, where it must not go unnoticed, and skips
    // it elsewhere.
    const auto probe = qm::test::RunCommand({"unshare", "--uts", "true"});
    if (probe.exitCode != 0) {
        if (std::getenv("CI"))
            FAIL() << "no UTS namespace for the ROOM2 workstation: " << probe.output;
        GTEST_SKIP() << "no UTS namespace: " << probe.output;
    }
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    // The new host name is confined to the namespace. The program's path arrives in the shell as
    // $0, and exec hands its exit code straight back.
    const auto run = qm::test::RunCommand(
        {"unshare", "--uts", "sh", "-c",
         "hostname ROOM2 && QM_NAME_LIST_CHILD=1 exec \"$0\" --gtest_filter=ServerNameListTest.ConfigurationRoom2ReadsItsOwnFile",
         self});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The exit code alone is not enough: a filter that matches no test, or a skipped test, also
    // ends with 0.
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
}

}  // namespace
