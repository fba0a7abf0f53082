/*
 * Checks the Windows-style event, wait, thread and critical-section calls through what a caller
 * can see: return values, GetLastError and exit codes. State checks wait 0 or 10 ms, so a wrong
 * state shows up as a failed expectation and not as a hang. The thread tests park their workers on
 * a manual-reset event, look at the running state, then release all of them with one SetEvent and
 * wait for the end.
 */
#include "platform/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace sync_test {

// Owns one unnamed event and closes it at scope end, also when a failed ASSERT leaves the test
// early. The destructor closes whatever the struct holds, so hand out the handle member and do not
// copy the struct.
struct EventHandle {
    explicit EventHandle(BOOL manualReset, BOOL initial = FALSE) : handle(CreateEvent(nullptr, manualReset, initial, nullptr)) {}
    ~EventHandle() { CloseHandle(handle); }
    HANDLE handle;
};

// Thread body for the tests below. The parameter is the event handle itself, not a pointer to one.
// 42 differs both from STILL_ACTIVE and from the 0 that callers preset, so reading it back proves
// the exit code came from here.
DWORD WaitOnEventThenReturn(void* parameter)
{
    WaitForSingleObject(static_cast<HANDLE>(parameter), INFINITE);
    return 42;
}

TEST(SyncEvents, ManualResetStaysSignalledUntilReset)
{
    EventHandle event(TRUE);
    // A zero timeout polls the state without blocking.
    EXPECT_EQ(WaitForSingleObject(event.handle, 0), WAIT_TIMEOUT);
    ASSERT_TRUE(SetEvent(event.handle));
    EXPECT_EQ(WaitForSingleObject(event.handle, 0), WAIT_OBJECT_0);
    // The repeated wait shows that the first one did not consume the signal.
    EXPECT_EQ(WaitForSingleObject(event.handle, 0), WAIT_OBJECT_0);
    ASSERT_TRUE(ResetEvent(event.handle));
    EXPECT_EQ(WaitForSingleObject(event.handle, 10), WAIT_TIMEOUT);
}

TEST(SyncEvents, AutoResetReleasesOneWaitOnly)
{
    EventHandle event(FALSE, TRUE);
    // The event starts signalled, so this wait succeeds without a SetEvent and takes the signal
    // with it; the next one times out.
    EXPECT_EQ(WaitForSingleObject(event.handle, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event.handle, 0), WAIT_TIMEOUT);
}

TEST(SyncEvents, NamedEventsAreRefused)
{
    // Refusal has two parts that callers may rely on: a null handle and the error code.
    EXPECT_EQ(CreateEvent(nullptr, TRUE, FALSE, "Global\\Name"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

TEST(SyncWaits, WaitAnyGivesLowestSignalledIndex)
{
    EventHandle a(TRUE), b(FALSE), c(TRUE);
    HANDLE handles[] = {a.handle, b.handle, c.handle};
    EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_TIMEOUT);
    // c is signalled before b, so the index 1 expected next shows that array position decides, not
    // the order of signalling.
    SetEvent(c.handle);
    SetEvent(b.handle);
    EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_OBJECT_0 + 1);
    // b was auto-reset and is taken; c stays.
    EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_OBJECT_0 + 2);
}

TEST(SyncWaits, WaitAllTakesAutoResetEventsOnlyWhenAllAreSignalled)
{
    EventHandle manual(TRUE), automatic(FALSE);
    HANDLE handles[] = {manual.handle, automatic.handle};
    SetEvent(automatic.handle);
    // Only the auto-reset event is signalled here, so the wait-all has to fail without taking it.
    EXPECT_EQ(WaitForMultipleObjects(2, handles, TRUE, 0), WAIT_TIMEOUT);
    // The failed wait-all left the auto-reset event signalled.
    EXPECT_EQ(WaitForSingleObject(automatic.handle, 0), WAIT_OBJECT_0);
    SetEvent(automatic.handle);
    SetEvent(manual.handle);
    // A successful wait-all reports WAIT_OBJECT_0 for the whole set. It consumes the auto-reset
    // event and leaves the manual one signalled, as the two polls after it show.
    EXPECT_EQ(WaitForMultipleObjects(2, handles, TRUE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(automatic.handle, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(manual.handle, 0), WAIT_OBJECT_0);
}

TEST(SyncWaits, BadArgumentsFail)
{
    EventHandle event(TRUE, TRUE);
    // Created signalled, so a wait that still accepted the closed handle would succeed and be
    // noticed, not merely time out.
    HANDLE closed = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    ASSERT_TRUE(CloseHandle(closed));
    EXPECT_FALSE(CloseHandle(closed));

    struct Case {
        std::vector<HANDLE> handles;
        BOOL waitAll;
        DWORD error;
    };
    // In the second case the signalled event comes first, so the null handle behind it must be
    // found before index 0 can satisfy the wait. The fourth case names one event twice in a
    // wait-all, which is refused.
    const std::vector<Case> cases = {
        {{nullptr}, FALSE, ERROR_INVALID_HANDLE},
        {{event.handle, nullptr}, FALSE, ERROR_INVALID_HANDLE},
        {{closed}, FALSE, ERROR_INVALID_HANDLE},
        {{event.handle, event.handle}, TRUE, ERROR_INVALID_PARAMETER},
        {std::vector<HANDLE>(MAXIMUM_WAIT_OBJECTS + 1, event.handle), FALSE, ERROR_INVALID_PARAMETER},
        {{}, FALSE, ERROR_INVALID_PARAMETER},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Cleared for each case, so an error left by the previous case cannot pass for this one's.
        SetLastError(0);
        EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(c.handles.size()), c.handles.data(), c.waitAll, 0),
                  WAIT_FAILED)
            << "case " << i;
        EXPECT_EQ(GetLastError(), c.error) << "case " << i;
    }
    EXPECT_EQ(SetEvent(closed), FALSE);
    // 64 handles is the limit, not beyond it.
    std::vector<HANDLE> full(MAXIMUM_WAIT_OBJECTS, event.handle);
    // The array repeats one handle 64 times: duplicates are accepted when waiting for any, unlike
    // in the wait-all case above.
    EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS, full.data(), FALSE, 0), WAIT_OBJECT_0);
}

