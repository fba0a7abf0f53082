#include "platform/shared_memory.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/process.h"
#include "platform/win_error.h"
#include "testsupport/isolated_folders.h"

namespace fs = std::filesystem;

namespace shared_memory_test {

using qm::platform::NamedMutex;
using qm::platform::SharedMemoryRegion;
using qm::platform::PrivateObjectPath;
using qm::platform::SharedObjectName;

// Names unique to this test process, since test cases run in parallel.
std::string UniqueName(const char* base)
{
    return std::string(base) + "-" + std::to_string(static_cast<long>(getpid()));
}

bool ObjectExists(const std::string& objectPath) { return !objectPath.empty() && fs::exists(objectPath); }

TEST(SharedObjectName, SafeFormWithoutCase)
{
    const std::string uid = std::to_string(static_cast<unsigned long>(getuid()));
    EXPECT_EQ(SharedObjectName("event", "MISCmemoryKEY"), "/qm-" + uid + "-event-miscmemorykey");
    EXPECT_EQ(SharedObjectName("event", "a\\b/c d%"), "/qm-" + uid + "-event-a%5Cb%2Fc%20d%25");
    EXPECT_EQ(SharedObjectName("event", "Local\\Name"), SharedObjectName("event", "name"));
    EXPECT_EQ(SharedObjectName("event", "global\\Name"), SharedObjectName("event", "name"));
    EXPECT_EQ(SharedObjectName("event", "Name"), SharedObjectName("event", "NAME"));
    const std::string longName(600, 'x');
    const std::string mapped = SharedObjectName("event", longName.c_str());
    EXPECT_LT(mapped.size(), 255u);
    EXPECT_NE(mapped, SharedObjectName("event", (longName + "y").c_str()));
    // The user's events carry no session tag: a bridge names its event from
    // the user ID alone, whatever runtime folder the program has.
    qm::test::SavedEnvironment saved{"XDG_RUNTIME_DIR"};
    setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
    EXPECT_EQ(SharedObjectName("event", "MyBridge"), "/qm-" + uid + "-event-mybridge");
}

// The program's own objects are files in the private runtime folder, named
// by the same safe form: a session with another runtime folder has others.
TEST(PrivateObjectPath, InTheRuntimeFolderBySafeName)
{
    qm::test::SavedEnvironment saved{"XDG_RUNTIME_DIR"};
    qm::test::TempFolder first{"qm-runtime"};
    qm::test::TempFolder second{"qm-runtime"};
    setenv("XDG_RUNTIME_DIR", first.path().c_str(), 1);
    EXPECT_EQ(PrivateObjectPath("shm", "QMKRMCommandLine"), (first / "qm-shm-qmkrmcommandline").string());
    EXPECT_EQ(PrivateObjectPath("mutex", "Local\\a\\b/c d%"), (first / "qm-mutex-a%5Cb%2Fc%20d%25").string());
    EXPECT_LT(fs::path(PrivateObjectPath("shm", std::string(600, 'x').c_str())).filename().string().size(), 255u);
    setenv("XDG_RUNTIME_DIR", second.path().c_str(), 1);
    EXPECT_EQ(PrivateObjectPath("shm", "QMKRMCommandLine"), (second / "qm-shm-qmkrmcommandline").string());
}

TEST(SharedMemoryRegion, CreateOpenAndLifetime)
{
    const std::string name = UniqueName("QmRegion");
    const std::string objectName = PrivateObjectPath("shm", name.c_str());
    SharedMemoryRegion missing;
    EXPECT_FALSE(missing.Open(name.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    SharedMemoryRegion creator;
    ASSERT_TRUE(creator.Create(name.c_str(), 4096));
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(creator.Size(), 4096u);
    EXPECT_EQ(static_cast<unsigned char*>(creator.Data())[4095], 0);
    std::memcpy(creator.Data(), "hello", 6);

    SharedMemoryRegion second;  // a larger request opens the existing block as it is
    ASSERT_TRUE(second.Create(name.c_str(), 8192));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(second.Size(), 4096u);
    EXPECT_STREQ(static_cast<const char*>(second.Data()), "hello");

    SharedMemoryRegion opener;
    ASSERT_TRUE(opener.Open(name.c_str()));
    EXPECT_STREQ(static_cast<const char*>(opener.Data()), "hello");

    creator.Close();
    second.Close();
    EXPECT_TRUE(ObjectExists(objectName));  // still open here
    opener.Close();
    EXPECT_FALSE(ObjectExists(objectName));  // the last one out removed it
    EXPECT_FALSE(opener.Open(name.c_str()));

    EXPECT_FALSE(creator.Create(name.c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(SharedMemoryRegion, LeftoverBlockStartsAgain)
{
    // A block whose processes all crashed is still there but nobody holds it.
    const std::string name = UniqueName("QmLeftover");
    const std::string objectName = PrivateObjectPath("shm", name.c_str());
    const int fd = open(objectName.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 16), 0);
    ASSERT_EQ(write(fd, "stale", 5), 5);
    close(fd);

    SharedMemoryRegion opener;
    EXPECT_FALSE(opener.Open(name.c_str()));  // as if it had gone with its processes
    EXPECT_FALSE(ObjectExists(objectName));

    const int again = open(objectName.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(again, 0);
    ASSERT_EQ(ftruncate(again, 16), 0);
    ASSERT_EQ(write(again, "stale", 5), 5);
    close(again);
    SharedMemoryRegion creator;
    ASSERT_TRUE(creator.Create(name.c_str(), 64));
    EXPECT_EQ(creator.Size(), 64u);
    EXPECT_EQ(static_cast<const char*>(creator.Data())[0], '\0');
}

TEST(NamedMutex, OwnedByAThreadAndRecursive)
{
    const std::string name = UniqueName("QmMutex");
    NamedMutex mutex;
    ASSERT_TRUE(mutex.Open(name.c_str()));
    NamedMutex other;
    ASSERT_TRUE(other.Open(name.c_str()));

    EXPECT_EQ(mutex.Wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(other.Wait(0), WAIT_OBJECT_0);  // same thread, same mutex: taken again
    DWORD fromThread = 0;
    BOOL releasedByThread = TRUE;
    std::thread([&] {
        fromThread = other.Wait(50);
        releasedByThread = other.Release();
    }).join();
    EXPECT_EQ(fromThread, WAIT_TIMEOUT);
    EXPECT_FALSE(releasedByThread);
    EXPECT_TRUE(mutex.Release());
    EXPECT_TRUE(mutex.Release());
    EXPECT_FALSE(mutex.Release());
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);

    std::thread([&] { fromThread = other.Wait(INFINITE); other.Release(); }).join();
    EXPECT_EQ(fromThread, WAIT_OBJECT_0);
}

TEST(NamedMutex, EndedOwnerAbandonsIt)
{
    const std::string name = UniqueName("QmAbandoned");
    NamedMutex mutex;
    ASSERT_TRUE(mutex.Open(name.c_str()));
    std::thread([&] { EXPECT_EQ(mutex.Wait(INFINITE), WAIT_OBJECT_0); }).join();
    EXPECT_EQ(mutex.Wait(1000), WAIT_ABANDONED);
    EXPECT_TRUE(mutex.Release());
    EXPECT_EQ(mutex.Wait(0), WAIT_OBJECT_0);  // consistent again
    EXPECT_TRUE(mutex.Release());

    // Closed by its owner before the owner ends: abandoned all the same, and
    // the name still goes with the last one to close.
    std::thread([&] {
        NamedMutex own;
        ASSERT_TRUE(own.Open(name.c_str()));
        EXPECT_EQ(own.Wait(0), WAIT_OBJECT_0);
    }).join();
    EXPECT_EQ(mutex.Wait(1000), WAIT_ABANDONED);
    EXPECT_TRUE(mutex.Release());
    mutex.Close();
    EXPECT_FALSE(ObjectExists(PrivateObjectPath("mutex", name.c_str())));
}

// The other process of the cross-process check; started by the test below.
TEST(NamedMutexChild, DISABLED_HoldUntilKilled)
{
    const char* name = std::getenv("QM_MUTEX_CHILD_NAME");
    const char* ready = std::getenv("QM_MUTEX_CHILD_READY");
    if (!name || !ready)
        GTEST_SKIP();
    NamedMutex mutex;
    if (!mutex.Open(name) || mutex.Wait(INFINITE) != WAIT_OBJECT_0)
        _exit(3);
    SharedMemoryRegion block;
    if (!block.Open(name))
        _exit(4);
    std::memcpy(block.Data(), "half", 4);  // a change under the mutex that is never finished
    fs::create_directory(ready);
    for (;;)
        pause();
}

TEST(NamedMutexProcesses, KilledHolderDoesNotBlockOthers)
{
    const std::string name = UniqueName("QmKilledHolder");
    const std::string ready = (fs::temp_directory_path() / (name + ".ready")).string();
    fs::remove(ready);
    NamedMutex mutex;
    ASSERT_TRUE(mutex.Open(name.c_str()));
    SharedMemoryRegion block;
    ASSERT_TRUE(block.Create(name.c_str(), 64));

    SetEnvironmentVariable("QM_MUTEX_CHILD_NAME", name.c_str());
    SetEnvironmentVariable("QM_MUTEX_CHILD_READY", ready.c_str());
    qm::platform::ChildProcess child;
    const DWORD started = child.Start({"/proc/self/exe", "--gtest_filter=NamedMutexChild.DISABLED_HoldUntilKilled",
                                       "--gtest_also_run_disabled_tests"});
    SetEnvironmentVariable("QM_MUTEX_CHILD_NAME", nullptr);
    SetEnvironmentVariable("QM_MUTEX_CHILD_READY", nullptr);
    ASSERT_EQ(started, ERROR_SUCCESS);
    bool childReady = false;
    for (int i = 0; i < 2000 && !childReady; ++i) {
        childReady = fs::exists(ready);
        if (!childReady)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(childReady);
    EXPECT_EQ(mutex.Wait(0), WAIT_TIMEOUT);  // the child holds it

    ASSERT_TRUE(child.Terminate());  // SIGKILL while holding the mutex
    EXPECT_EQ(mutex.Wait(10000), WAIT_ABANDONED);
    EXPECT_EQ(std::memcmp(block.Data(), "half", 4), 0);
    EXPECT_TRUE(mutex.Release());
    EXPECT_EQ(mutex.Wait(0), WAIT_OBJECT_0);
    EXPECT_TRUE(mutex.Release());
    fs::remove(ready);
}

}  // namespace shared_memory_test
