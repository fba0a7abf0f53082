#include "utility/scoped_lock.h"

#include <gtest/gtest.h>

#include <thread>

namespace scoped_lock_test {

TEST(ScopedLock, WithoutSectionDoesNothing)
{
    COSPCriticalSectionLock lock(nullptr);
    lock.Unlock();
    SUCCEED();
}

TEST(ScopedLock, HoldsUntilTheBlockEndsAndUnlocksOnce)
{
    CCriticalSection section;
    int counter = 0;
    std::thread other;
    {
        COSPCriticalSectionLock lock(&section);
        other = std::thread([&] {
            COSPCriticalSectionLock inner(&section);
            counter = counter * 10 + 2;
        });
        Sleep(20);  // the other thread now waits on the section
        counter = 1;
        lock.Unlock();
        lock.Unlock();  // a second call leaves nothing more
    }
    other.join();
    EXPECT_EQ(counter, 12);
    // The section is free again: this thread and another can take it.
    COSPCriticalSectionLock again(&section);
    again.Unlock();
    std::thread last([&] { COSPCriticalSectionLock taken(&section); });
    last.join();
}

}  // namespace scoped_lock_test
