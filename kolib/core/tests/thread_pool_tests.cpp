// Work items queued with Ko_QueueWork: the callback, its context and token,
// exceptions, and callbacks that say they may run long.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Ko/Ko.h"
#include "sync_test_objects.h"

namespace thread_pool_tests {

// A count that a test waits for.
class Latch {
public:
    // Notifies while still holding the mutex. A waiter can't see the new count and destroy the
    // latch until notify_all has finished.
    void Arrive()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_count;
        m_changed.notify_all();
    }
    // Returns true once at least `count` arrivals have been made, including those before the call,
    // as the count never goes down. After ten seconds it gives up and returns false, so a lost
    // callback fails the test and doesn't hang it.
    bool WaitFor(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_count >= count; });
    }
    int Count()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_count;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_count = 0;
};

// What one callback observed. The fields are atomic because a pool thread writes them and the test
// thread reads them, after waiting on `done`.
struct Seen {
    Latch done;
    std::atomic<uintptr_t> argument{0};
    std::atomic<HRESULT> query{S_OK};
    std::atomic<void*> token{nullptr};
    std::atomic<std::thread::id> thread{};
};

// The work argument carries the address of the caller's Seen, which must stay alive until `done`
// is reached.
void RecordCall(Ko::IThreadContext* context, uintptr_t argument)
{
    auto* seen = reinterpret_cast<Seen*>(argument);
    seen->argument = argument;
    seen->thread = std::this_thread::get_id();
    void* token = nullptr;
    seen->query = context->QueryInterface(Ko::ICancellationToken::IID, &token);
    if (token) {
        // Only the address is kept, for comparison. The reference from the query is released at
        // once, so recording doesn't extend the token's life.
        seen->token = token;
        static_cast<IUnknown*>(token)->Release();
    }
    // Comes last because the test may read the fields, and then destroy them, as soon as the
    // arrival is counted.
    seen->done.Arrive();
}

TEST(ThreadPoolWork, RunsTheCallbackOnAPoolThreadWithItsArgument)
{
    Seen seen;
    ASSERT_EQ(Ko_QueueWork(RecordCall, reinterpret_cast<uintptr_t>(&seen), nullptr), S_OK);
    ASSERT_TRUE(seen.done.WaitFor(1));
    EXPECT_EQ(seen.argument.load(), reinterpret_cast<uintptr_t>(&seen));
    EXPECT_NE(seen.thread.load(), std::this_thread::get_id());
}

TEST(ThreadPoolWork, TheContextAnswersTheQueuedTokenOrNoInterface)
{
    Ko::Handle<Ko::ICancellationToken> token;
    ASSERT_EQ(Ko_CreateCancellationToken(token.ReleaseAndGetAddressOf()), S_OK);
    Seen with;
    ASSERT_EQ(Ko_QueueWork(RecordCall, reinterpret_cast<uintptr_t>(&with), token.Get()), S_OK);
    // Queued without a token, so the context has none to offer and the same query must fail.
    Seen without;
    ASSERT_EQ(Ko_QueueWork(RecordCall, reinterpret_cast<uintptr_t>(&without), nullptr), S_OK);
    ASSERT_TRUE(with.done.WaitFor(1));
    ASSERT_TRUE(without.done.WaitFor(1));
    EXPECT_EQ(with.query.load(), S_OK);
    EXPECT_EQ(with.token.load(), static_cast<void*>(token.Get()));
    EXPECT_EQ(without.query.load(), E_NOINTERFACE);
    EXPECT_EQ(without.token.load(), nullptr);
}

