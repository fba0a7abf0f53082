// Named mutexes, semaphores and signals within one process and across real
// processes, the pumping wait, and buffers over shared files.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "Ko/Ko.h"
#include "kocore/error.h"
#include "named_objects.h"
#include "platform/win_error.h"
#include "sync_test_objects.h"
#include "temp_folder.h"

namespace named_objects_tests {

using namespace std::chrono_literals;

constexpr auto kSettle = 50ms;
constexpr HRESULT kAbandoned = static_cast<HRESULT>(0x80070080u);
constexpr HRESULT kNotOwner = static_cast<HRESULT>(0x80070120u);

std::string UniqueName(const char* tag)
{
    static std::atomic<int> counter{0};
    return std::string("kotest-") + tag + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

// A library string that lives as long as the test needs it.
class Name {
public:
    explicit Name(const std::string& text) { Ko_CreateString(text.data(), static_cast<UINT>(text.size()), &m_string); }
    ~Name() { Ko_FreeString(m_string); }
    KoString* Get() const { return m_string; }

private:
    KoString* m_string = nullptr;
};

Ko::Handle<Ko::IMutex> NamedMutex(const Name& name)
{
    Ko::Handle<Ko::IMutex> mutex;
    EXPECT_EQ(Ko_CreateMutex(name.Get(), mutex.ReleaseAndGetAddressOf()), S_OK);
    return mutex;
}

Ko::Handle<Ko::ISignal> NamedSignal(const Name& name, bool manualReset)
{
    Ko::Handle<Ko::ISignal> signal;
    EXPECT_EQ(Ko_CreateSignal(name.Get(), manualReset, signal.ReleaseAndGetAddressOf()), S_OK);
    return signal;
}

HRESULT OnOtherThread(const std::function<HRESULT()>& call)
{
    HRESULT result = E_FAIL;
    std::thread([&] { result = call(); }).join();
    return result;
}

TEST(NamedWaitResults, BecomeResultCodesAndFailuresAreRecorded)
{
    Ko_SetError(S_OK, nullptr);
    EXPECT_EQ(Vu::Ipc::WaitResultCode(WAIT_OBJECT_0), S_OK);
    EXPECT_EQ(Vu::Ipc::WaitResultCode(WAIT_TIMEOUT), S_FALSE);
    EXPECT_EQ(kotest::RecordedError(), S_OK);
    EXPECT_EQ(Vu::Ipc::WaitResultCode(WAIT_ABANDONED), kAbandoned);
    EXPECT_EQ(kotest::RecordedError(), kAbandoned);
    SetLastError(ERROR_INVALID_HANDLE);
    EXPECT_EQ(Vu::Ipc::WaitResultCode(WAIT_FAILED), HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE));
    EXPECT_EQ(kotest::RecordedError(), HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE));
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(Vu::Ipc::WaitResultCode(WAIT_FAILED), E_FAIL);  // never reported as success
}

TEST(NamedMutex, TwoOpensShareOneKernelMutexThatItsOwnerMayTakeAgain)
{
    const Name name(UniqueName("mutex"));
    Ko::Handle<Ko::IMutex> first = NamedMutex(name);
    Ko::Handle<Ko::IMutex> second = NamedMutex(name);
    ASSERT_TRUE(first.Get() && second.Get());
    EXPECT_NE(first.Get(), second.Get());

    ASSERT_EQ(first->Lock(), S_OK);
    EXPECT_EQ(OnOtherThread([&] { return second->TryLock(); }), S_FALSE);
    EXPECT_EQ(second->TryLock(), S_OK);  // the owner takes it again
    EXPECT_EQ(second->Unlock(), S_OK);
    EXPECT_EQ(OnOtherThread([&] { return second->TryLock(); }), S_FALSE);  // one take still held
    EXPECT_EQ(first->Unlock(), S_OK);
    EXPECT_EQ(OnOtherThread([&] {
                  const HRESULT taken = second->TryLock();
                  second->Unlock();
                  return taken;
              }),
              S_OK);
}

TEST(NamedMutex, UnlockWithoutOwningItFailsWithNotOwner)
{
    const Name name(UniqueName("mutex"));
    Ko::Handle<Ko::IMutex> mutex = NamedMutex(name);
    EXPECT_EQ(mutex->Unlock(), kNotOwner);
    EXPECT_EQ(kotest::RecordedError(), kNotOwner);
}

