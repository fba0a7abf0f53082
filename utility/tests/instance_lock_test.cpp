/*
 * Tests a lock file that marks the first instance of a program and lets later instances find its
 * holder. The fixture points XDG_RUNTIME_DIR at a fresh folder, so lock files of different tests
 * do not meet. Single-process cases check path, mode and published window directly. Cross-process
 * cases start this same binary again, filtered to one of the disabled child cases at the end.
 * Those children inherit the environment, hence the lock folder, and answer by exit code or
 * through a ready file.
 */
#include "utility/instance_lock.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/process.h"
#include "testsupport/isolated_folders.h"

namespace instance_lock_test {

namespace fs = std::filesystem;

const char* kName = "QuillmossKRM_Instance";

// Every test has a runtime folder of its own, as a login session gives one.
class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A runtime folder open to others is passed over, as the fallback test below shows, so
        // mode 0700 is set outright.
        fs::permissions(m_runtime.path(), fs::perms::owner_all, fs::perm_options::replace);
        setenv("XDG_RUNTIME_DIR", m_runtime.path().c_str(), 1);
    }

    // Runs a child case of this binary; its exit code.
    static DWORD RunChild(const char* testCase, DWORD waitMs = 20000)
    {
        qm::platform::ChildProcess child;
        // /proc/self/exe names the running test binary. The child cases carry DISABLED_ in their
        // names to keep them out of normal runs, so the extra flag is needed to start them.
        EXPECT_EQ(child.Start({"/proc/self/exe", std::string("--gtest_filter=") + testCase,
                               "--gtest_also_run_disabled_tests"}),
                  ERROR_SUCCESS);
        EXPECT_EQ(child.Wait(waitMs), WAIT_OBJECT_0);
        DWORD code = 0;
        // 0 is none of the codes the child cases report, so an exit code that could not be read
        // shows up as a mismatch.
        child.GetExitCode(code);
        return code;
    }

    qm::test::SavedEnvironment m_environment{"XDG_RUNTIME_DIR", "TMPDIR", "HOME", "XDG_CACHE_HOME",
                                             "QM_INSTANCE_READY"};
    qm::test::TempFolder m_runtime{"qm-runtime"};
};

TEST_F(InstanceLockTest, FirstHolderIsFoundAndTheFileIsPrivate)
{
    COSPInstanceLock lock;
    ASSERT_TRUE(lock.Open(kName));
    EXPECT_TRUE(lock.IsHeld());
    std::string path = COSPInstanceLock::LockPath(kName);
    EXPECT_EQ(path, (m_runtime.path() / "QuillmossKRM_Instance.instance").string());
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits; 0600 leaves reading and writing to the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    EXPECT_TRUE(lock.PublishWindow(0x5A17));
    pid_t holder = 0;
    uintptr_t window = 0;
    // FindHolder is static and gets only the name, so process id and window must come from what
    // the holder left behind, not from the lock object.
    ASSERT_TRUE(COSPInstanceLock::FindHolder(kName, &holder, &window));
    EXPECT_EQ(holder, getpid());
    EXPECT_EQ(window, 0x5A17u);

    lock.Release();
    EXPECT_FALSE(COSPInstanceLock::FindHolder(kName, &holder, &window));
}

TEST_F(InstanceLockTest, SecondOpenInOneProcessIsNotFirst)
{
    COSPInstanceLock first, second;
    ASSERT_TRUE(first.Open(kName));
    // Open succeeds even when the lock is taken; only IsHeld tells first from second. The lock
    // belongs to the object: a record lock owned by the whole process would be granted twice here.
    ASSERT_TRUE(second.Open(kName));
    EXPECT_TRUE(first.IsHeld());
    EXPECT_FALSE(second.IsHeld());
    EXPECT_FALSE(second.PublishWindow(1));
}

TEST_F(InstanceLockTest, NamesCannotLeaveTheFolder)
{
    // Slashes and the blank become underscores while dots stay. Without a slash the name is a
    // single path component, so its dots cannot climb out of the folder.
    EXPECT_EQ(COSPInstanceLock::LockPath("../../etc/x y"), (m_runtime.path() / ".._.._etc_x_y.instance").string());
    COSPInstanceLock lock;
    ASSERT_TRUE(lock.Open("../escape"));
    EXPECT_TRUE(fs::exists(m_runtime.path() / ".._escape.instance"));
}

