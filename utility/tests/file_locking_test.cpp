#include "utility/file_locking.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/byte_range_lock.h"
#include "platform/crt_file.h"

namespace fs = std::filesystem;

namespace file_locking_test {

class LockingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "qm-file-locking-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        path = (folder / "records.db").string();
        handle = Open();
        other = Open();
        ASSERT_GE(handle, 0);
        ASSERT_GE(other, 0);
        ASSERT_EQ(_write(handle, std::string(1000, 'r').data(), 1000), 1000);
        locking.SetFileHandle(handle);
    }
    void TearDown() override
    {
        locking.UnlockAll();
        locking.ClearFileHandle();
        _close(handle);
        _close(other);
        fs::remove_all(folder);
    }
    int Open() const { return _sopen(path.c_str(), _O_RDWR | _O_CREAT | _O_BINARY, _SH_DENYNO); }
    // Whether another handle (standing for another process) can lock the bytes.
    bool OtherCanLock(uint64_t offset, uint64_t length) const
    {
        if (!LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, offset, length))
            return false;
        qm::platform::UnlockByteRange(other, offset, length);
        return true;
    }

    fs::path folder;
    std::string path;
    int handle = -1;
    int other = -1;
    COSPFileLocking locking;
};

TEST_F(LockingTest, EntriesByIdInTheOrderTaken)
{
    EXPECT_TRUE(locking.LockRange(0, 10, 7));
    EXPECT_TRUE(locking.LockRange(20, 10, 3));
    EXPECT_TRUE(locking.LockRange(40, 10, 7));  // ids need not be unique
    EXPECT_EQ(locking.GetLockCount(), 3);
    EXPECT_EQ(locking.GetLockId(0), 7);
    EXPECT_EQ(locking.GetLockId(1), 3);
    EXPECT_EQ(locking.GetLockId(5), -1);
    EXPECT_EQ(locking.GetLockId(-1), -1);
    EXPECT_TRUE(locking.IsLocked(3));
    EXPECT_FALSE(locking.IsLocked(4));

    EXPECT_FALSE(locking.Unlock(4));  // not held: nothing changes
    EXPECT_EQ(locking.GetLockCount(), 3);
    EXPECT_TRUE(locking.Unlock(7));   // the first entry with the id
    EXPECT_EQ(locking.GetLockCount(), 2);
    EXPECT_TRUE(OtherCanLock(0, 10));
    EXPECT_FALSE(OtherCanLock(40, 10));
    locking.UnlockAll();
    EXPECT_EQ(locking.GetLockCount(), 0);
    EXPECT_TRUE(OtherCanLock(0, 1000));
}

TEST_F(LockingTest, RangesAreRefusedWhenHeldByAnyHandle)
{
    ASSERT_TRUE(locking.LockRange(100, 50, 1));
    EXPECT_FALSE(locking.LockRange(120, 10, 2));  // held by this very handle
    EXPECT_FALSE(OtherCanLock(149, 1));
    EXPECT_TRUE(OtherCanLock(150, 1));

    ASSERT_TRUE(LockFile(other, 300, 0, 10, 0));
    EXPECT_FALSE(locking.LockRange(305, 1, 3));
    EXPECT_EQ(locking.GetLockCount(), 1);  // refused locks leave no entry
}

TEST_F(LockingTest, RecordsAndWholeFile)
{
    ASSERT_TRUE(locking.LockRecord(16, 3, 100, 1));  // bytes 316 to 415
    EXPECT_TRUE(OtherCanLock(315, 1));
    EXPECT_FALSE(OtherCanLock(316, 1));
    EXPECT_FALSE(OtherCanLock(415, 1));
    EXPECT_TRUE(OtherCanLock(416, 1));
    locking.UnlockAll();

    ASSERT_TRUE(locking.LockWholeFile(2));
    EXPECT_FALSE(OtherCanLock(999, 1));
    EXPECT_TRUE(OtherCanLock(1000, 1));  // the size when it was locked
    locking.UnlockAll();

    ASSERT_TRUE(locking.LockWholeFileShared(3));
    COSPFileLocking reader;
    reader.SetFileHandle(other);
    EXPECT_TRUE(reader.LockWholeFileShared(4));  // readers share
    EXPECT_FALSE(reader.LockRange(0, 1, 5));
    reader.UnlockAll();
    reader.ClearFileHandle();
}

