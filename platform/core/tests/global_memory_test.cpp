/*
 * Checks the lock counting, size reporting and failure answers of the Win32 global memory calls.
 * GlobalFree signals success with null, so the tests compare its result with nullptr.
 */
#include "platform/global_memory.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(GlobalMemory, LocksCountAndTheLastUnlockAnswersFalse)
{
    HGLOBAL block = GlobalAlloc(GHND, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 16u);
    auto* first = static_cast<unsigned char*>(GlobalLock(block));
    auto* second = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_EQ(first, second);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(first[i], 0) << "zero-initialised byte " << i;
    // Two locks are outstanding: the first unlock leaves one and answers true, the second reaches
    // zero and answers false. That false is therefore no failure.
    EXPECT_TRUE(GlobalUnlock(block));
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_FALSE(GlobalUnlock(block)) << "unlocking an unlocked block";
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(GlobalMemory, NullAndForeignPointersAreNoBlocks)
{
    EXPECT_EQ(GlobalLock(nullptr), nullptr);
    EXPECT_EQ(GlobalSize(nullptr), 0u);
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
    alignas(16) unsigned char notABlock[64] = {};
    // The array is readable memory, not a null pointer, so the refusal has to come from
    // recognising that GlobalAlloc did not supply it.
    EXPECT_EQ(GlobalLock(notABlock), nullptr);
    EXPECT_EQ(GlobalFree(notABlock), static_cast<HGLOBAL>(notABlock)) << "a failed free hands the pointer back";
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, SIZE_MAX), nullptr);
}

TEST(GlobalMemory, ZeroByteBlocksExist)
{
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 0u);
    EXPECT_NE(GlobalLock(block), nullptr);
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GlobalFree(block), nullptr);
}
