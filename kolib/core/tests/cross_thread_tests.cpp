// Pool work, timers and queues used together from many threads, and named
// objects used by several threads of one process: what each thread hands to
// another must arrive once, whole, and without a data race (scripts/tsan
// runs the *AcrossThreads* suites under ThreadSanitizer).
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Ko/Ko.h"
#include "sync_test_objects.h"

namespace cross_thread_tests {

using kotest::Adopt;

constexpr int kWorkItems = 24;

// A timer sink that pushes its item to a queue when the timer is due.
class QueueingSink final : public Ko::Object<QueueingSink, Ko::ITimerEvents> {
public:
    QueueingSink(Ko::Handle<Ko::IConcurrentQueue> queue, uintptr_t item) : m_queue(std::move(queue)), m_item(item) {}
    void OnTimer(Ko::ITimer*) override { EXPECT_EQ(m_queue->Push(m_item), S_OK); }

private:
    Ko::Handle<Ko::IConcurrentQueue> m_queue;
    uintptr_t m_item;
};

Ko::DateTime InMilliseconds(int64_t milliseconds)
{
    Ko::DateTime now;
    EXPECT_EQ(Ko_GetCurrentDateTime(1, &now), S_OK);
    return Ko::DateTime{(now.Ticks() + static_cast<uint64_t>(milliseconds) * 10000) | Ko::DateTime::UtcKind};
}

// What the work items share: the queue they push to and the slots where
// each leaves its timer (each item writes its own slot only).
struct Shared {
    Ko::Handle<Ko::IConcurrentQueue> queue;
    std::array<Ko::Handle<Ko::ITimer>, kWorkItems> timers;
    Ko::Handle<Ko::ITimer> contested;  // armed and cancelled by every item
};

void RunItem(Ko::IThreadContext*, uintptr_t argument)
{
    auto* shared = reinterpret_cast<Shared*>(argument >> 8);
    const uintptr_t index = argument & 0xFF;
    Ko::Handle<QueueingSink> sink = Adopt(new QueueingSink(shared->queue, 1000 + index));
    Ko::Handle<Ko::ITimer> timer;
    ASSERT_EQ(Ko_CreateTimer(sink.Get(), timer.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(timer->SetDueTime(InMilliseconds(static_cast<int64_t>(index % 7))), S_OK);
    shared->timers[index] = timer;
    for (int round = 0; round < 20; ++round) {
        EXPECT_EQ(shared->contested->SetDueTime(InMilliseconds(60000)), S_OK);
        shared->contested->Cancel();
        Ko::DateTime due;
        shared->contested->GetDueTime(&due);
    }
    EXPECT_EQ(shared->queue->Push(index), S_OK);
}

TEST(WorkTimersAndQueues, ItemsQueuedFromManyThreadsArmTimersWhoseCallsAllArriveAcrossThreads)
{
    // Aligned so that the item's index fits in the argument's low byte.
    alignas(256) static Shared shared;
    ASSERT_EQ(Ko_CreateConcurrentQueue(4, shared.queue.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(Ko_CreateTimer(nullptr, shared.contested.ReleaseAndGetAddressOf()), S_OK);
    std::vector<std::thread> queuers;
    for (int t = 0; t < 4; ++t)
        queuers.emplace_back([t] {
            for (int i = t; i < kWorkItems; i += 4)
                ASSERT_EQ(Ko_QueueWork(&RunItem, reinterpret_cast<uintptr_t>(&shared) << 8 | static_cast<uintptr_t>(i),
                                       nullptr),
                          S_OK);
        });
    // The bounded queue makes the items and timers wait for this reader.
    std::vector<int> fromWork(kWorkItems, 0), fromTimers(kWorkItems, 0);
    for (int n = 0; n < 2 * kWorkItems; ++n) {
        uintptr_t item = 0;
        ASSERT_EQ(shared.queue->Pop(&item), S_OK);
        if (item >= 1000)
            ++fromTimers.at(item - 1000);
        else
            ++fromWork.at(item);
    }
    for (std::thread& t : queuers)
        t.join();
    EXPECT_EQ(fromWork, std::vector<int>(kWorkItems, 1));
    EXPECT_EQ(fromTimers, std::vector<int>(kWorkItems, 1));
    uintptr_t extra = 0;
    EXPECT_EQ(shared.queue->TryPop(&extra), S_FALSE);
    Ko::DateTime due;
    EXPECT_EQ(shared.contested->GetDueTime(&due), S_OK) << "the last cancel leaves it unarmed";
    for (auto& timer : shared.timers)
        timer = nullptr;
    shared.contested = nullptr;
    shared.queue = nullptr;
}

// A library string that lives as long as the test needs it.
class Name {
public:
    explicit Name(const std::string& text)
    {
        const std::string unique = text + "." + std::to_string(getpid());
        Ko_CreateString(unique.data(), static_cast<UINT>(unique.size()), &m_string);
    }
    ~Name() { Ko_FreeString(m_string); }
    KoString* Get() const { return m_string; }

private:
    KoString* m_string = nullptr;
};

// Counts under the named mutex from several threads; each thread opens the
// name itself when `ownOpen`, else all share one opened object.
int CountUnderNamedMutex(const Name& name, bool ownOpen)
{
    int counter = 0;  // guarded only by the named mutex
    Ko::Handle<Ko::IMutex> shared;
    EXPECT_EQ(Ko_CreateMutex(name.Get(), shared.ReleaseAndGetAddressOf()), S_OK);
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&] {
            Ko::Handle<Ko::IMutex> mutex = shared;
            if (ownOpen) {
                EXPECT_EQ(Ko_CreateMutex(name.Get(), mutex.ReleaseAndGetAddressOf()), S_OK);
            }
            for (int i = 0; i < 200; ++i) {
                ASSERT_EQ(mutex->Lock(), S_OK);
                const int seen = counter;
                std::this_thread::yield();
                counter = seen + 1;
                ASSERT_EQ(mutex->Unlock(), S_OK);
            }
        });
    for (std::thread& t : threads)
        t.join();
    return counter;
}

TEST(NamedObjectsAcrossThreads, ThreadsSharingOneNamedMutexExcludeOneAnother)
{
    EXPECT_EQ(CountUnderNamedMutex(Name("qm-cross-thread-shared-mutex"), false), 1200);
}

// Each thread maps the kernel object on its own, at its own address: the
// exclusion holds, but ThreadSanitizer cannot tie the mappings together, so
// this one stays out of scripts/tsan (its suite name does not match there).
TEST(NamedObjectsOpenedPerThread, ThreadsThatOpenOneNamedMutexEachExcludeOneAnother)
{
    EXPECT_EQ(CountUnderNamedMutex(Name("qm-cross-thread-mutex"), true), 1200);
}

TEST(NamedObjectsAcrossThreads, NamedSignalsAndASemaphoreHandOverBetweenThreads)
{
    const Name pingName("qm-cross-thread-ping"), pongName("qm-cross-thread-pong"), permitsName("qm-cross-thread-sem");
    Ko::Handle<Ko::ISignal> ping, pong;
    ASSERT_EQ(Ko_CreateSignal(pingName.Get(), FALSE, ping.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(Ko_CreateSignal(pongName.Get(), FALSE, pong.ReleaseAndGetAddressOf()), S_OK);
    Ko::Handle<Ko::IMutex> permits;
    ASSERT_EQ(Ko_CreateSemaphore(permitsName.Get(), 3, permits.ReleaseAndGetAddressOf()), S_OK);
    std::vector<int> handed;  // written by one side, read by the other after each hand-over
    std::thread partner([&] {
        for (int round = 0; round < 100; ++round) {
            ASSERT_EQ(ping->Wait(0xFFFFFFFF), S_OK);
            handed.push_back(round);
            ASSERT_EQ(pong->Set(), S_OK);
        }
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(permits->Unlock(), S_OK);
    });
    for (int round = 0; round < 100; ++round) {
        ASSERT_EQ(ping->Set(), S_OK);
        ASSERT_EQ(pong->Wait(0xFFFFFFFF), S_OK);
        ASSERT_EQ(handed.size(), static_cast<size_t>(round + 1));
        EXPECT_EQ(handed.back(), round);
    }
    // The partner's three releases are taken here, and no fourth.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(permits->Lock(), S_OK);
    partner.join();
    EXPECT_EQ(permits->TryLock(), S_FALSE);
}

}  // namespace cross_thread_tests
