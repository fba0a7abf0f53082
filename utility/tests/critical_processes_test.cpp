/*
 * Tests a registry that counts nested runs of named processes and reports whether one is active.
 * Begin raises the count of a name and End lowers it, and an entry disappears once its count is
 * back at 0. The tests drive a local manager directly, except the marker test, which goes through
 * the shared one and must find it idle for its last check.
 */
#include "utility/critical_processes.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace critical_processes_test {

TEST(CriticalProcesses, NestedRunsAndRemovalOfTheEntry)
{
    COSPCriticalProcessManager manager;
    manager.Begin("Processing Images");
    manager.Begin("Processing Images");
    // Two runs minus one leaves a count of 1, so the entry must survive this End.
    manager.End("Processing Images");
    CString name;
    EXPECT_TRUE(manager.IsAnyActive(&name));
    EXPECT_EQ(name, "Processing Images");
    int index = -1;
    ASSERT_NE(manager.FindProcess("Processing Images", &index), nullptr);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(manager.GetCount("Processing Images"), 1);

    manager.End("Processing Images");
    EXPECT_EQ(manager.FindProcess("Processing Images"), nullptr);
    // The marker text shows that the name is not written when nothing is active.
    name = "unchanged";
    EXPECT_FALSE(manager.IsAnyActive(&name));
    EXPECT_EQ(name, "unchanged");
}

TEST(CriticalProcesses, EndOfAnUnknownNameChangesNothing)
{
    COSPCriticalProcessManager manager;
    manager.Begin("A");
    manager.End("a");  // names match exactly
    manager.End("B");
    EXPECT_EQ(manager.GetCount("A"), 1);
    EXPECT_EQ(manager.FindProcess("B"), nullptr);
    EXPECT_EQ(manager.FindProcess("a"), nullptr);
}

TEST(CriticalProcesses, DefaultProcessNeverGoesBelowZeroAndIsReportedFirst)
{
    COSPCriticalProcessManager manager;
    // An End without a Begin must not push the count to -1, or the later Begin would only bring it
    // back to 0.
    manager.End();
    manager.End("");
    EXPECT_EQ(manager.GetCount(), 0);
    EXPECT_FALSE(manager.IsAnyActive());

    manager.Begin("Export");
    manager.Begin("");
    CString name;
    ASSERT_TRUE(manager.IsAnyActive(&name));
    EXPECT_EQ(name, "Default Process");
    EXPECT_EQ(manager.FindProcess(""), nullptr);  // the default is not a named entry

    // Null, an empty name and no argument at all address the same default process.
    manager.End(nullptr);
    ASSERT_TRUE(manager.IsAnyActive(&name));
    EXPECT_EQ(name, "Export");
}

TEST(CriticalProcesses, FirstActiveInOrderOfFirstUse)
{
    COSPCriticalProcessManager manager;
    manager.Begin("First");
    manager.Begin("Second");
    manager.Begin("First");
    CString name;
    ASSERT_TRUE(manager.IsAnyActive(&name));
    EXPECT_EQ(name, "First");
    manager.End("First");
    manager.End("First");
    ASSERT_TRUE(manager.IsAnyActive(&name));
    EXPECT_EQ(name, "Second");
    int index = -1;
    ASSERT_NE(manager.FindProcess("Second", &index), nullptr);
    // Removing "First" moved "Second" from index 1 to 0, so an index does not stay valid across an
    // End.
    EXPECT_EQ(index, 0);
    manager.RemoveAll();
    EXPECT_FALSE(manager.IsAnyActive());
}

TEST(CriticalProcesses, ScopedMarkerUsesTheProcessWideManager)
{
    COSPCriticalProcessManager& manager = OSPGetCriticalProcessManager();
    {
        COSPCriticalProcess outer("Processing Images");
        EXPECT_TRUE(outer.m_active);
        {
            COSPCriticalProcess inner("Processing Images");
            EXPECT_EQ(manager.GetCount("Processing Images"), 2);
        }
        CString name;
        ASSERT_TRUE(manager.IsAnyActive(&name));
        EXPECT_EQ(name, "Processing Images");
    }
    EXPECT_EQ(manager.FindProcess("Processing Images"), nullptr);
    EXPECT_FALSE(manager.IsAnyActive());
}

TEST(CriticalProcesses, ConcurrentRunsBalance)
{
    COSPCriticalProcessManager manager;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&manager, t] {
            // Two threads share each name, so an entry can be created or removed while the other
            // thread is using it.
            const char* name = (t % 2) ? "Odd" : "Even";
            for (int i = 0; i < 2000; ++i) {
                manager.Begin(name);
                manager.Begin(nullptr);
                manager.End(nullptr);
                manager.End(name);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // A lost increment or decrement would leave a wrong count behind.
    EXPECT_FALSE(manager.IsAnyActive());
    EXPECT_EQ(manager.FindProcess("Odd"), nullptr);
    EXPECT_EQ(manager.FindProcess("Even"), nullptr);
}

}  // namespace critical_processes_test