TEST_F(InstanceLockTest, ForeignOrOpenRuntimeFolderFallsBackToAPrivateOne)
{
    // The fallback lies in the user's cache folder, where no other user can
    // make it first (platform/private_runtime_folder.h).
    qm::test::TempFolder home{"qm-home"};
    fs::permissions(home.path(), fs::perms::owner_all, fs::perm_options::replace);
    setenv("HOME", home.path().c_str(), 1);
    unsetenv("XDG_CACHE_HOME");
    // Mode 0707: the rights for others alone make the folder unusable.
    fs::permissions(m_runtime.path(), fs::perms::owner_all | fs::perms::others_all, fs::perm_options::replace);
    std::string folder = COSPInstanceLock::LockFolder();
    char host[256] = {};
    // The array is zeroed and its last byte held back, so the name is terminated even when it is
    // cut short.
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(folder, (home.path() / ".cache" / ("quillmoss-runtime-" + std::string(host))).string());
    struct stat info;
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A fallback folder that others can reach is refused, not used.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_all, fs::perm_options::replace);
    // An empty folder name means that no place is acceptable; Open then fails instead of going on
    // without a lock.
    EXPECT_EQ(COSPInstanceLock::LockFolder(), "");
    COSPInstanceLock lock;
    EXPECT_FALSE(lock.Open(kName));
}

TEST_F(InstanceLockTest, LockFileBehindASymbolicLinkIsRefused)
{
    qm::test::TempFolder elsewhere{"qm-elsewhere"};
    // The link points to a file that does not exist. An open that followed it would create the
    // target, which the last check rules out.
    fs::create_symlink(elsewhere / "target", m_runtime / "QuillmossKRM_Instance.instance");
    COSPInstanceLock lock;
    EXPECT_FALSE(lock.Open(kName));
    EXPECT_FALSE(fs::exists(elsewhere / "target"));
}

TEST_F(InstanceLockTest, SecondProcessSeesTheFirst)
{
    COSPInstanceLock lock;
    ASSERT_TRUE(lock.Open(kName));
    ASSERT_TRUE(lock.IsHeld());
    lock.PublishWindow(0x77);
    // 2 requires the child to find this process and the window 0x77; after Release the same child
    // becomes first and reports 1.
    EXPECT_EQ(RunChild("InstanceLockChild.DISABLED_OpenAndReport"), 2u);
    lock.Release();
    EXPECT_EQ(RunChild("InstanceLockChild.DISABLED_OpenAndReport"), 1u);
}

TEST_F(InstanceLockTest, KilledHolderLeavesNoStaleLock)
{
    fs::path ready = m_runtime / "ready";
    setenv("QM_INSTANCE_READY", ready.c_str(), 1);
    qm::platform::ChildProcess child;
    ASSERT_EQ(child.Start({"/proc/self/exe", "--gtest_filter=InstanceLockChild.DISABLED_HoldUntilKilled",
                           "--gtest_also_run_disabled_tests"}),
              ERROR_SUCCESS);
    // Polls for at most 2000 times 5 ms, about ten seconds.
    for (int i = 0; i < 2000 && !fs::exists(ready); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(fs::exists(ready));

    pid_t holder = 0;
    ASSERT_TRUE(COSPInstanceLock::FindHolder(kName, &holder, nullptr));
    EXPECT_EQ(holder, child.GetId());
    COSPInstanceLock second;
    ASSERT_TRUE(second.Open(kName));
    EXPECT_FALSE(second.IsHeld());
    // Let go before the kill, so that the later open competes with nothing left in this process.
    second.Release();

    ASSERT_TRUE(child.Terminate());  // SIGKILL: no clean-up runs
    // The killed child removed nothing, so neither a leftover file nor the process id recorded by
    // it may count as a holder.
    EXPECT_FALSE(COSPInstanceLock::FindHolder(kName, &holder, nullptr));
    COSPInstanceLock next;
    ASSERT_TRUE(next.Open(kName));
    EXPECT_TRUE(next.IsHeld());
}

// Exit code 1: first instance; 2: another holds it and was found; 3: failure.
TEST(InstanceLockChild, DISABLED_OpenAndReport)
{
    COSPInstanceLock lock;
    if (!lock.Open(kName))
        std::_Exit(3);
    if (lock.IsHeld())
        std::_Exit(1);
    pid_t holder = 0;
    uintptr_t window = 0;
    // The parent process is the test that started this child, and it published 0x77 beforehand.
    bool found = COSPInstanceLock::FindHolder(kName, &holder, &window) && holder == getppid() && window == 0x77;
    std::_Exit(found ? 2 : 3);
}

TEST(InstanceLockChild, DISABLED_HoldUntilKilled)
{
    COSPInstanceLock lock;
    if (!lock.Open(kName) || !lock.IsHeld())
        std::_Exit(3);
    // Written only once the lock is held, so the parent may take the file's existence as the
    // signal.
    std::ofstream(std::getenv("QM_INSTANCE_READY")) << "ready";
    // pause returns after a handled signal, hence the loop.
    for (;;)
        pause();
}

}  // namespace instance_lock_test
