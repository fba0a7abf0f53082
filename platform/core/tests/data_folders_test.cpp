#include "platform/data_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/crt_file.h"
#include "platform/data_file_mode.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/replace_file.h"
#include "testsupport/isolated_folders.h"

namespace fs = std::filesystem;

namespace data_folders_test {

constexpr uid_t kOtherUser = 65534;
const std::string kOutside = "the file a link names, outside the data folder";

std::string Content(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t ModeOf(const fs::path& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A data folder (reached through a link, as a configured folder may be)
// with a subfolder, and a folder outside it whose file links point at.
class DataFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ForgetDataFolders();
        fs::create_directories(m_base / "real" / "Images");
        fs::create_directories(m_base / "outside");
        fs::create_directory_symlink(m_base / "real", m_base / "root");
        std::ofstream(Outside()) << kOutside;
        ASSERT_EQ(chmod(Outside().c_str(), 0600), 0);
        qm::platform::AddDataFolder((m_base / "root").string());
        qm::platform::SetDataFileRefusalReporter([](const char* text) { Told().push_back(text); });
        Told().clear();
        m_mask = umask(077);
    }
    void TearDown() override
    {
        qm::platform::SetDataFileRefusalReporter(nullptr);
        qm::platform::ForgetDataFolders();
        umask(m_mask);
    }
    static std::vector<std::string>& Told()
    {
        static std::vector<std::string> told;
        return told;
    }
    fs::path Root() const { return m_base / "root"; }
    fs::path Outside() const { return m_base / "outside" / "target"; }
    void ExpectOutsideUntouched() const
    {
        EXPECT_EQ(Content(Outside()), kOutside);
        EXPECT_EQ(ModeOf(Outside()), 0600u);
    }
    // Whether the last refusal names the path, and it was told (once a file).
    static bool RefusedNaming(const fs::path& path)
    {
        const std::string named = "'" + path.string() + "' was refused";
        int told = 0;
        for (const std::string& text : Told())
            told += text.find(named) != std::string::npos ? 1 : 0;
        return told == 1 && qm::platform::LastDataFileRefusal().find(named) == 0;
    }

    qm::test::SavedEnvironment m_environment{qm::platform::kShareWithGroupVariable};
    qm::test::TempFolder m_base{"qm-data-folders"};
    mode_t m_mask = 022;
};

// Every way the program reaches a file: the run-time open (record files,
// configuration, logs, queues), whole-file replacement, copying and moving.
struct Access {
    const char* name;
    std::function<bool(const fs::path&, const fs::path&)> use;  // (target, a file of ours to copy or move)
};

std::vector<Access> Accesses()
{
    return {
        {"open for reading", [](const fs::path& p, const fs::path&) {
             const int fd = _sopen(p.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYNO);
             return fd >= 0 && _close(fd) == 0;
         }},
        {"open for writing, truncated", [](const fs::path& p, const fs::path&) {
             const int fd = _sopen(p.c_str(), _O_RDWR | _O_CREAT | _O_TRUNC | _O_BINARY, _SH_DENYNO);
             const bool written = fd >= 0 && _write(fd, "ours", 4) == 4;
             return fd >= 0 && _close(fd) == 0 && written;
         }},
        {"appending", [](const fs::path& p, const fs::path&) {
             const int fd = _sopen(p.c_str(), _O_WRONLY | _O_CREAT | _O_APPEND | _O_TEXT, _SH_DENYWR);
             const bool written = fd >= 0 && _write(fd, "line\n", 5) == 5;
             return fd >= 0 && _close(fd) == 0 && written;
         }},
        {"replaced whole", [](const fs::path& p, const fs::path&) {
             return qm::platform::ReplaceFileContents(p.string(), "ours", 4);
         }},
        {"copied onto", [](const fs::path& p, const fs::path& ours) {
             return CopyFile(ours.c_str(), p.c_str(), FALSE) != FALSE;
         }},
        {"moved onto", [](const fs::path& p, const fs::path& ours) {
             return MoveFileEx(ours.c_str(), p.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
         }},
    };
}

TEST_F(DataFolders, NoAccessGoesThroughALinkAtTheNameOrOnTheWay)
{
    fs::create_directories(m_base / "outside" / "folder");
    fs::create_directory_symlink(m_base / "outside" / "folder", Root() / "Linked");
    int number = 0;
    for (const Access& access : Accesses()) {
        SCOPED_TRACE(access.name);
        // Each refusal is told once a file: each case its own names.
        const std::string n = std::to_string(++number);
        const fs::path ours = Root() / "ours.tmp";
        std::ofstream(ours) << "ours";
        const fs::path link = Root() / "Images" / ("1.2." + n + ".DIC");
        fs::create_symlink(Outside(), link);
        EXPECT_FALSE(access.use(link, ours));
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_TRUE(RefusedNaming(link));
        ExpectOutsideUntouched();
        fs::remove(link);

        // A folder below the data folder that is a link is no way in either.
        const fs::path through = Root() / "Linked" / ("KRMDatabase" + n + ".KRMDB");
        EXPECT_FALSE(access.use(through, ours));
        EXPECT_TRUE(RefusedNaming(through));
        EXPECT_FALSE(fs::exists(m_base / "outside" / "folder" / through.filename()));
        fs::remove(ours);
    }
}

TEST_F(DataFolders, AnotherUsersFileIsRefusedAndLeftAsItIs)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user (uid 65534)";
    int number = 0;
    for (const Access& access : Accesses()) {
        SCOPED_TRACE(access.name);
        const fs::path ours = Root() / "ours.tmp";
        std::ofstream(ours) << "ours";
        const fs::path foreign = Root() / ("Configuration" + std::to_string(++number) + ".PUBCFG");
        std::ofstream(foreign) << "theirs";
        ASSERT_EQ(chown(foreign.c_str(), kOtherUser, kOtherUser), 0);
        ASSERT_EQ(chmod(foreign.c_str(), 0666), 0);
        EXPECT_FALSE(access.use(foreign, ours));
        EXPECT_EQ(Content(foreign), "theirs");
        EXPECT_EQ(ModeOf(foreign), 0666u);
        EXPECT_TRUE(RefusedNaming(foreign));
        EXPECT_NE(qm::platform::LastDataFileRefusal().find("another user (uid 65534)"), std::string::npos);
        fs::remove(foreign);
        fs::remove(ours);
    }
}

TEST_F(DataFolders, AFileOfOurOwnOpenToOthersIsTightenedAndUsed)
{
    for (const bool shared : {false, true}) {
        // What the program makes gets the data modes; so does the file of
        // ours copied or moved onto the one open to others.
        if (shared)
            setenv(qm::platform::kShareWithGroupVariable, "1", 1);
        qm::platform::ApplyDataFileMask();
        for (const Access& access : Accesses()) {
            SCOPED_TRACE(std::string(access.name) + (shared ? ", shared with the group" : ""));
            const fs::path ours = Root() / "ours.tmp";
            std::ofstream(ours) << "ours";
            const fs::path open = Root() / "Logs.LOG";
            std::ofstream(open) << "ours";
            ASSERT_EQ(chmod(open.c_str(), 0666), 0);
            EXPECT_TRUE(access.use(open, ours));
            EXPECT_EQ(ModeOf(open), shared ? 0660u : 0600u);
            fs::remove(open);
            fs::remove(ours);
        }
    }
}

TEST_F(DataFolders, SharedWithTheGroupAMembersFileIsUsedUnlessOthersMayWriteIt)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user (uid 65534)";
    setenv(qm::platform::kShareWithGroupVariable, "1", 1);
    const fs::path member = Root() / "KRMDatabasePatients.KRMDB";
    std::ofstream(member) << "a member's";
    ASSERT_EQ(chown(member.c_str(), kOtherUser, getegid()), 0);
    ASSERT_EQ(chmod(member.c_str(), 0660), 0);
    int fd = _sopen(member.c_str(), _O_RDWR | _O_BINARY, _SH_DENYNO);
    EXPECT_GE(fd, 0);
    _close(fd);

