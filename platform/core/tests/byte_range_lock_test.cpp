#include "platform/byte_range_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/crt_file.h"
#include "platform/process.h"
#include "platform/win_error.h"

namespace fs = std::filesystem;

namespace byte_range_lock_test {

class LockFolder {
public:
    LockFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "qm-byte-lock-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~LockFolder() { fs::remove_all(path); }
    std::string File(const char* name) const { return (path / name).string(); }
    fs::path path;
};

int OpenShared(const std::string& path)
{
    return _sopen(path.c_str(), _O_RDWR | _O_CREAT | _O_BINARY, _SH_DENYNO);
}

bool WaitForFile(const std::string& path)
{
    for (int i = 0; i < 2000; ++i) {
        if (fs::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Two handles of one file: the second stands for another process, since
// locks belong to the handle.
class ByteRangeLock : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = folder.File("data.bin");
        first = OpenShared(path);
        second = OpenShared(path);
        ASSERT_GE(first, 0);
        ASSERT_GE(second, 0);
    }
    void TearDown() override
    {
        if (first >= 0)
            _close(first);
        if (second >= 0)
            _close(second);
    }
    LockFolder folder;
    std::string path;
    int first = -1;
    int second = -1;
};

TEST_F(ByteRangeLock, ExclusiveRangeExcludesOverlapsOnly)
{
    ASSERT_TRUE(LockFile(first, 10, 0, 10, 0));
    SetLastError(0);
    EXPECT_FALSE(LockFile(second, 15, 0, 10, 0));
    EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
    EXPECT_FALSE(LockFileEx(second, LOCKFILE_FAIL_IMMEDIATELY, 19, 1));  // shared is refused too
    EXPECT_TRUE(LockFile(second, 20, 0, 10, 0));                          // adjacent
    EXPECT_TRUE(LockFile(second, 0, 0, 10, 0));
}

TEST_F(ByteRangeLock, SameHandleFollowsTheWindowsRules)
{
    ASSERT_TRUE(LockFile(first, 0, 0, 100, 0));
    EXPECT_FALSE(LockFile(first, 50, 0, 10, 0));  // the kernel alone would merge these
    EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
    EXPECT_FALSE(LockFileEx(first, 0, 50, 10));  // waiting on oneself would never end
    EXPECT_TRUE(UnlockFile(first, 0, 0, 100, 0));

    ASSERT_TRUE(LockFileEx(first, LOCKFILE_FAIL_IMMEDIATELY, 0, 10));
    EXPECT_TRUE(LockFileEx(first, LOCKFILE_FAIL_IMMEDIATELY, 5, 10));    // shared over shared
    EXPECT_TRUE(LockFileEx(second, LOCKFILE_FAIL_IMMEDIATELY, 0, 20));   // other readers too
    EXPECT_FALSE(LockFile(first, 0, 0, 1, 0));
    EXPECT_FALSE(LockFile(second, 12, 0, 1, 0));
}

TEST_F(ByteRangeLock, UnlockNeedsTheExactRange)
{
    ASSERT_TRUE(LockFile(first, 0, 0, 100, 0));
    SetLastError(0);
    EXPECT_FALSE(UnlockFile(first, 0, 0, 50, 0));
    EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
    EXPECT_FALSE(UnlockFile(second, 0, 0, 100, 0));  // not the owner
    EXPECT_FALSE(LockFile(second, 10, 0, 1, 0));
    EXPECT_TRUE(UnlockFile(first, 0, 0, 100, 0));
    EXPECT_TRUE(LockFile(second, 10, 0, 1, 0));
    EXPECT_FALSE(UnlockFile(first, 0, 0, 100, 0));
}

TEST_F(ByteRangeLock, OverlappingSharedRangesAreReleasedOneByOne)
{
    ASSERT_TRUE(LockFileEx(first, LOCKFILE_FAIL_IMMEDIATELY, 0, 10));
    ASSERT_TRUE(LockFileEx(first, LOCKFILE_FAIL_IMMEDIATELY, 5, 10));
    ASSERT_TRUE(UnlockFile(first, 0, 0, 10, 0));
    EXPECT_TRUE(LockFile(second, 0, 0, 5, 0));   // only the first range covered this
    EXPECT_FALSE(LockFile(second, 5, 0, 5, 0));  // still held by the second range
    ASSERT_TRUE(UnlockFile(first, 5, 0, 10, 0));
    EXPECT_TRUE(LockFile(second, 5, 0, 10, 0));
}

TEST_F(ByteRangeLock, LimitsAndHandles)
{
    EXPECT_TRUE(LockFile(first, 0, 0, 0, 0));  // zero bytes: granted, excludes nothing
    EXPECT_TRUE(LockFile(second, 0, 0, 0, 0));
    EXPECT_TRUE(UnlockFile(first, 0, 0, 0, 0));

    // "Everything" stops below the run-time handles' share markers, so other
    // opens of the file keep working.
    ASSERT_TRUE(LockFile(first, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF));
    const int third = OpenShared(path);
    EXPECT_GE(third, 0);
    _close(third);
    EXPECT_FALSE(LockFile(second, 0xFFFFFFFF, 0x7FFFFFF0, 1, 0));
    EXPECT_TRUE(UnlockFile(first, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF));
    SetLastError(0);
    EXPECT_FALSE(LockFile(first, 0, 0xFFFFFFFF, 1, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    EXPECT_FALSE(LockFile(-1, 0, 0, 1, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(ByteRangeLock, ClosingReleasesAndAReusedNumberStartsClean)
{
    ASSERT_TRUE(LockFile(first, 0, 0, 10, 0));
    const int oldNumber = first;
    _close(first);
    EXPECT_TRUE(LockFile(second, 0, 0, 10, 0));
    EXPECT_TRUE(UnlockFile(second, 0, 0, 10, 0));
    first = OpenShared(path);
    ASSERT_GE(first, 0);
    EXPECT_EQ(first, oldNumber);  // lowest free number, same file
    EXPECT_TRUE(LockFile(first, 0, 0, 10, 0));
    EXPECT_FALSE(LockFile(second, 0, 0, 10, 0));

    // Again while another handle shares the bytes the old handle held.
    _close(first);
    ASSERT_TRUE(LockFileEx(second, LOCKFILE_FAIL_IMMEDIATELY, 0, 10));
    first = OpenShared(path);
    ASSERT_EQ(first, oldNumber);
    EXPECT_TRUE(LockFileEx(first, LOCKFILE_FAIL_IMMEDIATELY, 0, 10));
    EXPECT_FALSE(LockFile(first, 0, 0, 10, 0));
}

// A descriptor opened without the run-time layer has no open serial: its
// number, closed while it held a lock and opened again on the same file, is
// told apart by the kernel's view of its marker instead.
TEST_F(ByteRangeLock, ADescriptorOpenedElsewhereAndReusedStartsCleanToo)
{
    int raw = open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(raw, 0);
    EXPECT_EQ(qm::platform::HandleOpenSerial(raw), 0u);
    ASSERT_TRUE(LockFile(raw, 0, 0, 10, 0));
    EXPECT_FALSE(LockFile(second, 0, 0, 10, 0));
    const int oldNumber = raw;
    close(raw);
    raw = open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(raw, oldNumber);
    EXPECT_TRUE(LockFile(raw, 0, 0, 10, 0));
    EXPECT_FALSE(LockFile(second, 0, 0, 10, 0));
    EXPECT_TRUE(UnlockFile(raw, 0, 0, 10, 0));
    EXPECT_TRUE(LockFile(second, 0, 0, 10, 0));
    EXPECT_TRUE(UnlockFile(second, 0, 0, 10, 0));
    close(raw);
}

// Each open of a run-time handle has a serial of its own, also when its
// number is given out again.
TEST_F(ByteRangeLock, AReusedHandleNumberHasANewOpenSerial)
{
    const uint64_t before = qm::platform::HandleOpenSerial(first);
    EXPECT_NE(before, 0u);
    EXPECT_NE(before, qm::platform::HandleOpenSerial(second));
    const int oldNumber = first;
    _close(first);
    EXPECT_EQ(qm::platform::HandleOpenSerial(oldNumber), 0u);
    first = OpenShared(path);
    ASSERT_EQ(first, oldNumber);
    EXPECT_NE(qm::platform::HandleOpenSerial(first), 0u);
    EXPECT_NE(qm::platform::HandleOpenSerial(first), before);
}

TEST_F(ByteRangeLock, WaitingLockIsGrantedWhenTheHolderReleases)
{
    ASSERT_TRUE(LockFile(first, 0, 0, 10, 0));
    std::thread holder([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        UnlockFile(first, 0, 0, 10, 0);
    });
    EXPECT_TRUE(LockFileEx(second, LOCKFILE_EXCLUSIVE_LOCK, 0, 10));
    holder.join();
    EXPECT_FALSE(LockFile(first, 0, 0, 10, 0));
}

// The other process of the cross-process checks; started by the tests below.
TEST(ByteRangeLockChild, DISABLED_Role)
{
    const char* role = std::getenv("QM_LOCK_CHILD_ROLE");
    const char* file = std::getenv("QM_LOCK_CHILD_FILE");
    if (!role || !file)
        GTEST_SKIP();
    const int handle = OpenShared(file);
    if (handle < 0)
        _exit(3);
    if (std::string(role) == "try") {
        _exit(LockFile(handle, 100, 0, 50, 0) ? 10 : (GetLastError() == ERROR_LOCK_VIOLATION ? 20 : 4));
    }
    // "hold": lock, say so, and keep the lock until told to let go.
    if (!LockFile(handle, 100, 0, 50, 0))
        _exit(5);
    const std::string ready = std::string(file) + ".ready";
    const int marker = _sopen(ready.c_str(), _O_WRONLY | _O_CREAT | _O_BINARY, _SH_DENYNO);
    _close(marker);
    if (!WaitForFile(std::string(file) + ".release"))
        _exit(6);
    _exit(UnlockFile(handle, 100, 0, 50, 0) ? 0 : 7);
}

DWORD RunChild(qm::platform::ChildProcess& child, const char* role, const std::string& file)
{
    SetEnvironmentVariable("QM_LOCK_CHILD_ROLE", role);
    SetEnvironmentVariable("QM_LOCK_CHILD_FILE", file.c_str());
    const DWORD started = child.Start({"/proc/self/exe", "--gtest_filter=ByteRangeLockChild.DISABLED_Role",
                                       "--gtest_also_run_disabled_tests"});
    SetEnvironmentVariable("QM_LOCK_CHILD_ROLE", nullptr);
    SetEnvironmentVariable("QM_LOCK_CHILD_FILE", nullptr);
    return started;
}

DWORD ExitCodeOf(qm::platform::ChildProcess& child)
{
    DWORD code = 0;
    if (child.Wait(60000) != WAIT_OBJECT_0 || !child.GetExitCode(code))
        return 0xFFFF;
    return code;
}

TEST(ByteRangeLockProcesses, ExclusionHoldsBothWays)
{
    LockFolder folder;
    const std::string path = folder.File("shared.db");
    const int handle = OpenShared(path);
    ASSERT_GE(handle, 0);

    // This process holds the range: the other one is refused, and granted
    // once the range is free.
    ASSERT_TRUE(LockFile(handle, 120, 0, 10, 0));
    qm::platform::ChildProcess refused;
    ASSERT_EQ(RunChild(refused, "try", path), ERROR_SUCCESS);
    EXPECT_EQ(ExitCodeOf(refused), 20u);
    ASSERT_TRUE(UnlockFile(handle, 120, 0, 10, 0));
    qm::platform::ChildProcess granted;
    ASSERT_EQ(RunChild(granted, "try", path), ERROR_SUCCESS);
    EXPECT_EQ(ExitCodeOf(granted), 10u);

    // The other process holds it: this one is refused, and a waiting lock
    // returns once the holder lets go.
    qm::platform::ChildProcess holder;
    ASSERT_EQ(RunChild(holder, "hold", path), ERROR_SUCCESS);
    ASSERT_TRUE(WaitForFile(path + ".ready"));
    EXPECT_FALSE(LockFile(handle, 140, 0, 20, 0));
    EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
    EXPECT_TRUE(LockFile(handle, 150, 0, 10, 0));  // just past the held range
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::string name = path + ".release";
        _close(_sopen(name.c_str(), _O_WRONLY | _O_CREAT | _O_BINARY, _SH_DENYNO));
    });
    EXPECT_TRUE(LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 100, 50));
    release.join();
    EXPECT_EQ(ExitCodeOf(holder), 0u);
    _close(handle);
}

// An independent peer: python3 with plain POSIX open-file-description locks,
// as any other program (or a file server) sees them.
constexpr const char* kPeerScript = R"(
import fcntl, os, struct, sys, time
path, mode = sys.argv[1], sys.argv[2]
fd = os.open(path, os.O_RDWR)
def lock(kind, start, length):
    try:
        fcntl.fcntl(fd, fcntl.F_OFD_SETLK, struct.pack('hh4xqqi4x', kind, 0, start, length, 0))
        return True
    except OSError:
        return False
if mode == 'probe':
    # Refused inside the held range, granted beside it.
    sys.exit(0 if not lock(fcntl.F_WRLCK, 105, 1) and not lock(fcntl.F_RDLCK, 100, 50)
             and lock(fcntl.F_WRLCK, 150, 1) and lock(fcntl.F_WRLCK, 99, 1) else 1)
if not lock(fcntl.F_WRLCK, 200, 10):
    sys.exit(2)
open(path + '.peer-ready', 'w').close()
while not os.path.exists(path + '.peer-release'):
    time.sleep(0.01)
sys.exit(0)
)";

TEST(ByteRangeLockProcesses, IndependentPeerSeesTheSameLocks)
{
    LockFolder folder;
    const std::string path = folder.File("peer.db");
    const std::string script = folder.File("peer.py");
    std::ofstream(script) << kPeerScript;
    const int handle = OpenShared(path);
    ASSERT_GE(handle, 0);

    ASSERT_TRUE(LockFile(handle, 100, 0, 50, 0));
    qm::platform::ChildProcess probe;
    ASSERT_EQ(probe.Start({"python3", script, path, "probe"}), ERROR_SUCCESS);
    EXPECT_EQ(ExitCodeOf(probe), 0u);

    qm::platform::ChildProcess holder;
    ASSERT_EQ(holder.Start({"python3", script, path, "hold"}), ERROR_SUCCESS);
    ASSERT_TRUE(WaitForFile(path + ".peer-ready"));
    EXPECT_FALSE(LockFile(handle, 205, 0, 1, 0));
    EXPECT_FALSE(LockFileEx(handle, LOCKFILE_FAIL_IMMEDIATELY, 190, 20));
    EXPECT_TRUE(LockFile(handle, 210, 0, 5, 0));
    _close(_sopen((path + ".peer-release").c_str(), _O_WRONLY | _O_CREAT | _O_BINARY, _SH_DENYNO));
    EXPECT_EQ(ExitCodeOf(holder), 0u);
    EXPECT_TRUE(LockFile(handle, 200, 0, 10, 0));
    _close(handle);
}

}  // namespace byte_range_lock_test
