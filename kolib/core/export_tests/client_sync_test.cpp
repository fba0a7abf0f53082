// The synchronisation holders of the client header: they forward to the
// library's objects and keep the 0/1 results apart; empty holders record
// E_POINTER instead of calling through null.
#include <atomic>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Ko/Ko.h"
#include "caller_object.h"

namespace client_sync_test {

// An empty error object means nothing is recorded and is read as S_OK.
HRESULT RecordedCode()
{
    Ko::Error error;
    return !error ? S_OK : error->GetCode();
}

// A caller-side cancellation sink on a block of the library's allocator, as
// the main program builds its sinks.
struct CountingSink : kotest::CallerObject<CountingSink, Ko::ICancellationEvent> {
    // The counter is atomic so that it stays exact even if a notification arrives on another
    // thread.
    std::atomic<int> calls{0};

    // Answers only its own interface and IUnknown, and clears out on refusal.
    HRESULT QueryInterface(const GUID& iid, void** out) override
    {
        // Checked first, because both outcomes below write through this pointer.
        if (!out)
            return Ko_SetError(E_INVALIDARG, nullptr);
        if (Ko::SameId(iid, IUnknown::IID) || Ko::SameId(iid, Ko::ICancellationEvent::IID)) {
            *out = static_cast<Ko::ICancellationEvent*>(this);
            // The caller receives a counted reference and has to release it, as the COM rules
            // demand.
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return Ko_SetError(E_NOINTERFACE, nullptr);
    }
    void OnCancelled(Ko::ICancellationToken*) override { ++calls; }
};

// S_FALSE is a success code, so a caller testing only for failure would take a timeout for a
// signal. The exact codes are compared for that reason, and the zero timeout makes each wait
// report the state at once.
TEST(ClientSync, SignalForwardsAndKeepsTimedOutApartFromSignalled)
{
    Ko::Signal signal;
    ASSERT_EQ(Ko_CreateSignal(nullptr, TRUE, signal.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(signal.Wait(0), S_FALSE);
    EXPECT_EQ(signal.Set(), S_OK);
    EXPECT_EQ(signal.Wait(0), S_OK);
    EXPECT_EQ(signal.Reset(), S_OK);
    EXPECT_EQ(signal.Wait(0), S_FALSE);
}

TEST(ClientSync, CancellationTokenAndItsEventSource)
{
    Ko::CancellationToken token;
    ASSERT_EQ(Ko_CreateCancellationToken(token.ReleaseAndGetAddressOf()), S_OK);
    Ko::EventSource source;
    // The event source is another interface of the token object, so what is advised on it hears of
    // this token's cancellation.
    ASSERT_EQ(token->QueryInterface(Ko::IEventSource::IID, reinterpret_cast<void**>(source.ReleaseAndGetAddressOf())),
              S_OK);
    // The new sink is written straight into the handle's slot, so no reference is added on the way
    // in.
    Ko::Handle<CountingSink> sink;
    *sink.ReleaseAndGetAddressOf() = CountingSink::Create();
    ASSERT_TRUE(!!sink);

    // Removing a sink that was not added is answered with S_FALSE, not with an error.
    EXPECT_EQ(source.Unadvise(sink.Get()), S_FALSE);
    EXPECT_EQ(source.Advise(sink.Get()), S_OK);
    EXPECT_FALSE(token.IsCancelled());
    EXPECT_EQ(token.Cancel(), S_OK);
    // The second cancel changes nothing and says so with S_FALSE; the call count of 1 below
    // confirms that the sink was not told twice.
    EXPECT_EQ(token.Cancel(), S_FALSE);
    EXPECT_TRUE(token.IsCancelled());
    EXPECT_EQ(sink->calls, 1);
    EXPECT_EQ(source.Unadvise(sink.Get()), S_OK);
}

TEST(ClientSync, ConcurrentQueueForwardsInPushOrderAndPopWaits)
{
    Ko::ConcurrentQueue queue;
    ASSERT_EQ(Ko_CreateConcurrentQueue(1, queue.ReleaseAndGetAddressOf()), S_OK);
    // TryPop on an empty queue must leave this marker alone.
    uintptr_t item = 77;
    EXPECT_EQ(queue.TryPop(&item), S_FALSE);
    EXPECT_EQ(item, 77u);
    std::thread producer([&] {
        for (uintptr_t i = 1; i <= 3; ++i)
            queue.Push(i);
    });
    // Pop may run before the producer has pushed, so it has to wait. With a single producer the
    // order of arrival is fixed as 1, 2, 3.
    for (uintptr_t expected = 1; expected <= 3; ++expected) {
        ASSERT_EQ(queue.Pop(&item), S_OK);
        EXPECT_EQ(item, expected);
    }
    // The thread uses the queue by reference and must end before the queue is destroyed.
    producer.join();
}

TEST(ClientSync, EmptyHoldersRecordAndReturnEPointer)
{
    const Ko::Signal signal;
    const Ko::CancellationToken token;
    const Ko::EventSource source;
    const Ko::ConcurrentQueue queue;
    const Ko::TimerEvents events;
    uintptr_t item = 5;
    // IsCancelled returns a bool and OnTimer returns nothing, so their entries supply E_POINTER
    // themselves, and for these two the recorded code is the check that counts.
    const std::vector<std::pair<const char*, std::function<HRESULT()>>> table = {
        {"Signal::Set", [&] { return signal.Set(); }},
        {"Signal::Reset", [&] { return signal.Reset(); }},
        {"Signal::Wait", [&] { return signal.Wait(0); }},
        {"CancellationToken::Cancel", [&] { return token.Cancel(); }},
        {"CancellationToken::IsCancelled", [&] { return token.IsCancelled() ? S_OK : E_POINTER; }},
        {"EventSource::Advise", [&] { return source.Advise(nullptr); }},
        {"EventSource::Unadvise", [&] { return source.Unadvise(nullptr); }},
        {"ConcurrentQueue::Push", [&] { return queue.Push(1); }},
        {"ConcurrentQueue::Pop", [&] { return queue.Pop(&item); }},
        {"ConcurrentQueue::TryPop", [&] { return queue.TryPop(&item); }},
        {"TimerEvents::OnTimer",
         [&] {
             events.OnTimer(nullptr);
             return E_POINTER;
         }},
    };
    for (const auto& [name, call] : table) {
        Ko_SetError(S_OK, nullptr);
        EXPECT_EQ(call(), E_POINTER) << name;
        EXPECT_EQ(RecordedCode(), E_POINTER) << name;
    }
    // Neither Pop nor TryPop on an empty holder may write to the caller's item.
    EXPECT_EQ(item, 5u);
}

}  // namespace client_sync_test