TEST(ThreadPoolWork, TheTokenIsReleasedAfterTheCallback)
{
    Ko::Handle<Ko::ICancellationToken> token;
    ASSERT_EQ(Ko_CreateCancellationToken(token.ReleaseAndGetAddressOf()), S_OK);
    // Lets the test see whether the token still exists without keeping it alive.
    Ko::Handle<Ko::IWeakReference> weak;
    ASSERT_EQ(Ko_AddWeakRef(token.Get(), weak.ReleaseAndGetAddressOf()), S_OK);

    // Two latches hold the callback in a known place: `entered` tells the test that it is running,
    // and `release` lets it finish.
    Latch release;
    Latch entered;
    struct Gate {
        Latch* entered;
        Latch* release;
    } gate{&entered, &release};
    // Captures nothing, so that it converts to the plain function pointer the export takes. The
    // latches reach it through the argument.
    const auto waitAtGate = [](Ko::IThreadContext*, uintptr_t argument) {
        auto* g = reinterpret_cast<Gate*>(argument);
        g->entered->Arrive();
        g->release->WaitFor(1);
    };
    ASSERT_EQ(Ko_QueueWork(waitAtGate, reinterpret_cast<uintptr_t>(&gate), token.Get()), S_OK);
    ASSERT_TRUE(entered.WaitFor(1));
    token = nullptr;  // the work's reference keeps it alive
    void* resolved = nullptr;
    ASSERT_EQ(weak->Resolve(Ko::ICancellationToken::IID, &resolved), S_OK);
    static_cast<IUnknown*>(resolved)->Release();

    // Lets the callback return. The work's reference is dropped some time after that, with nothing
    // to signal it, hence the polling below.
    release.Arrive();
    // Up to 500 tries 10 ms apart allow about five seconds. S_FALSE means the token is gone. A
    // successful Resolve returns a new reference, which has to be released or the test itself
    // would keep the token alive.
    for (int i = 0; i < 500; ++i) {
        resolved = nullptr;
        if (weak->Resolve(Ko::ICancellationToken::IID, &resolved) == S_FALSE)
            break;
        static_cast<IUnknown*>(resolved)->Release();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(weak->Resolve(Ko::ICancellationToken::IID, &resolved), S_FALSE);
}

TEST(ThreadPoolWork, AnExceptionFromACallbackIsDroppedAndThePoolKeepsWorking)
{
    const auto throwing = [](Ko::IThreadContext*, uintptr_t) { throw std::runtime_error("work failed"); };
    // Repeats the failure so that a pool that lost a thread to each exception would be likely to
    // run short before the last item.
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(Ko_QueueWork(throwing, 0, nullptr), S_OK);
    Seen seen;
    ASSERT_EQ(Ko_QueueWork(RecordCall, reinterpret_cast<uintptr_t>(&seen), nullptr), S_OK);
    EXPECT_TRUE(seen.done.WaitFor(1));
}

TEST(ThreadPoolWork, WithoutACallbackNothingIsQueued)
{
    EXPECT_EQ(Ko_QueueWork(nullptr, 5, nullptr), E_INVALIDARG);
    EXPECT_EQ(kotest::RecordedError(), E_INVALIDARG);
}

// More callbacks than the pool's usual threads, each waiting for all of the
// others: they can only all meet when MayRunLong lets the pool grow.
TEST(ThreadPoolWork, CallbacksThatMayRunLongDoNotHoldUpTheWorkBehindThem)
{
    // hardware_concurrency may return 0, so at least 2 is assumed. With 8 processors 11 callbacks
    // must meet, and with 0 reported, 5.
    const int count = static_cast<int>(std::max(2u, std::thread::hardware_concurrency())) + 3;
    struct Meeting {
        Latch arrived;
        int count;
    };
    // Left to the process: the callbacks may still be leaving their wait when
    // the test ends.
    auto* meeting = new Meeting{{}, count};
    const auto meet = [](Ko::IThreadContext* context, uintptr_t argument) {
        // Has to come before the wait, since a thread already blocked there can no longer tell the
        // pool.
        context->MayRunLong();
        context->MayRunLong();  // only the first call counts
        auto* m = reinterpret_cast<Meeting*>(argument);
        m->arrived.Arrive();
        m->arrived.WaitFor(m->count);
    };
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(Ko_QueueWork(meet, reinterpret_cast<uintptr_t>(meeting), nullptr), S_OK);
    EXPECT_TRUE(meeting->arrived.WaitFor(count));
}

TEST(ThreadPoolWork, ManyItemsFromManyThreadsAllRun)
{
    Latch done;
    const auto arrive = [](Ko::IThreadContext*, uintptr_t argument) { reinterpret_cast<Latch*>(argument)->Arrive(); };
    std::vector<std::thread> queuers;
    for (int t = 0; t < 4; ++t) {
        queuers.emplace_back([&] {
            for (int i = 0; i < 500; ++i)
                Ko_QueueWork(arrive, reinterpret_cast<uintptr_t>(&done), nullptr);
        });
    }
    // After the joins everything is queued but not necessarily run, so the latch still has to be
    // waited for: 4 threads times 500 items make 2000 arrivals.
    for (std::thread& t : queuers)
        t.join();
    EXPECT_TRUE(done.WaitFor(2000));
}

}  // namespace thread_pool_tests