TEST(SyncThreads, ExitCodeIsStillActiveUntilTheThreadEnds)
{
    EventHandle release(TRUE);
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, WaitOnEventThenReturn, release.handle, 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    DWORD code = 0;
    // The call itself succeeds for a running thread; STILL_ACTIVE in the code is what tells that
    // it has not ended.
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(thread, 10), WAIT_TIMEOUT);
    SetEvent(release.handle);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    // An ended thread stays signalled.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(thread));
}

TEST(SyncThreads, ClosingTheHandleOfARunningThreadIsSafe)
{
    EventHandle release(TRUE);
    HANDLE thread = CreateThread(nullptr, 0, WaitOnEventThenReturn, release.handle, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    HANDLE watcher = thread;
    ASSERT_TRUE(CloseHandle(thread));
    // The stale value is refused at once, although its thread is still blocked on the event.
    EXPECT_EQ(WaitForSingleObject(watcher, 0), WAIT_FAILED);
    // A second thread that ends normally proves the first one ran on.
    HANDLE second = CreateThread(nullptr, 0, WaitOnEventThenReturn, release.handle, 0, nullptr);
    // The event is manual-reset, so this one call releases both threads.
    SetEvent(release.handle);
    EXPECT_EQ(WaitForSingleObject(second, INFINITE), WAIT_OBJECT_0);
    CloseHandle(second);
}

TEST(SyncThreads, WaitAllOnThreadsEndsWhenEveryThreadHasEnded)
{
    EventHandle release(TRUE);
    std::vector<HANDLE> threads;
    for (int i = 0; i < 4; ++i)
        threads.push_back(CreateThread(nullptr, 0, WaitOnEventThenReturn, release.handle, 0, nullptr));
    // No worker can have ended before the event is set, so this has to run into the timeout.
    EXPECT_EQ(WaitForMultipleObjects(4, threads.data(), TRUE, 10), WAIT_TIMEOUT);
    SetEvent(release.handle);
    EXPECT_EQ(WaitForMultipleObjects(4, threads.data(), TRUE, INFINITE), WAIT_OBJECT_0);
    for (HANDLE thread : threads)
        CloseHandle(thread);
}

TEST(SyncThreads, LoweringPriorityWorks)
{
    EventHandle release(TRUE);
    HANDLE thread = CreateThread(nullptr, 0, WaitOnEventThenReturn, release.handle, 0, nullptr);
    EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL));
    SetEvent(release.handle);
    WaitForSingleObject(thread, INFINITE);
    // By now the thread has ended, and the request would also raise its priority again; the call
    // is expected to fail.
    EXPECT_FALSE(SetThreadPriority(thread, THREAD_PRIORITY_NORMAL));
    CloseHandle(thread);
}

TEST(SyncCriticalSection, IsRecursiveAndExcludesOtherThreads)
{
    CCriticalSection section;
    section.Lock();
    // A non-recursive lock would hang here. Each Lock needs its own Unlock, hence the two at the
    // end.
    section.Lock();
    std::atomic<bool> otherGotIt{false};
    CRITICAL_SECTION raw;
    InitializeCriticalSection(&raw);
    EnterCriticalSection(&raw);
    // The attempt needs a second thread, because the owner would get in by recursion. Trying
    // instead of entering keeps the join from hanging while the section is held.
    std::thread other([&] {
        otherGotIt = TryEnterCriticalSection(&raw) != FALSE;
        if (otherGotIt)
            LeaveCriticalSection(&raw);
    });
    other.join();
    EXPECT_FALSE(otherGotIt);
    LeaveCriticalSection(&raw);
    // The same attempt after the release must succeed, which shows that the earlier refusal came
    // from ownership.
    std::thread again([&] {
        otherGotIt = TryEnterCriticalSection(&raw) != FALSE;
        if (otherGotIt)
            LeaveCriticalSection(&raw);
    });
    again.join();
    EXPECT_TRUE(otherGotIt);
    DeleteCriticalSection(&raw);
    section.Unlock();
    section.Unlock();
}

}  // namespace sync_test
