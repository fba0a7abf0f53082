// The configuration files of a data root that are not the program's own: a
// link in their place, another user's file open to everyone. Neither is read
// nor written; a file of our own open to everyone is closed and read.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "configuration_test_root.h"
#include "platform/data_folders.h"
#include "utility/last_error.h"

namespace {

using qm::test::ConfigurationRoot;
using qm::test::ReadWhole;

// Differs from root's uid 0, the only user under which the chown below is reached.
constexpr uid_t kOtherUser = 65534;

// Permission bits of the path itself: lstat does not follow a link, and 07777 drops the file type.
// A path that cannot be examined gives 0.
mode_t ModeOf(const std::filesystem::path& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The store as start-up has it: the data root is a folder of a clinic's data.
class ConfigurationDataRootFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::AddDataFolder(root.Root().string());
        std::filesystem::create_directories(root.Configs());
    }
    // The registered folders outlive the fixture object, so each test drops its root before the
    // next one adds another.
    void TearDown() override { qm::platform::ForgetDataFolders(); }

    // One configuration file with its own read and write calls, so that both tests put each file
    // through the same steps.
    struct Kind {
        const char* name;
        std::string path;
        std::function<BOOL(CProgramConfiguration&)> read;
        std::function<BOOL(CProgramConfiguration&)> write;
        std::function<bool(const CProgramConfiguration&)> readTheFile;  // the distinct values, not the defaults
    };
    // The computer entry's read captures this, so the list must not outlive the fixture. The
    // distinct file holds 1024 and 1133 in the two fields checked here; a store showing them has
    // taken values from the file.
    std::vector<Kind> Kinds()
    {
        return {
            {"computer", root.ComputerFile(),
             [this](CProgramConfiguration& store) {
                 return store.ReadComputerConfiguration(root.ComputerFile().c_str(), FALSE);
             },
             [](CProgramConfiguration& store) { return store.WriteComputerConfiguration(); },
             [](const CProgramConfiguration& store) { return store.m_stationType == 1024; }},
            {"shared", root.SharedFile(), [](CProgramConfiguration& store) { return store.ReadSharedConfiguration(); },
             [](CProgramConfiguration& store) { return store.WriteSharedConfiguration(); },
             [](const CProgramConfiguration& store) { return store.m_ctCompression == 1133; }},
        };
    }
    void Make(const Kind& kind, const std::string& path)
    {
        ASSERT_EQ(root.Python("make", kind.name, path, "{\"distinct\": true}").exitCode, 0);
    }

    ConfigurationRoot root;
    // Lies apart from the registered data root, so a link to it leads out of the clinic's data.
    qm::test::TempFolder m_outside{"qm-configuration-outside"};
};

TEST_F(ConfigurationDataRootFiles, ALinkInAConfigurationFilesPlaceIsNeitherReadNorWritten)
{
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        const std::filesystem::path outside = m_outside / (std::string(kind.name) + "-outside.CFG");
        Make(kind, outside.string());
        // The target is already closed to others, so its mode gives no reason for refusal, and a
        // changed mode afterwards would mean the link had been followed.
        ASSERT_EQ(chmod(outside.c_str(), 0600), 0);
        const std::string before = ReadWhole(outside);
        ASSERT_EQ(symlink(outside.c_str(), kind.path.c_str()), 0);
        CProgramConfiguration store;
        // Clears text left from the previous kind, so the message checked below comes from this
        // read.
        OSPLastError.Empty();
        kind.read(store);
        EXPECT_FALSE(kind.readTheFile(store));
        // The operator is told which file was passed over, and why.
        EXPECT_EQ(std::string(OSPLastError.GetString()).rfind("The configuration file '" + kind.path + "' was refused", 0),
                  0u)
            << OSPLastError.GetString();
        EXPECT_FALSE(kind.write(store));
        // A write that replaced the path with a new file would leave the target intact but remove
        // the link; this catches that case, the content check a write through the link.
        EXPECT_TRUE(std::filesystem::is_symlink(kind.path));
        EXPECT_EQ(ReadWhole(outside), before);
        EXPECT_EQ(ModeOf(outside), 0600u);
        std::filesystem::remove(outside);
    }
}

TEST_F(ConfigurationDataRootFiles, AnotherUsersConfigurationIsNeitherReadNorWrittenOurOwnIsClosed)
{
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        Make(kind, kind.path);
        ASSERT_EQ(chmod(kind.path.c_str(), 0666), 0);
        CProgramConfiguration own;
        kind.read(own);
        EXPECT_TRUE(kind.readTheFile(own));
        // Reading alone takes the mode from 0666 to 0600; nothing has been written yet.
        EXPECT_EQ(ModeOf(kind.path), 0600u);

        if (geteuid() != 0)
            GTEST_SKIP() << "only root can give a file to another user (uid 65534)";
        ASSERT_EQ(chown(kind.path.c_str(), kOtherUser, kOtherUser), 0);
        // The read above closed the file, so it is opened again: now only the owner differs from
        // the case that was accepted.
        ASSERT_EQ(chmod(kind.path.c_str(), 0666), 0);
        const std::string before = ReadWhole(kind.path);
        CProgramConfiguration store;
        kind.read(store);
        EXPECT_FALSE(kind.readTheFile(store));
        // Root could write this file as far as the system's permissions go, so the refusal has to
        // come from the store's own ownership check.
        EXPECT_FALSE(kind.write(store));
        EXPECT_EQ(ReadWhole(kind.path), before);
        // Unlike our own file, a refused one keeps its open mode.
        EXPECT_EQ(ModeOf(kind.path), 0666u);
        EXPECT_NE(qm::platform::LastDataFileRefusal().find("belongs to another user"), std::string::npos);
    }
}

}  // namespace