TEST(NamedMutex, EmptyNamesMakeSeparateUnnamedKernelMutexes)
{
    const Name empty("");
    Ko::Handle<Ko::IMutex> first = NamedMutex(empty);
    Ko::Handle<Ko::IMutex> second = NamedMutex(empty);
    ASSERT_EQ(first->Lock(), S_OK);
    EXPECT_EQ(first->TryLock(), S_OK);  // a kernel mutex, recursive for its owner
    EXPECT_EQ(OnOtherThread([&] {
                  const HRESULT taken = second->TryLock();
                  second->Unlock();
                  return taken;
              }),
              S_OK);
    first->Unlock();
    first->Unlock();
}

TEST(NamedSemaphore, MaximumOneIsAMutexThatMustBeOwnedToUnlock)
{
    const Name name(UniqueName("sem1"));
    Ko::Handle<Ko::IMutex> semaphore;
    ASSERT_EQ(Ko_CreateSemaphore(name.Get(), 1, semaphore.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(semaphore->Unlock(), kNotOwner);
    EXPECT_EQ(semaphore->Lock(), S_OK);
    EXPECT_EQ(semaphore->Unlock(), S_OK);
}

TEST(NamedSemaphore, StartsWithNoPermitsSoTheFirstLockWaitsForAnUnlockFromElsewhere)
{
    const Name name(UniqueName("sem2"));
    Ko::Handle<Ko::IMutex> waiterSide;
    Ko::Handle<Ko::IMutex> releaserSide;
    ASSERT_EQ(Ko_CreateSemaphore(name.Get(), 2, waiterSide.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(Ko_CreateSemaphore(name.Get(), 2, releaserSide.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(waiterSide->TryLock(), S_FALSE);

    std::atomic<bool> taken{false};
    std::thread waiter([&] {
        EXPECT_EQ(waiterSide->Lock(), S_OK);
        taken = true;
    });
    std::this_thread::sleep_for(kSettle);
    EXPECT_FALSE(taken.load());
    EXPECT_EQ(releaserSide->Unlock(), S_OK);
    waiter.join();
    EXPECT_TRUE(taken.load());
}

TEST(NamedSemaphore, ReleasesBeyondTheMaximumAreIgnored)
{
    const Name name(UniqueName("sem3"));
    Ko::Handle<Ko::IMutex> semaphore;
    ASSERT_EQ(Ko_CreateSemaphore(name.Get(), 2, semaphore.ReleaseAndGetAddressOf()), S_OK);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(semaphore->Unlock(), S_OK);
    EXPECT_EQ(semaphore->TryLock(), S_OK);
    EXPECT_EQ(semaphore->TryLock(), S_OK);
    EXPECT_EQ(semaphore->TryLock(), S_FALSE);
}

TEST(NamedObjects, ANameHeldByAnotherKindOfObjectIsRefused)
{
    const Name name(UniqueName("kind"));
    Ko::Handle<Ko::IMutex> mutex = NamedMutex(name);
    Ko::Handle<Ko::ISignal> signal;
    EXPECT_TRUE(FAILED(Ko_CreateSignal(name.Get(), FALSE, signal.ReleaseAndGetAddressOf())));
    EXPECT_EQ(kotest::RecordedError(), HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(signal.Get());

    const Name other(UniqueName("kind"));
    Ko::Handle<Ko::IMutex> semaphore;
    ASSERT_EQ(Ko_CreateSemaphore(other.Get(), 4, semaphore.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_TRUE(FAILED(Ko_CreateSignal(other.Get(), TRUE, signal.ReleaseAndGetAddressOf())));
    Ko::Handle<Ko::IMutex> clash;
    EXPECT_TRUE(FAILED(Ko_CreateMutex(other.Get(), clash.ReleaseAndGetAddressOf())));
}

TEST(NamedSignal, WaitPollsAndAnAutomaticResetSignalIsTakenByItsWaiter)
{
    const Name name(UniqueName("event"));
    Ko::Handle<Ko::ISignal> setter = NamedSignal(name, false);
    Ko::Handle<Ko::ISignal> waiter = NamedSignal(name, true);  // opens: the creator's kind stays
    EXPECT_EQ(waiter->Wait(0), S_FALSE);
    EXPECT_EQ(waiter->Wait(20), S_FALSE);
    EXPECT_EQ(setter->Set(), S_OK);
    EXPECT_EQ(waiter->Wait(0), S_OK);
    EXPECT_EQ(waiter->Wait(0), S_FALSE);
}

TEST(NamedSignal, AManualResetSignalStaysSignalledUntilReset)
{
    const Name name(UniqueName("event"));
    Ko::Handle<Ko::ISignal> signal = NamedSignal(name, true);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i) {
        waiters.emplace_back([&] {
            EXPECT_EQ(signal->Wait(INFINITE), S_OK);
            released.fetch_add(1);
        });
    }
    std::this_thread::sleep_for(kSettle);
    EXPECT_EQ(released.load(), 0);
    signal->Set();
    for (std::thread& t : waiters)
        t.join();
    EXPECT_EQ(released.load(), 2);
    EXPECT_EQ(signal->Wait(0), S_OK);
    EXPECT_EQ(signal->Reset(), S_OK);
    EXPECT_EQ(signal->Wait(0), S_FALSE);
}

// The user-interface layer's message pump, as a test sees it.
std::atomic<int> g_pumped{0};
std::atomic<Ko::ISignal*> g_setAfterThree{nullptr};

void CountingPump()
{
    if (++g_pumped == 3 && g_setAfterThree.load())
        g_setAfterThree.load()->Set();
}

class NamedSignalPumping : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_pumped = 0;
        m_signal = NamedSignal(Name(UniqueName("pump")), false);
        ASSERT_EQ(m_signal->QueryInterface(Ko::ISignal2::IID, reinterpret_cast<void**>(m_pumping.ReleaseAndGetAddressOf())),
                  S_OK);
        Vu::Ipc::SetMessagePump(CountingPump);
    }
    void TearDown() override
    {
        Vu::Ipc::SetMessagePump(nullptr);
        g_setAfterThree = nullptr;
    }

    Ko::Handle<Ko::ISignal> m_signal;
    Ko::Handle<Ko::ISignal2> m_pumping;
};

TEST_F(NamedSignalPumping, ZeroReturnsOneAfterDispatchingWhatIsWaiting)
{
    EXPECT_EQ(m_pumping->WaitPumpingMessages(0), S_FALSE);
    EXPECT_EQ(g_pumped.load(), 1);
}

TEST_F(NamedSignalPumping, KeepsDispatchingUntilTheSignalIsSet)
{
    g_setAfterThree = m_signal.Get();
    EXPECT_EQ(m_pumping->WaitPumpingMessages(INFINITE), S_OK);
    EXPECT_EQ(g_pumped.load(), 3);
    EXPECT_EQ(m_signal->Wait(0), S_FALSE);  // the automatic-reset signal was taken
}

TEST_F(NamedSignalPumping, ASetSignalReturnsAtOnceAndATimeOutGivesOne)
{
    m_signal->Set();
    EXPECT_EQ(m_pumping->WaitPumpingMessages(1000), S_OK);
    EXPECT_EQ(m_pumping->WaitPumpingMessages(40), S_FALSE);
    EXPECT_GE(g_pumped.load(), 1);
}

TEST(NamedSignalNoPump, WaitsPlainlyWhenNoPumpIsInstalled)
{
    Ko::Handle<Ko::ISignal> signal = NamedSignal(Name(UniqueName("nopump")), true);
    Ko::Handle<Ko::ISignal2> pumping;
    ASSERT_EQ(signal->QueryInterface(Ko::ISignal2::IID, reinterpret_cast<void**>(pumping.ReleaseAndGetAddressOf())), S_OK);
    EXPECT_EQ(pumping->WaitPumpingMessages(20), S_FALSE);
    signal->Set();
    EXPECT_EQ(pumping->WaitPumpingMessages(INFINITE), S_OK);
}

// Child processes report through a pipe; they end with _exit so that nothing
// of the test program runs twice.
class CrossProcess : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(pipe(m_pipe), 0); }
    void TearDown() override
    {
        for (pid_t child : m_children) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        close(m_pipe[0]);
        close(m_pipe[1]);
    }

    template <class Body>
    pid_t Spawn(Body body)
    {
        const pid_t child = fork();
        if (child == 0) {
            close(m_pipe[0]);
            _exit(body(m_pipe[1]));
        }
        m_children.push_back(child);
        return child;
    }
    // The next report byte, or 0 when none arrives within the time.
    char Report(int milliseconds)
    {
        pollfd ready{m_pipe[0], POLLIN, 0};
        if (poll(&ready, 1, milliseconds) != 1)
            return 0;
        char byte = 0;
        return read(m_pipe[0], &byte, 1) == 1 ? byte : 0;
    }
    void Reap(pid_t child)
    {
        waitpid(child, nullptr, 0);
        std::erase(m_children, child);
    }

    int m_pipe[2] = {-1, -1};
    std::vector<pid_t> m_children;
};

TEST_F(CrossProcess, AMutexWhoseOwnerIsKilledIsAbandonedToTheNextLocker)
{
    const std::string text = UniqueName("abandon");
    const Name name(text);
    Ko::Handle<Ko::IMutex> mutex = NamedMutex(name);
    const pid_t owner = Spawn([&](int report) {
        Ko::IMutex* own = nullptr;
        if (Ko_CreateMutex(name.Get(), &own) != S_OK || own->Lock() != S_OK)
            return 1;
        write(report, "L", 1);
        for (;;)
            pause();
    });
    ASSERT_EQ(Report(10000), 'L');
    EXPECT_EQ(mutex->TryLock(), S_FALSE);
    kill(owner, SIGKILL);
    Reap(owner);

    EXPECT_EQ(mutex->Lock(), kAbandoned);
    EXPECT_EQ(kotest::RecordedError(), kAbandoned);
    // Abandoned or not, the caller owns it now.
    EXPECT_EQ(OnOtherThread([&] { return mutex->TryLock(); }), S_FALSE);
    EXPECT_EQ(mutex->Unlock(), S_OK);
    EXPECT_EQ(OnOtherThread([&] {
                  const HRESULT taken = mutex->TryLock();
                  mutex->Unlock();
                  return taken;
              }),
              S_OK);
}

TEST_F(CrossProcess, AnAutomaticResetSignalReleasesExactlyOneOfTwoWaitingProcesses)
{
    const Name name(UniqueName("handover"));
    Ko::Handle<Ko::ISignal> signal = NamedSignal(name, false);
    const auto waitOnce = [&](int report) {
        Ko::ISignal* own = nullptr;
        if (Ko_CreateSignal(name.Get(), FALSE, &own) != S_OK)
            return 1;
        write(report, "R", 1);
        if (own->Wait(INFINITE) != S_OK)
            return 2;
        write(report, "W", 1);
        return 0;
    };
    Spawn(waitOnce);
    Spawn(waitOnce);
    ASSERT_EQ(Report(10000), 'R');
    ASSERT_EQ(Report(10000), 'R');

    ASSERT_EQ(signal->Set(), S_OK);
    EXPECT_EQ(Report(10000), 'W');
    EXPECT_EQ(Report(300), 0) << "one Set released both processes";
    ASSERT_EQ(signal->Set(), S_OK);
    EXPECT_EQ(Report(10000), 'W');
    for (pid_t child : std::vector<pid_t>(m_children)) {
        int status = -1;
        waitpid(child, &status, 0);
        std::erase(m_children, child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

TEST_F(CrossProcess, ASemaphorePermitReleasedInOneProcessIsTakenInAnother)
{
    const Name name(UniqueName("permit"));
    Ko::Handle<Ko::IMutex> semaphore;
    ASSERT_EQ(Ko_CreateSemaphore(name.Get(), 3, semaphore.ReleaseAndGetAddressOf()), S_OK);
    const pid_t taker = Spawn([&](int report) {
        Ko::IMutex* own = nullptr;
        if (Ko_CreateSemaphore(name.Get(), 3, &own) != S_OK)
            return 1;
        write(report, "R", 1);
        if (own->Lock() != S_OK)
            return 2;
        write(report, "T", 1);
        return 0;
    });
    ASSERT_EQ(Report(10000), 'R');
    EXPECT_EQ(Report(100), 0);
    semaphore->Unlock();
    EXPECT_EQ(Report(10000), 'T');
    Reap(taker);
    EXPECT_EQ(semaphore->TryLock(), S_FALSE);
}

// Named sections are reached through the library's own buffer allocation.
HRESULT NewSection(const std::string& name, UINT size, Ko::Buffer& out)
{
    return Vu::Guarded([&] {
        *out.ReleaseAndGetAddressOf() = Vu::Ipc::CreateSharedSection(name, size);
        return S_OK;
    });
}

TEST(NamedSection, OpensOfOneNameShareTheBytesAndTheFirstSize)
{
    const std::string name = UniqueName("section");
    Ko::Buffer first;
    Ko::Buffer second;
    ASSERT_EQ(NewSection(name, 32, first), S_OK);
    ASSERT_EQ(NewSection(name, 8, second), S_OK);
    EXPECT_EQ(first.GetSize(), 32u);
    EXPECT_EQ(second.GetSize(), 32u);
    std::memcpy(first.GetData(), "section", 7);
    EXPECT_EQ(std::memcmp(second.GetData(), "section", 7), 0);
    Ko::Buffer slice;
    EXPECT_EQ(second->Slice(30, 3, slice.ReleaseAndGetAddressOf()), E_BOUNDS);
    EXPECT_EQ(second->Slice(1, 3, slice.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(slice.GetData()), 3), "ect");
}

TEST(NamedSection, SizeZeroIsRefused)
{
    Ko::Buffer section;
    EXPECT_EQ(NewSection(UniqueName("section"), 0, section), E_FAIL);
    EXPECT_EQ(kotest::RecordedError(), HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(section.Get());
}

class SharedBuffer : public kotest::TempFolderTest {
protected:
    Ko::Path PathOf(const std::string& name) { return Ko::Path(Path(name)); }
};

TEST_F(SharedBuffer, AWritableMappingGrowsItsFileAndIsSeenByAReadOnlyOne)
{
    const Ko::Path path = PathOf("shared.bin");
    ASSERT_TRUE(path.Get());
    Ko::Buffer writable;
    ASSERT_EQ(Ko_CreateSharedBuffer(path.Get(), 64, writable.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(writable.GetSize(), 64u);
    std::memcpy(writable.GetData(), "shared bytes", 12);

    Ko::Buffer readable;
    ASSERT_EQ(Ko_OpenSharedBuffer(path.Get(), readable.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(readable.GetSize(), 64u);
    EXPECT_EQ(std::memcmp(readable.GetData(), "shared bytes", 12), 0);
    std::memcpy(writable.GetData() + 12, "!", 1);
    EXPECT_EQ(readable.GetData()[12], '!');

    writable = nullptr;
    readable = nullptr;
    // The file stays, with what was written.
    EXPECT_EQ(ReadFile(Path("shared.bin")).substr(0, 13), "shared bytes!");
}

TEST_F(SharedBuffer, SizeZeroMapsTheWholeExistingFile)
{
    WriteFile(Path("existing.bin"), "0123456789");
    Ko::Buffer buffer;
    ASSERT_EQ(Ko_CreateSharedBuffer(PathOf("existing.bin").Get(), 0, buffer.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(buffer.GetSize(), 10u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.GetData()), 10), "0123456789");
}

TEST_F(SharedBuffer, AnEmptyOrUnreachableFileCannotBeMapped)
{
    Ko::Buffer buffer;
    EXPECT_TRUE(FAILED(Ko_OpenSharedBuffer(PathOf("new-and-empty.bin").Get(), buffer.ReleaseAndGetAddressOf())));
    EXPECT_EQ(kotest::RecordedError(), HRESULT_FROM_WIN32(ERROR_FILE_INVALID));
    EXPECT_FALSE(buffer.Get());
    EXPECT_TRUE(FAILED(Ko_CreateSharedBuffer(PathOf("no-folder/file.bin").Get(), 8, buffer.ReleaseAndGetAddressOf())));
    const HRESULT missing = kotest::RecordedError();
    EXPECT_TRUE(missing == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) || missing == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND))
        << std::hex << missing;
}

TEST_F(SharedBuffer, SliceBoundsIncludingWrapAround)
{
    Ko::Buffer buffer;
    ASSERT_EQ(Ko_CreateSharedBuffer(PathOf("slices.bin").Get(), 16, buffer.ReleaseAndGetAddressOf()), S_OK);
    struct Case {
        UINT offset;
        UINT size;
        HRESULT expected;
    };
    const Case cases[] = {
        {0, 16, S_OK},        {4, 8, S_OK},         {16, 0, S_OK},
        {17, 0, E_BOUNDS},    {8, 9, E_BOUNDS},     {8, 0xFFFFFFFFu, E_BOUNDS},
        {0xFFFFFFF0u, 0x20, E_BOUNDS},
    };
    for (const Case& c : cases) {
        Ko::Buffer slice;
        EXPECT_EQ(buffer->Slice(c.offset, c.size, slice.ReleaseAndGetAddressOf()), c.expected)
            << c.offset << "+" << c.size;
        if (c.expected == S_OK) {
            EXPECT_EQ(slice.GetSize(), c.size);
            EXPECT_EQ(slice.GetData(), buffer.GetData() + c.offset);
        }
    }
    // A view keeps the mapping alive.
    Ko::Buffer view;
    ASSERT_EQ(buffer->Slice(2, 4, view.ReleaseAndGetAddressOf()), S_OK);
    buffer = nullptr;
    std::memcpy(view.GetData(), "abcd", 4);
    EXPECT_EQ(ReadFile(Path("slices.bin")).substr(2, 4), "abcd");
}

}  // namespace named_objects_tests
