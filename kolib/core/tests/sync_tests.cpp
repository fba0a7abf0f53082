// In-process synchronisation objects, cancellation tokens and queues through
// their exports and interfaces.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "Ko/Ko.h"
#include "cancellation_token.h"
#include "concurrent_queue.h"
#include "sync_objects.h"
#include "sync_test_objects.h"

namespace sync_tests {

using kotest::Adopt;
using namespace std::chrono_literals;

// Long enough for a thread that wrongly got through to have shown it.
constexpr auto kSettle = 50ms;

// Expects creation to succeed and hands the caller the only reference this helper holds. The
// expectation doesn't stop the test, so after a failed creation the caller gets whatever the
// export left in the handle.
Ko::Handle<Ko::IMutex> NewSemaphore(UINT maximum)
{
    Ko::Handle<Ko::IMutex> semaphore;
    EXPECT_EQ(Ko_CreateSemaphore(nullptr, maximum, semaphore.ReleaseAndGetAddressOf()), S_OK);
    return semaphore;
}

Ko::Handle<Ko::ISignal> NewSignal(bool manualReset)
{
    Ko::Handle<Ko::ISignal> signal;
    EXPECT_EQ(Ko_CreateSignal(nullptr, manualReset, signal.ReleaseAndGetAddressOf()), S_OK);
    return signal;
}

// Each attempt runs on a second thread that is joined at once. The mutex is therefore tried across
// threads, never twice by its holder, and `other` can be read without an atomic.
TEST(SyncMutex, TryLockOnAHeldMutexFromAnotherThreadIsBusy)
{
    Ko::Handle<Ko::IMutex> mutex;
    ASSERT_EQ(Ko_CreateMutex(nullptr, mutex.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_NE(dynamic_cast<Vu::Mutex*>(mutex.Get()), nullptr);
    ASSERT_EQ(mutex->Lock(), S_OK);
    // Starts as the opposite of the expected S_FALSE, so the check can't pass unless the thread
    // stored its result.
    HRESULT other = S_OK;
    std::thread([&] { other = mutex->TryLock(); }).join();
    EXPECT_EQ(other, S_FALSE);
    EXPECT_EQ(mutex->Unlock(), S_OK);
    // The thread that takes the mutex also gives it back, because ownership belongs to the locking
    // thread.
    std::thread([&] {
        other = mutex->TryLock();
        mutex->Unlock();
    }).join();
    EXPECT_EQ(other, S_OK);
}

// Goes through both modes in turn. A shared holder admits another shared holder but no exclusive
// one, and an exclusive holder turns shared ones away. One Unlock method ends either kind of hold.
TEST(SyncSharedMutex, SharedHoldersExcludeOnlyTheExclusiveSide)
{
    Ko::Handle<Ko::ISharedMutex> lock;
    ASSERT_EQ(Ko_CreateSharedMutex(nullptr, lock.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(lock->Lock(), S_OK);
    // Both results start as the opposite of what is expected below, so a value that was never
    // written shows up as a failure.
    HRESULT shared = S_FALSE;
    HRESULT exclusive = S_OK;
    std::thread([&] {
        shared = lock->TryLock();
        // Tried while this thread and the test thread may both hold the shared side. The shared
        // hold is given back only afterwards, and only if it was granted.
        exclusive = lock->TryLockExclusive();
        if (shared == S_OK)
            lock->Unlock();
    }).join();
    EXPECT_EQ(shared, S_OK);
    EXPECT_EQ(exclusive, S_FALSE);
    EXPECT_EQ(lock->Unlock(), S_OK);

    ASSERT_EQ(lock->LockExclusive(), S_OK);
    std::thread([&] { shared = lock->TryLock(); }).join();
    EXPECT_EQ(shared, S_FALSE);
    EXPECT_EQ(lock->Unlock(), S_OK);  // releases the exclusive side
    // `exclusive` still holds S_FALSE from the first part, so S_OK here can only come from this
    // attempt. It also shows that the Unlock before it really ended the exclusive hold.
    std::thread([&] {
        exclusive = lock->TryLockExclusive();
        lock->Unlock();
    }).join();
    EXPECT_EQ(exclusive, S_OK);
}

// The early Unlock must leave the state unchanged. The exclusive lock taken afterwards would be
// refused if a holder count had gone wrong.
TEST(SyncSharedMutex, UnlockBeforeAnyLockDoesNothing)
{
    Ko::Handle<Ko::ISharedMutex> lock;
    ASSERT_EQ(Ko_CreateSharedMutex(nullptr, lock.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(lock->Unlock(), S_OK);
    EXPECT_EQ(lock->TryLockExclusive(), S_OK);
    EXPECT_EQ(lock->Unlock(), S_OK);
}

TEST(SyncSemaphore, MaximumThreeGrantsThreeLocksAndTheFourthWaitsForAnUnlock)
{
    Ko::Handle<Ko::IMutex> semaphore = NewSemaphore(3);
    ASSERT_NE(dynamic_cast<Vu::Semaphore*>(semaphore.Get()), nullptr);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(semaphore->Lock(), S_OK);
    // The three locks above used up all three places, so a fourth attempt is refused at once, even
    // on the thread that took the others.
    EXPECT_EQ(semaphore->TryLock(), S_FALSE);

    std::atomic<bool> fourth{false};
    std::thread waiter([&] {
        // Blocks until the test thread gives a place back. Unlike a mutex, a semaphore has no
        // owner, so one thread may unlock what another will then lock.
        semaphore->Lock();
        fourth = true;
    });
    std::this_thread::sleep_for(kSettle);
    // The flag is set after Lock returns, so false here means the waiter hasn't been let through.
    // It would also be false if the thread had not started yet, which the sleep makes unlikely.
    EXPECT_FALSE(fourth.load());
    EXPECT_EQ(semaphore->Unlock(), S_OK);
    waiter.join();
    EXPECT_TRUE(fourth.load());
}

// The maximum chooses the implementation: 1 yields the plain mutex class, while 3 in the test
// above yields the semaphore class. A maximum of 0 is refused before the out pointer is written.
TEST(SyncSemaphore, MaximumOneIsAMutexAndZeroIsRefused)
{
    Ko::Handle<Ko::IMutex> one = NewSemaphore(1);
    EXPECT_NE(dynamic_cast<Vu::Mutex*>(one.Get()), nullptr);

    // A marker address that is compared but never dereferenced. It sits in a raw pointer because a
    // handle would call Release on it when destroyed.
    Ko::IMutex* untouched = reinterpret_cast<Ko::IMutex*>(0x1234);
    EXPECT_EQ(Ko_CreateSemaphore(nullptr, 0, &untouched), E_INVALIDARG);
    EXPECT_EQ(kotest::RecordedError(), E_INVALIDARG);
    EXPECT_EQ(untouched, reinterpret_cast<Ko::IMutex*>(0x1234));
}

// Unlock adds a place even when none is taken. With a maximum of 2, one early Unlock makes 3
// places, so three attempts succeed and the fourth is refused.
TEST(SyncSemaphore, UnlockIsNotCheckedAgainstTheMaximum)
{
    Ko::Handle<Ko::IMutex> semaphore = NewSemaphore(2);
    EXPECT_EQ(semaphore->Unlock(), S_OK);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(semaphore->TryLock(), S_OK) << i;
    EXPECT_EQ(semaphore->TryLock(), S_FALSE);
}

TEST(SyncSignal, ZeroPollsAndInfiniteReturnsOnlyAfterSet)
{
    Ko::Handle<Ko::ISignal> signal = NewSignal(false);
    // A time of 0 doesn't wait and only reports the state. The 20 ms wait on the next line really
    // waits, and reports a timeout with the same S_FALSE.
    EXPECT_EQ(signal->Wait(0), S_FALSE);
    EXPECT_EQ(signal->Wait(20), S_FALSE);

    std::atomic<bool> released{false};
    std::thread waiter([&] {
        EXPECT_EQ(signal->Wait(INFINITE), S_OK);
        released = true;
    });
    std::this_thread::sleep_for(kSettle);
    EXPECT_FALSE(released.load());
    // Works whether or not the waiter has reached Wait yet, because the signal stays set until a
    // wait takes it.
    EXPECT_EQ(signal->Set(), S_OK);
    waiter.join();
    EXPECT_TRUE(released.load());
    EXPECT_EQ(signal->Wait(0), S_FALSE);  // the waiter took the automatic-reset signal
}

TEST(SyncSignal, TimesAboveTenDaysNeverTimeOut)
{
    Ko::Handle<Ko::ISignal> signal = NewSignal(true);
    std::atomic<bool> released{false};
    std::thread waiter([&] {
        // One above the limit must be handled like INFINITE. The settle time catches a wait that
        // returns early, for example through a wrapped duration, and Set then ends the wait so
        // that the thread can be joined.
        EXPECT_EQ(signal->Wait(Vu::kLongestTimedWait + 1), S_OK);
        released = true;
    });
    std::this_thread::sleep_for(kSettle);
    EXPECT_FALSE(released.load());
    signal->Set();
    waiter.join();
}

// Two waiters on one signal; returns how many were released by one Set.
int ReleasedByOneSet(Ko::ISignal* signal, std::atomic<int>& released, std::vector<std::thread>& waiters)
{
    // The threads are left unjoined for the caller, since with an automatic reset one of them is
    // still blocked on return. The caller must set the signal until both are through, and join
    // them before `signal` and `released` go away.
    for (int i = 0; i < 2; ++i) {
        waiters.emplace_back([signal, &released] {
            signal->Wait(INFINITE);
            released.fetch_add(1);
        });
    }
    // Gives both threads time to be inside Wait, so that the single Set meets two waiters.
    std::this_thread::sleep_for(kSettle);
    signal->Set();
    // Waits four settle times, 200 ms, so that a second waiter that was wrongly released has time
    // to be counted.
    std::this_thread::sleep_for(4 * kSettle);
    return released.load();
}

TEST(SyncSignal, AnAutomaticResetSignalReleasesOneOfTwoWaiters)
{
    Ko::Handle<Ko::ISignal> signal = NewSignal(false);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    EXPECT_EQ(ReleasedByOneSet(signal.Get(), released, waiters), 1);
    // The released waiter consumed the signal, so nothing is left for a poll, although the other
    // thread is still waiting.
    EXPECT_EQ(signal->Wait(0), S_FALSE);
    // Frees the second waiter. Without this Set the joins below would never return.
    signal->Set();
    for (std::thread& t : waiters)
        t.join();
    EXPECT_EQ(released.load(), 2);
}

TEST(SyncSignal, AManualResetSignalReleasesBothAndStaysSignalledUntilReset)
{
    Ko::Handle<Ko::ISignal> signal = NewSignal(true);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    EXPECT_EQ(ReleasedByOneSet(signal.Get(), released, waiters), 2);
    for (std::thread& t : waiters)
        t.join();
    // Neither the two waits nor this poll clears a manual-reset signal; only Reset does.
    EXPECT_EQ(signal->Wait(0), S_OK);
    EXPECT_EQ(signal->Reset(), S_OK);
    EXPECT_EQ(signal->Wait(0), S_FALSE);
}

// Gives each test a new token and a log to which the sinks add their numbers, so the log shows
// both which sinks were called and in what order.
class SyncCancellation : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Ko_CreateCancellationToken(m_token.ReleaseAndGetAddressOf()), S_OK); }

    // Registers a new sink that writes `number` to the shared log. The returned handle is the
    // test's own reference, needed to unadvise the sink or give it an action. It may be dropped,
    // because the token holds a reference of its own.
    Ko::Handle<kotest::CancelSink> Advise(int number)
    {
        Ko::Handle<kotest::CancelSink> sink = Adopt(new kotest::CancelSink(number, &m_log));
        EXPECT_EQ(Source()->Advise(static_cast<Ko::ICancellationEvent*>(sink.Get())), S_OK);
        return sink;
    }
    // Asks the token for its event source side. The reference lasts only as long as the returned
    // handle, usually one statement, so it doesn't keep the token alive in the test that destroys
    // it.
    Ko::Handle<Ko::IEventSource> Source()
    {
        Ko::Handle<Ko::IEventSource> source;
        EXPECT_EQ(m_token->QueryInterface(Ko::IEventSource::IID, reinterpret_cast<void**>(source.ReleaseAndGetAddressOf())),
                  S_OK);
        return source;
    }

    Ko::Handle<Ko::ICancellationToken> m_token;
    std::vector<int> m_log;
};

// The return value tells the first Cancel, S_OK, from a repeated one, S_FALSE. The unchanged log
// proves that the repeat called no sink again.
TEST_F(SyncCancellation, CancelTwiceCallsEverySinkOnceAndThenReturnsOne)
{
    auto first = Advise(1);
    auto second = Advise(2);
    EXPECT_FALSE(m_token->IsCancelled());
    EXPECT_EQ(m_token->Cancel(), S_OK);
    EXPECT_TRUE(m_token->IsCancelled());
    EXPECT_EQ(m_log, (std::vector<int>{1, 2}));
    EXPECT_EQ(m_token->Cancel(), S_FALSE);
    EXPECT_EQ(m_log, (std::vector<int>{1, 2}));
}

TEST_F(SyncCancellation, ElevenSinksAreAllCalledInAdvisingOrder)
{
    std::vector<Ko::Handle<kotest::CancelSink>> sinks;
    std::vector<int> expected;
    // Advises sinks 0 to 12, so the list of sinks has to grow several entries long without losing
    // or reordering one.
    for (int i = 0; i < 13; ++i) {
        sinks.push_back(Advise(i));
        expected.push_back(i);
    }
    m_token->Cancel();
    EXPECT_EQ(m_log, expected);
}

TEST_F(SyncCancellation, UnadviseRemovesASinkAndAnUnknownSinkGivesOne)
{
    auto first = Advise(1);
    auto second = Advise(2);
    // Never advised, but it writes to the same log, so a 9 would appear there if the token called
    // it.
    Ko::Handle<kotest::CancelSink> stranger = Adopt(new kotest::CancelSink(9, &m_log));
    EXPECT_EQ(Source()->Unadvise(static_cast<Ko::ICancellationEvent*>(stranger.Get())), S_FALSE);
    // Null is accepted as nothing to remove and gives S_OK, unlike a real object that isn't
    // advised, which gives S_FALSE.
    EXPECT_EQ(Source()->Unadvise(nullptr), S_OK);
    EXPECT_EQ(Source()->Unadvise(static_cast<Ko::ICancellationEvent*>(first.Get())), S_OK);
    // The first removal already took the sink out, so a repeat is treated like an unknown sink.
    EXPECT_EQ(Source()->Unadvise(static_cast<Ko::ICancellationEvent*>(first.Get())), S_FALSE);
    m_token->Cancel();
    EXPECT_EQ(m_log, (std::vector<int>{2}));
}

// Null is a bad argument, while a valid object that doesn't answer the sink interface passes on
// the failed query as E_NOINTERFACE. The mutex serves as such an object.
TEST_F(SyncCancellation, AdviseRefusesNullAndObjectsWithoutTheSinkInterface)
{
    EXPECT_EQ(Source()->Advise(nullptr), E_INVALIDARG);
    Ko::Handle<Ko::IMutex> notASink;
    ASSERT_EQ(Ko_CreateMutex(nullptr, notASink.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(Source()->Advise(notASink.Get()), E_NOINTERFACE);
}

// Changes the list of sinks from inside a notification. Sink 2 is removed but still called, and
// sink 4 is added but not called, so the log must read 1, 2, 3.
TEST_F(SyncCancellation, SinksMayUnadviseAndCancelDuringTheNotification)
{
    auto first = Advise(1);
    auto second = Advise(2);
    auto third = Advise(3);
    first->SetAction([&](Ko::ICancellationToken* token) {
        // The walk goes on over the snapshot; the nested Cancel is refused.
        EXPECT_EQ(Source()->Unadvise(static_cast<Ko::ICancellationEvent*>(second.Get())), S_OK);
        EXPECT_EQ(token->Cancel(), S_FALSE);
        Advise(4);
    });
    EXPECT_EQ(m_token->Cancel(), S_OK);
    EXPECT_EQ(m_log, (std::vector<int>{1, 2, 3}));
}

// The exception must not leave Cancel, which still returns S_OK and goes on to sink 2. The failed
// sink is dropped from the list, so unadvising it afterwards finds nothing. Its 1 is in the log
// because it is recorded before the action throws.
TEST_F(SyncCancellation, ASinkThatThrowsIsUnadvisedAndTheOthersStillRun)
{
    auto first = Advise(1);
    auto second = Advise(2);
    first->SetAction([](Ko::ICancellationToken*) { throw std::runtime_error("sink failed"); });
    EXPECT_EQ(m_token->Cancel(), S_OK);
    EXPECT_EQ(m_log, (std::vector<int>{1, 2}));
    EXPECT_EQ(Source()->Unadvise(static_cast<Ko::ICancellationEvent*>(first.Get())), S_FALSE);
}

TEST_F(SyncCancellation, TheTokenReleasesItsSinksWhenDestroyed)
{
    // Counts sink destructions. It stays at 0 after the inner scope, where the test's handle is
    // gone and only the token's reference remains.
    std::atomic<int> destroyed{0};
    {
        Ko::Handle<kotest::CancelSink> sink = Adopt(new kotest::CancelSink(1, &m_log, &destroyed));
        ASSERT_EQ(Source()->Advise(static_cast<Ko::ICancellationEvent*>(sink.Get())), S_OK);
    }
    EXPECT_EQ(destroyed.load(), 0);
    // Drops the last reference to the token, which must give up its sinks before this statement
    // ends.
    m_token = nullptr;
    EXPECT_EQ(destroyed.load(), 1);
}

TEST(SyncCancellationToken, AnswersItsTwoInterfacesAndIUnknown)
{
    Ko::Handle<Ko::ICancellationToken> token;
    ASSERT_EQ(Ko_CreateCancellationToken(token.ReleaseAndGetAddressOf()), S_OK);
    for (const GUID* iid : {&Ko::ICancellationToken::IID, &Ko::IEventSource::IID, &IUnknown::IID}) {
        void* out = nullptr;
        EXPECT_EQ(token->QueryInterface(*iid, &out), S_OK);
        // A successful query hands out a reference that the caller has to release, or the token
        // would outlive the test.
        static_cast<IUnknown*>(out)->Release();
    }
    void* out = nullptr;
    EXPECT_EQ(token->QueryInterface(Ko::IMutex::IID, &out), E_NOINTERFACE);
}

// A capacity of 0 asks for a queue without a limit. Any other value is the number of items it
// holds before Push blocks.
Ko::Handle<Ko::IConcurrentQueue> NewQueue(UINT capacity)
{
    Ko::Handle<Ko::IConcurrentQueue> queue;
    EXPECT_EQ(Ko_CreateConcurrentQueue(capacity, queue.ReleaseAndGetAddressOf()), S_OK);
    return queue;
}

// The parameter is the queue's capacity, so each test below runs against both the unbounded and
// the bounded queue.
class SyncQueue : public ::testing::TestWithParam<UINT> {};

TEST_P(SyncQueue, TryPopOnEmptyGivesOneAndItemsComeOutInPushOrder)
{
    Ko::Handle<Ko::IConcurrentQueue> queue = NewQueue(GetParam());
    // A marker value: a TryPop that finds nothing must leave it as it was.
    uintptr_t item = 77;
    EXPECT_EQ(queue->TryPop(&item), S_FALSE);
    EXPECT_EQ(item, 77u);
    // Pushes on the same thread that pops later, so all three items must fit at once. A bounded
    // queue with a capacity below 3 would block here for good.
    for (uintptr_t i = 1; i <= 3; ++i)
        ASSERT_EQ(queue->Push(i * 10), S_OK);
    EXPECT_EQ(queue->Pop(&item), S_OK);
    EXPECT_EQ(item, 10u);
    EXPECT_EQ(queue->TryPop(&item), S_OK);
    EXPECT_EQ(item, 20u);
    EXPECT_EQ(queue->Pop(&item), S_OK);
    EXPECT_EQ(item, 30u);
    EXPECT_EQ(queue->TryPop(&item), S_FALSE);
    EXPECT_EQ(queue->TryPop(nullptr), E_INVALIDARG);
}

TEST_P(SyncQueue, PopWaitsForAPush)
{
    Ko::Handle<Ko::IConcurrentQueue> queue = NewQueue(GetParam());
    // Zero stands for nothing popped yet, which is why the pushed item must have another value.
    std::atomic<uintptr_t> popped{0};
    std::thread consumer([&] {
        uintptr_t item = 0;
        queue->Pop(&item);
        popped = item;
    });
    std::this_thread::sleep_for(kSettle);
    EXPECT_EQ(popped.load(), 0u);
    queue->Push(5);
    consumer.join();
    EXPECT_EQ(popped.load(), 5u);
}

// Capacity 3 is just enough for the three pushes made without a pop in between.
INSTANTIATE_TEST_SUITE_P(UnboundedAndBounded, SyncQueue, ::testing::Values(0u, 3u));

TEST(SyncBoundedQueue, CapacityOneBlocksTheSecondPushUntilAPop)
{
    Ko::Handle<Ko::IConcurrentQueue> queue = NewQueue(1);
    EXPECT_NE(dynamic_cast<Vu::BoundedConcurrentQueue*>(queue.Get()), nullptr);
    // Fills the only slot, so the producer's push of 2 has to wait.
    ASSERT_EQ(queue->Push(1), S_OK);
    std::atomic<bool> pushed{false};
    std::thread producer([&] {
        queue->Push(2);
        pushed = true;
    });
    std::this_thread::sleep_for(kSettle);
    EXPECT_FALSE(pushed.load());
    uintptr_t item = 0;
    // Frees the slot, which lets the producer's Push return. The join below depends on it.
    EXPECT_EQ(queue->Pop(&item), S_OK);
    EXPECT_EQ(item, 1u);
    producer.join();
    EXPECT_TRUE(pushed.load());
    EXPECT_EQ(queue->Pop(&item), S_OK);
    EXPECT_EQ(item, 2u);
}

TEST(SyncQueueThreads, EveryItemPushedByManyThreadsIsPoppedOnce)
{
    // With room for 8 items and 8000 to come, producers keep blocking on a full queue and the
    // popping thread on an empty one, so both kinds of waiting are exercised.
    Ko::Handle<Ko::IConcurrentQueue> queue = NewQueue(8);
    constexpr int kProducers = 4;
    constexpr int kEach = 2000;
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < kEach; ++i)
                queue->Push(static_cast<uintptr_t>(p * kEach + i + 1));
        });
    }
    // Indexed by item value. Producer p pushes p * 2000 + 1 to p * 2000 + 2000, so the values run
    // from 1 to 8000 without overlap and index 0 stays unused.
    std::vector<int> seen(kProducers * kEach + 1, 0);
    // Pops exactly as many items as are pushed; one more Pop would wait forever. The producers are
    // joined only after this loop, since they can't finish while the queue is full.
    for (int n = 0; n < kProducers * kEach; ++n) {
        uintptr_t item = 0;
        ASSERT_EQ(queue->Pop(&item), S_OK);
        ++seen[item];
    }
    for (std::thread& t : producers)
        t.join();
    for (size_t i = 1; i < seen.size(); ++i)
        ASSERT_EQ(seen[i], 1) << i;
}

TEST(SyncExports, SharedMutexWithANameIsNotImplementedAndLeavesOutUntouched)
{
    KoString* name = nullptr;
    // The only purpose of the name is to ask for a named shared mutex. The test owns the string
    // and frees it at the end.
    ASSERT_EQ(Ko_CreateString("lock", 4, &name), S_OK);
    Ko::ISharedMutex* untouched = reinterpret_cast<Ko::ISharedMutex*>(0x4321);
    EXPECT_EQ(Ko_CreateSharedMutex(name, &untouched), E_NOTIMPL);
    EXPECT_EQ(kotest::RecordedError(), E_NOTIMPL);
    EXPECT_EQ(untouched, reinterpret_cast<Ko::ISharedMutex*>(0x4321));
    Ko_FreeString(name);
}

// Every export of this family with its required out pointer missing.
TEST(SyncExports, MissingRequiredPointersGiveInvalidArgRecorded)
{
    // The other arguments are chosen so that they aren't the reason for the refusal: the semaphore
    // maximum is 2, not the refused 0, and a timer may be created without a sink. For Ko_QueueWork
    // the missing pointer is the callback.
    const std::vector<std::pair<const char*, std::function<HRESULT()>>> calls = {
        {"Ko_CreateMutex", [] { return Ko_CreateMutex(nullptr, nullptr); }},
        {"Ko_CreateSharedMutex", [] { return Ko_CreateSharedMutex(nullptr, nullptr); }},
        {"Ko_CreateSemaphore", [] { return Ko_CreateSemaphore(nullptr, 2, nullptr); }},
        {"Ko_CreateSignal", [] { return Ko_CreateSignal(nullptr, TRUE, nullptr); }},
        {"Ko_CreateCancellationToken", [] { return Ko_CreateCancellationToken(nullptr); }},
        {"Ko_CreateConcurrentQueue", [] { return Ko_CreateConcurrentQueue(0, nullptr); }},
        {"Ko_CreateTimer", [] { return Ko_CreateTimer(nullptr, nullptr); }},
        {"Ko_QueueWork", [] { return Ko_QueueWork(nullptr, 0, nullptr); }},
        {"Ko_CreateSharedBuffer", [] { return Ko_CreateSharedBuffer(nullptr, 1, nullptr); }},
        {"Ko_OpenSharedBuffer", [] { return Ko_OpenSharedBuffer(nullptr, nullptr); }},
        {"Ko_UrlEncode", [] { return Ko_UrlEncode(nullptr, 0, nullptr); }},
        {"Ko_UrlDecode", [] { return Ko_UrlDecode(nullptr, 0, nullptr); }},
    };
    for (const auto& [name, call] : calls) {
        // Resets the recorded error before each call, so that E_INVALIDARG left by the previous
        // entry can't satisfy the check.
        Ko_SetError(S_OK, nullptr);
        EXPECT_EQ(call(), E_INVALIDARG) << name;
        EXPECT_EQ(kotest::RecordedError(), E_INVALIDARG) << name;
    }
}

}  // namespace sync_tests