    ASSERT_EQ(chmod(member.c_str(), 0666), 0);
    fd = _sopen(member.c_str(), _O_RDWR | _O_BINARY, _SH_DENYNO);
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_TRUE(RefusedNaming(member));

    // Outside the group it is another user's file however it is shared.
    ASSERT_EQ(chown(member.c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(chmod(member.c_str(), 0660), 0);
    EXPECT_EQ(_sopen(member.c_str(), _O_RDWR | _O_BINARY, _SH_DENYNO), -1);
}

TEST_F(DataFolders, OnlyRegularFilesAreOpened)
{
    const fs::path pipe = Root() / "KRMDatabase.KRMDB";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Read and write, which never waits for the pipe's other end.
    EXPECT_EQ(_sopen(pipe.c_str(), _O_RDWR | _O_BINARY, _SH_DENYNO), -1);
    // Opened for reading alone, a pipe would hold the open until someone
    // wrote to it; the refusal comes first.
    EXPECT_EQ(_sopen(pipe.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYNO), -1);
    EXPECT_TRUE(RefusedNaming(pipe));
}

TEST_F(DataFolders, PathsElsewhereAreReachedAsNamed)
{
    // An import's source or an export's target may be a link.
    const fs::path link = m_base / "outside" / "link";
    fs::create_symlink(Outside(), link);
    const int fd = _sopen(link.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYNO);
    EXPECT_GE(fd, 0);
    _close(fd);
    EXPECT_TRUE(Told().empty());
    EXPECT_TRUE(qm::platform::IsInDataFolder((Root() / "Configs" / "x.CFG").c_str()));
    EXPECT_TRUE(qm::platform::IsInDataFolder((Root().string() + "//Configs/./x.CFG").c_str()));
    EXPECT_FALSE(qm::platform::IsInDataFolder((m_base / "rootless" / "x").c_str()));
    EXPECT_FALSE(qm::platform::IsInDataFolder((Root().string() + "/Configs/../../outside/target").c_str()));
    EXPECT_TRUE(qm::platform::IsInDataFolder((Root().string() + "/Configs/../Logs/x.LOG").c_str()));
    EXPECT_FALSE(qm::platform::IsInDataFolder(Root().c_str()));
}

// The other workstation's user of a shared database folder: a member of the
// group, sharing with it as the README says, writes into this user's record
// file and makes one of its own.
TEST(DataFoldersSharedChild, DISABLED_Role)
{
    const char* folder = std::getenv("QM_SHARED_DATA_FOLDER");
    if (!folder)
        GTEST_SKIP();
    qm::platform::ApplyDataFileMask();
    qm::platform::AddDataFolder(folder);
    const std::string ours = std::string(folder) + "/KRMDatabase.KRMDB";
    int fd = _sopen(ours.c_str(), _O_RDWR | _O_APPEND | _O_BINARY, _SH_DENYNO);
    ASSERT_GE(fd, 0) << qm::platform::LastDataFileRefusal();
    EXPECT_EQ(_write(fd, " and the member's", 17), 17);
    _close(fd);
    const std::string theirs = std::string(folder) + "/KRMDatabasePatients.KRMDB";
    fd = _sopen(theirs.c_str(), _O_RDWR | _O_CREAT | _O_BINARY, _SH_DENYNO);
    ASSERT_GE(fd, 0) << qm::platform::LastDataFileRefusal();
    EXPECT_EQ(_write(fd, "the member's", 12), 12);
    _close(fd);
}

TEST_F(DataFolders, WorkstationsOfOneGroupShareADatabaseFolder)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can start a process as another user (uid 65534)";
    setenv(qm::platform::kShareWithGroupVariable, "1", 1);
    qm::platform::ApplyDataFileMask();
    // The folder and the test program are the group's to reach.
    ASSERT_EQ(chmod(m_base.path().c_str(), 0770), 0);
    ASSERT_EQ(chmod((m_base / "real").c_str(), 0770), 0);
    const fs::path ours = Root() / "KRMDatabase.KRMDB";
    int fd = _sopen(ours.c_str(), _O_RDWR | _O_CREAT | _O_BINARY, _SH_DENYNO);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(_write(fd, "ours", 4), 4);
    _close(fd);
    EXPECT_EQ(ModeOf(ours), 0660u);

    setenv("QM_SHARED_DATA_FOLDER", Root().c_str(), 1);
    qm::platform::ChildProcess child;
    const DWORD started = child.Start({"setpriv", "--reuid=65534", "--regid=" + std::to_string(getegid()),
                                       "--clear-groups", fs::read_symlink("/proc/self/exe").string(),
                                       "--gtest_filter=DataFoldersSharedChild.DISABLED_Role",
                                       "--gtest_also_run_disabled_tests"});
    unsetenv("QM_SHARED_DATA_FOLDER");
    ASSERT_EQ(started, static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_EQ(child.Wait(60000), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = 0xFFFF;
    ASSERT_TRUE(child.GetExitCode(code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(Content(ours), "ours and the member's");

    // The member's own file, its group's to write, is used here in turn.
    const fs::path theirs = Root() / "KRMDatabasePatients.KRMDB";
    struct stat info {};
    ASSERT_EQ(lstat(theirs.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kOtherUser);
    EXPECT_EQ(info.st_mode & 07777, 0660u);
    fd = _sopen(theirs.c_str(), _O_RDWR | _O_BINARY, _SH_DENYNO);
    EXPECT_GE(fd, 0) << qm::platform::LastDataFileRefusal();
    _close(fd);
    // Not shared, the member is another user.
    unsetenv(qm::platform::kShareWithGroupVariable);
    EXPECT_EQ(_sopen(theirs.c_str(), _O_RDWR | _O_BINARY, _SH_DENYNO), -1);
    EXPECT_TRUE(RefusedNaming(theirs));
}

}  // namespace data_folders_test
