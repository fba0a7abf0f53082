/*
 * Exercises a named block of shared memory with an optional mutex that guards the copies. Several
 * objects made with the same name stand in for separate programs: one creates the block, others
 * open it, and Read and Write wait for the mutex up to the time given in the call. The tests cover
 * the limits of the block and what happens when the mutex is busy, abandoned or not used at all.
 */
#include "utility/shared_memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "utility/last_error.h"

namespace shared_memory_test {

// Blocks and mutexes are found by name across processes, so the process id keeps two test runs at
// the same time from meeting in one block.
std::string UniqueName(const char* base) { return std::string(base) + std::to_string(static_cast<long>(getpid())); }

TEST(SharedMemory, Names)
{
    COSPSharedMemory unnamed("", FALSE);
    EXPECT_STREQ(unnamed.GetBlockName(), "MISCmemoryKEY");
    // The mutex name is the block name with "Mutex" added, and it is set even when no mutex is
    // made.
    EXPECT_STREQ(unnamed.GetMutexName(), "MISCmemoryKEYMutex");
    EXPECT_FALSE(unnamed.HasMutex());
    COSPSharedMemory named("Capture", TRUE);
    EXPECT_STREQ(named.GetMutexName(), "CaptureMutex");
    EXPECT_TRUE(named.HasMutex());
}

TEST(SharedMemory, CopiesBetweenInstances)
{
    const std::string name = UniqueName("QmCopies");
    COSPSharedMemory writer(name.c_str(), TRUE);
    COSPSharedMemory reader(name.c_str(), TRUE);
    // Cleared first, so the message checked below must come from this Open.
    OSPLastError = "";
    EXPECT_EQ(reader.Open(), nullptr);
    EXPECT_STREQ(OSPLastError, "Unable to map shared memory");

    ASSERT_NE(writer.Create(256), nullptr);
    ASSERT_NE(reader.Open(), nullptr);
    // The reader was never told the size; it learns it by opening the block.
    EXPECT_EQ(reader.GetSize(), 256u);
    ASSERT_TRUE(writer.Write("status", 7, 1000));
    // The terminating zero is counted, so the 6 bytes from offset 250 end exactly at the block's
    // last byte.
    ASSERT_TRUE(writer.WriteAt(250, "tail!", 6, 1000));
    char text[8] = {};
    ASSERT_TRUE(reader.Read(text, 7, 1000));
    EXPECT_STREQ(text, "status");
    ASSERT_TRUE(reader.ReadAt(250, text, 6, 1000));
    EXPECT_STREQ(text, "tail!");
    EXPECT_FALSE(reader.HasTimedOut());

    reader.Close();
    EXPECT_FALSE(reader.Read(text, 1, 1000));  // nothing mapped
}

TEST(SharedMemory, RangesOutsideTheBlockAreRefused)
{
    const std::string name = UniqueName("QmRanges");
    COSPSharedMemory block(name.c_str(), FALSE);
    ASSERT_NE(block.Create(64), nullptr);
    // Larger than the longest range tried in the block, 65 bytes, so each row tests the block's
    // limit and not the buffer's.
    char buffer[128] = {};
    struct Case {
        DWORD offset;
        DWORD length;
        bool allowed;
    };
    // A range may end at the size but not beyond: 64 with length 0 is allowed, 65 with length 0 is
    // not. In the last row the 32-bit sum would be 0x10, which looks as if it fits.
    const Case cases[] = {
        {0, 64, true}, {63, 1, true}, {64, 0, true}, {0, 65, false},
        {60, 5, false}, {65, 0, false}, {0xFFFFFFF0u, 0x20, false},  // would wrap in 32 bits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(block.ReadAt(c.offset, buffer, c.length, 0) != FALSE, c.allowed) << c.offset << "+" << c.length;
        EXPECT_EQ(block.WriteAt(c.offset, buffer, c.length, 0) != FALSE, c.allowed) << c.offset << "+" << c.length;
    }
}

TEST(SharedMemory, BusyMutexTimesOut)
{
    const std::string name = UniqueName("QmBusy");
    COSPSharedMemory mine(name.c_str(), TRUE);
    ASSERT_NE(mine.Create(16), nullptr);
    std::atomic<bool> held{false};
    std::atomic<bool> done{false};
    std::thread holder([&] {
        // A second object with the same name reaches the same mutex, and it can lock without
        // having opened the block.
        COSPSharedMemory theirs(name.c_str(), TRUE);
        ASSERT_TRUE(theirs.Lock(1000));
        held = true;
        while (!done)
            std::this_thread::yield();
        theirs.Unlock();
    });
    // Waits until the other thread really holds the mutex; before that, the read below could
    // succeed.
    while (!held)
        std::this_thread::yield();
    char byte = 0;
    EXPECT_FALSE(mine.ReadAt(0, &byte, 1, 50));
    EXPECT_TRUE(mine.HasTimedOut());
    done = true;
    holder.join();
    EXPECT_TRUE(mine.ReadAt(0, &byte, 1, 1000));
    // The flag tells about the latest attempt, so a successful one clears the earlier timeout.
    EXPECT_FALSE(mine.HasTimedOut());
}

TEST(SharedMemory, AbandonedMutexIsOwnership)
{
    const std::string name = UniqueName("QmAbandon");
    COSPSharedMemory block(name.c_str(), TRUE);
    ASSERT_NE(block.Create(16), nullptr);
    // A thread that ends while holding the mutex abandons it, as a killed
    // process does.
    std::thread([&] {
        COSPSharedMemory other(name.c_str(), TRUE);
        other.Open();
        other.Lock(1000);
    }).join();
    // Taking over an abandoned mutex counts as getting it, not as a timeout, so one program's
    // death doesn't shut the others out.
    EXPECT_TRUE(block.WriteAt(0, "ok", 3, 1000));
    EXPECT_FALSE(block.HasTimedOut());
    char text[3] = {};
    EXPECT_TRUE(block.ReadAt(0, text, 3, 0));  // released again after the copy
    EXPECT_STREQ(text, "ok");
}

TEST(SharedMemory, WithoutMutexLockSucceedsAtOnce)
{
    COSPSharedMemory block(UniqueName("QmNoMutex").c_str(), FALSE);
    // There is nothing to wait for, so even a wait of 0 succeeds, and without a block having been
    // created.
    EXPECT_TRUE(block.Lock(0));
    EXPECT_FALSE(block.HasTimedOut());
    block.Unlock();
}

}  // namespace shared_memory_test