TEST_F(LockingTest, NoHandleLocksNothing)
{
    COSPFileLocking none;
    EXPECT_EQ(none.GetFileHandle(), COSPFileLocking::kNoHandle);
    EXPECT_FALSE(none.LockRange(0, 1, 1));
    EXPECT_FALSE(none.LockWholeFile(1));
    EXPECT_FALSE(none.WaitLockRange(0, 1, 1, -5));
    EXPECT_EQ(none.GetLockCount(), 0);

    // Clearing the handle neither releases the locks nor forgets them.
    ASSERT_TRUE(locking.LockRange(0, 10, 1));
    locking.ClearFileHandle();
    EXPECT_EQ(locking.GetLockCount(), 1);
    EXPECT_FALSE(OtherCanLock(0, 10));
    locking.SetFileHandle(handle);
}

TEST_F(LockingTest, DestructionReleases)
{
    {
        COSPFileLocking scoped;
        scoped.SetFileHandle(other);
        ASSERT_TRUE(scoped.LockRange(0, 10, 1));
        EXPECT_FALSE(locking.LockRange(0, 10, 1));
    }
    EXPECT_TRUE(locking.LockRange(0, 10, 1));
}

TEST_F(LockingTest, WaitingVariants)
{
    ASSERT_TRUE(LockFile(other, 0, 0, 10, 0));
    // A negative time-out other than -1 fails without an attempt; 0 makes one
    // attempt, followed by the second of sleep.
    EXPECT_FALSE(locking.WaitLockRange(0, 10, 1, -2));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(locking.WaitLockRange(0, 10, 1, 0));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_TRUE(locking.WaitLockRecord(0, 1, 10, 2, 0));  // free at once: no sleep
    // -1 returns only when the range becomes free.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        UnlockFile(other, 0, 0, 10, 0);
    });
    EXPECT_TRUE(locking.WaitLockRange(0, 10, 3, -1));
    release.join();
    EXPECT_TRUE(locking.IsLocked(3));
}

TEST(FileLocker, LocksItsFileUnderAProcessUniqueId)
{
    std::string pattern = (fs::temp_directory_path() / "qm-file-locker-XXXXXX").string();
    const fs::path folder = mkdtemp(pattern.data());
    const std::string path = (folder / "config.lck").string();
    {
        COSPFileLocker first;
        COSPFileLocker second;
        EXPECT_EQ(second.GetLockId(), first.GetLockId() + 1);

        ASSERT_TRUE(first.Lock(path.c_str(), FALSE));
        EXPECT_TRUE(fs::exists(path));
        EXPECT_TRUE(first.IsLocked());
        EXPECT_FALSE(second.Lock(path.c_str(), TRUE));  // nobody else may open it
        first.Unlock();
        EXPECT_FALSE(first.IsLocked());

        // Shared opens: the file's bytes are locked by the first holder.
        const int writer = _sopen(path.c_str(), _O_RDWR | _O_BINARY, _SH_DENYNO);
        ASSERT_EQ(_write(writer, "lock", 4), 4);
        _close(writer);
        ASSERT_TRUE(first.Lock(path.c_str(), TRUE));
        EXPECT_FALSE(second.Lock(path.c_str(), TRUE));  // opened, but the lock is refused
        EXPECT_FALSE(second.IsLocked());
    }
    // Destruction unlocked and closed both.
    COSPFileLocker third;
    EXPECT_TRUE(third.Lock(path.c_str(), FALSE));
    third.Unlock();
    fs::remove_all(folder);
}

}  // namespace file_locking_test
