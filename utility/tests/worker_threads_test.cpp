#include "utility/worker_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/sync.h"
#include "utility/thread_bank.h"

namespace worker_threads_test {

// Run's behaviour is chosen by argument 1; argument 2 is an event to wait on
// (the "gate"), argument 3 a Probe.
enum Behaviour : uintptr_t {
    kWaitForStop = 1,     // returns argument 4 after the stop event
    kWaitForGate = 2,     // ignores the stop event until the gate opens
    kReturnStillActive,   // returns 259 at once
    kReportStopState,     // returns 1 when the stop event was set on entry
};

struct Probe {
    std::atomic<int> runsReturned{0};
    std::atomic<bool> workerDeleted{false};
    std::atomic<bool> deletedBeforeReturn{false};
};

class TestWorker : public COTHREADPThreadedFunction {
public:
    int32_t Run(HANDLE stopEvent, uintptr_t behaviour, uintptr_t gate, uintptr_t probeAddress, uintptr_t code,
                uintptr_t, uintptr_t, uintptr_t) override
    {
        auto* probe = reinterpret_cast<Probe*>(probeAddress);
        int32_t result = 0;
        switch (behaviour) {
        case kWaitForStop:
            WaitForSingleObject(stopEvent, INFINITE);
            result = static_cast<int32_t>(code);
            break;
        case kWaitForGate:
            WaitForSingleObject(reinterpret_cast<HANDLE>(gate), INFINITE);
            result = static_cast<int32_t>(code);
            break;
        case kReturnStillActive:
            result = static_cast<int32_t>(STILL_ACTIVE);
            break;
        case kReportStopState:
            result = WaitForSingleObject(stopEvent, 0) == WAIT_OBJECT_0 ? 1 : 0;
            break;
        default:
            break;
        }
        if (probe != nullptr) {
            if (probe->workerDeleted)
                probe->deletedBeforeReturn = true;
            ++probe->runsReturned;
        }
        return result;
    }
};

struct Gate {
    Gate() : handle(CreateEvent(nullptr, TRUE, FALSE, nullptr)) {}
    ~Gate() { CloseHandle(handle); }
    uintptr_t Value() const { return reinterpret_cast<uintptr_t>(handle); }
    HANDLE handle;
};

uintptr_t Address(Probe& probe) { return reinterpret_cast<uintptr_t>(&probe); }

TEST(WorkerThreads, NewWorkerIsIdle)
{
    TestWorker worker;
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(worker.Stop(0), -1);
    EXPECT_TRUE(worker.SignalStop(0));
    EXPECT_EQ(worker.GetStopEvent(), nullptr);
    EXPECT_EQ(worker.GetStartTime(), 0);
}

TEST(WorkerThreads, StopSignalsTheEventAndReturnsTheExitCode)
{
    TestWorker worker;
    ASSERT_TRUE(worker.Start(kWaitForStop, 0, 0, 77, 0, 0, 0, THREAD_PRIORITY_NORMAL));
    EXPECT_TRUE(worker.IsRunning());
    EXPECT_GT(worker.GetStartTime(), 0);
    EXPECT_EQ(worker.Stop(INFINITE), 77);
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(worker.GetThreadHandle(), nullptr);
}

TEST(WorkerThreads, SecondStartWhileRunningIsRefused)
{
    Gate gate;
    TestWorker worker;
    ASSERT_TRUE(worker.Start(kWaitForGate, gate.Value(), 0, 5, 0, 0, 0, 0));
    HANDLE first = worker.GetThreadHandle();
    EXPECT_FALSE(worker.Start(kWaitForStop, 0, 0, 9, 0, 0, 0, 0));
    EXPECT_EQ(worker.GetThreadHandle(), first);
    EXPECT_EQ(worker.GetArgument(3), 5u);
    SetEvent(gate.handle);
    EXPECT_EQ(worker.Stop(INFINITE), 5);
}

TEST(WorkerThreads, RestartReusesTheStopEventResetFirst)
{
    TestWorker worker;
    ASSERT_TRUE(worker.Start(kWaitForStop, 0, 0, 1, 0, 0, 0, 0));
    HANDLE stopEvent = worker.GetStopEvent();
    EXPECT_TRUE(worker.SignalStop(INFINITE));
    // Finished, not yet released: the stop event is still set.
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_NE(worker.GetThreadHandle(), nullptr);
    EXPECT_EQ(WaitForSingleObject(stopEvent, 0), WAIT_OBJECT_0);

    ASSERT_TRUE(worker.Start(kReportStopState, 0, 0, 0, 0, 0, 0, THREAD_PRIORITY_BELOW_NORMAL));
    EXPECT_EQ(worker.GetStopEvent(), stopEvent);
    EXPECT_EQ(worker.GetArgument(0), static_cast<uintptr_t>(kReportStopState));
    WaitForSingleObject(worker.GetThreadHandle(), INFINITE);
    EXPECT_EQ(worker.Stop(0), 0);
}

TEST(WorkerThreads, ExitCode259LooksLikeARunningThread)
{
    TestWorker worker;
    ASSERT_TRUE(worker.Start(kReturnStillActive, 0, 0, 0, 0, 0, 0, 0));
    ASSERT_EQ(WaitForSingleObject(worker.GetThreadHandle(), INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(worker.IsRunning());
    EXPECT_EQ(worker.Stop(INFINITE), -1);
}

TEST(WorkerThreads, SignalStopTimesOutAndKeepsTheThread)
{
    Gate gate;
    TestWorker worker;
    ASSERT_TRUE(worker.Start(kWaitForGate, gate.Value(), 0, 3, 0, 0, 0, 0));
    EXPECT_FALSE(worker.SignalStop(10));
    EXPECT_TRUE(worker.IsRunning());
    SetEvent(gate.handle);
    EXPECT_TRUE(worker.SignalStop(INFINITE));
    EXPECT_EQ(worker.Stop(0), 3);
}

// A thread that outlives Stop's time-out keeps running on valid objects: its
// stop event and thread object stay usable, and deleting the worker waits for
// its Run to return instead of freeing the object under it.
TEST(WorkerThreads, ThreadOutlivingStopNeverSeesAFreedWorker)
{
    Gate gate;
    Probe probe;
    auto* worker = new TestWorker;
    ASSERT_TRUE(worker->Start(kWaitForGate, gate.Value(), Address(probe), 8, 0, 0, 0, 0));
    EXPECT_EQ(worker->Stop(10), -1);
    EXPECT_FALSE(worker->IsRunning());

    std::thread deleter([&] {
        delete worker;
        probe.workerDeleted = true;
    });
    Sleep(50);  // gives a wrong destructor the chance to return early
    EXPECT_EQ(probe.runsReturned.load(), 0);
    SetEvent(gate.handle);
    deleter.join();
    EXPECT_EQ(probe.runsReturned.load(), 1);
    EXPECT_FALSE(probe.deletedBeforeReturn.load());
}

TEST(WorkerThreads, RestartAfterAnAbandonedRunLeavesBothRunsIntact)
{
    Gate gate;
    Probe probe;
    TestWorker worker;
    ASSERT_TRUE(worker.Start(kWaitForGate, gate.Value(), Address(probe), 1, 0, 0, 0, 0));
    EXPECT_EQ(worker.Stop(0), -1);
    ASSERT_TRUE(worker.Start(kWaitForStop, 0, Address(probe), 2, 0, 0, 0, 0));
    EXPECT_EQ(worker.Stop(INFINITE), 2);
    SetEvent(gate.handle);
    // The destructor waits for the first run as well.
}

class WorkerBank : public ::testing::Test {
protected:
    void AddWorkers(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_NE(bank.Add(new TestWorker), 0);
    }
    void SetUp() override { bank.SetOwnsWorkers(TRUE); }
    COTHREADPThreadedFunctionBank bank;
};

TEST_F(WorkerBank, AddRefusesNull) { EXPECT_EQ(bank.Add(nullptr), 0); }

TEST_F(WorkerBank, NeverUsedWorkersFirstThenTheOneWhoseThreadEnded)
{
    AddWorkers(3);
    Gate gates[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(bank.GetWorker(i)->GetThreadHandle(), nullptr);
        ASSERT_TRUE(bank.StartOnFreeWorker(kWaitForGate, gates[i].Value(), 0, 0, 0, 0, 0, 0, 0));
        EXPECT_EQ(bank.GetWorker(i)->GetArgument(1), gates[i].Value());
    }
    EXPECT_EQ(bank.WaitForFreeWorker(0), -1);
    SetEvent(gates[1].handle);
    WaitForSingleObject(bank.GetWorker(1)->GetThreadHandle(), INFINITE);
    EXPECT_EQ(bank.WaitForFreeWorker(INFINITE), 1);
    SetEvent(gates[0].handle);
    SetEvent(gates[2].handle);
    EXPECT_TRUE(bank.WaitForAll(INFINITE));
}

// Workers started behind the bank's back leave null handles in its array:
// the wait fails, and the poll takes the first handle whose test fails.
TEST_F(WorkerBank, HandleThatCannotBeWaitedOnCountsAsFree)
{
    AddWorkers(2);
    Gate gate;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(bank.WaitForFreeWorker(0), i);
        ASSERT_TRUE(bank.GetWorker(i)->Start(kWaitForGate, gate.Value(), 0, 0, 0, 0, 0, 0));
    }
    EXPECT_EQ(bank.WaitForFreeWorker(0), -1);  // a zero time-out polls nothing
    EXPECT_EQ(bank.WaitForFreeWorker(INFINITE), 0);
    SetEvent(gate.handle);
    // The nulls fail and count as ended.
    EXPECT_TRUE(bank.WaitForAll(INFINITE));
}

TEST_F(WorkerBank, StartOnFreeWorkerWaitsForOneToEnd)
{
    AddWorkers(2);
    Gate gates[2];
    Probe probe;
    ASSERT_TRUE(bank.StartOnFreeWorker(kWaitForGate, gates[0].Value(), Address(probe), 0, 0, 0, 0, 0, 0));
    ASSERT_TRUE(bank.StartOnFreeWorker(kWaitForGate, gates[1].Value(), Address(probe), 0, 0, 0, 0, 0, 0));
    EXPECT_FALSE(bank.StartOnFreeWorker(kReportStopState, 0, 0, 0, 0, 0, 0, 0, 20));
    EXPECT_FALSE(bank.WaitForAll(20));
    SetEvent(gates[0].handle);
    ASSERT_TRUE(bank.StartOnFreeWorker(kReportStopState, 0, Address(probe), 0, 0, 0, 0, 0, INFINITE));
    EXPECT_EQ(bank.GetWorker(0)->GetArgument(0), static_cast<uintptr_t>(kReportStopState));
    SetEvent(gates[1].handle);
    EXPECT_TRUE(bank.WaitForAll(INFINITE));
    EXPECT_EQ(probe.runsReturned.load(), 3);
}

TEST_F(WorkerBank, EmptyBankHasNoFreeWorker)
{
    EXPECT_EQ(bank.WaitForFreeWorker(100), -1);
    EXPECT_FALSE(bank.StartOnFreeWorker(kReportStopState, 0, 0, 0, 0, 0, 0, 0, 100));
}

TEST_F(WorkerBank, WaitForAllPollsBeyondSixtyFourWorkers)
{
    constexpr int kCount = 65;
    AddWorkers(kCount);
    Gate gate;
    Probe probe;
    for (int i = 0; i < kCount; ++i)
        ASSERT_TRUE(bank.StartOnFreeWorker(kWaitForGate, gate.Value(), Address(probe), 0, 0, 0, 0, 0, 0));
    EXPECT_FALSE(bank.WaitForAll(100));
    SetEvent(gate.handle);
    EXPECT_TRUE(bank.WaitForAll(INFINITE));
    EXPECT_EQ(probe.runsReturned.load(), kCount);
}

TEST_F(WorkerBank, RemoveAllStopsRunningWorkers)
{
    AddWorkers(2);
    Probe probe;
    ASSERT_TRUE(bank.StartOnFreeWorker(kWaitForStop, 0, Address(probe), 0, 0, 0, 0, 0, 0));
    ASSERT_TRUE(bank.StartOnFreeWorker(kWaitForStop, 0, Address(probe), 0, 0, 0, 0, 0, 0));
    bank.RemoveAll(TRUE, INFINITE);
    EXPECT_EQ(bank.GetCount(), 0);
    EXPECT_EQ(probe.runsReturned.load(), 2);
}

TEST(WorkerBankOwnership, WorkersNotOwnedOutliveTheBank)
{
    TestWorker worker;
    {
        COTHREADPThreadedFunctionBank bank;
        bank.Add(&worker);
        ASSERT_TRUE(bank.StartOnFreeWorker(kWaitForStop, 0, 0, 4, 0, 0, 0, 0, 0));
    }
    // The bank stopped it on destruction but did not delete it.
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(worker.GetThreadHandle(), nullptr);
}

}  // namespace worker_threads_test
