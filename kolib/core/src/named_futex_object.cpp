/*
 * Implements semaphores and events across processes on one 32-bit word in shared memory, changed
 * atomically and slept on with futexes. Open has to succeed first: it attaches the block, has it
 * filled in if new, and sets m_state, which the wait and release calls use unchecked. Waiters load
 * the word, try to take what it offers, and otherwise sleep only while it keeps the value they
 * judged. Releasers change the word before waking, so a change that slips in ahead of the sleep is
 * not missed.
 */
#include "named_futex_object.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <random>
#include <string>

#include "platform/win_error.h"

namespace Vu::Ipc {
namespace {

constexpr uint32_t kSetupNew = 0;
constexpr uint32_t kSetupBusy = 1;
constexpr uint32_t kSetupReady = 2;
constexpr int kSetupWaitSlices = 200;  // 10 ms each
constexpr const char* kFutexPrefix = "ko.kernel.";

int64_t MonotonicMilliseconds() noexcept
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Sleeps while *word == expected, at most `milliseconds` (negative: no limit).
void FutexWait(std::atomic<uint32_t>* word, uint32_t expected, int64_t milliseconds) noexcept
{
    timespec limit{};
    timespec* timeout = nullptr;
    if (milliseconds >= 0) {
        limit.tv_sec = static_cast<time_t>(milliseconds / 1000);
        limit.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
        timeout = &limit;
    }
    // Not FUTEX_PRIVATE: the word is shared with other processes.
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAIT, expected, timeout, nullptr, 0);
}

void FutexWake(std::atomic<uint32_t>* word, int count) noexcept
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAKE, count, nullptr, nullptr, 0);
}

// Remaining milliseconds of a wait: -1 for no limit, 0 when the time is up.
class Deadline {
public:
    // The end is fixed once, so a wait that wakes early and sleeps again keeps its total limit:
    // 500 ms with a wake after 200 leaves 300.
    explicit Deadline(DWORD milliseconds) noexcept
        : m_infinite(milliseconds == INFINITE), m_end(MonotonicMilliseconds() + milliseconds)
    {
    }
    int64_t Remaining() const noexcept
    {
        if (m_infinite)
            return -1;
        const int64_t left = m_end - MonotonicMilliseconds();
        return left > 0 ? left : 0;
    }

private:
    bool m_infinite;
    int64_t m_end;
};

}  // namespace

bool FutexObject::Open(Kind kind, std::string_view name, uint32_t parameter)
{
    // CreateMutex makes the opposite check against the futex region, so a name in use on one side
    // is refused on the other.
    if (ObjectInUse(MutexObjectName(name))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // Semaphores and events share one region name space; the kind stored in
    // the block tells them apart.
    const std::string regionName = kFutexPrefix + std::string(name);
    if (!m_region.Create(regionName.c_str(), sizeof(State)))
        return false;
    // An existing block may have another size, and one shorter than State would be accessed past
    // its end.
    if (m_region.Size() < sizeof(State)) {
        m_region.Close();
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    auto* state = static_cast<State*>(m_region.Data());
    uint32_t setup = kSetupNew;
    // Only the attacher that moves setup from 0 to 1 takes this branch. Ready is stored last, so
    // that those waiting below do not go on to read a half-written kind or parameter.
    if (state->setup.compare_exchange_strong(setup, kSetupBusy)) {
        state->kind = kind;
        state->parameter = parameter;
        state->word.store(0);
        state->setup.store(kSetupReady);
        FutexWake(&state->setup, INT_MAX);
    } else {
        int slices = 0;
        while ((setup = state->setup.load()) != kSetupReady) {
            // 200 slices of 10 ms give the creator about two seconds at most; early wakes use up
            // slices too.
            if (++slices > kSetupWaitSlices) {
                // The creator ended half-way: finish its set-up.
                state->kind = kind;
                state->parameter = parameter;
                state->word.store(0);
                state->setup.store(kSetupReady);
                break;
            }
            FutexWait(&state->setup, setup, 10);
        }
    }
    if (state->kind != kind) {
        m_region.Close();
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    m_state = state;
    return true;
}

uint32_t FutexObject::Parameter() const noexcept { return m_state ? m_state->parameter : 0; }

DWORD FutexObject::Acquire(DWORD milliseconds) noexcept
{
    const Deadline deadline(milliseconds);
    for (;;) {
        uint32_t count = m_state->word.load();
        if (count > 0) {
            if (m_state->word.compare_exchange_weak(count, count - 1))
                return WAIT_OBJECT_0;
            continue;
        }
        const int64_t remaining = deadline.Remaining();
        if (remaining == 0)
            return WAIT_TIMEOUT;
        // If a release raised the word after the load, it no longer equals 0 and the call returns
        // at once, so the loop sees the new permit.
        FutexWait(&m_state->word, 0, remaining);
    }
}

bool FutexObject::ReleaseOne() noexcept
{
    uint32_t count = m_state->word.load();
    do {
        // With a maximum of 2, a count of 2 is refused and left as it is. A failed exchange
        // reloads count, so the limit is checked afresh on each try.
        if (count >= m_state->parameter)
            return false;
    } while (!m_state->word.compare_exchange_weak(count, count + 1));
    FutexWake(&m_state->word, 1);
    return true;
}

DWORD FutexObject::WaitEvent(DWORD milliseconds) noexcept
{
    const bool manualReset = m_state->parameter != 0;
    const Deadline deadline(milliseconds);
    const uint32_t first = m_state->word.load();
    for (;;) {
        uint32_t word = m_state->word.load();
        if (word & 1) {
            // Clearing bit 0 is how one waiter claims an automatic-reset event; a manual-reset
            // event is left set for the others.
            if (manualReset || m_state->word.compare_exchange_weak(word, word & ~1u))
                return WAIT_OBJECT_0;
            continue;
        }
        // A manual-reset event set and reset again while this thread waited
        // still released it.
        if (manualReset && (word >> 1) != (first >> 1))
            return WAIT_OBJECT_0;
        const int64_t remaining = deadline.Remaining();
        if (remaining == 0)
            return WAIT_TIMEOUT;
        FutexWait(&m_state->word, word, remaining);
    }
}

void FutexObject::SetEvent() noexcept
{
    uint32_t word = m_state->word.load();
    // Sets bit 0 and raises the counter above it by one: 0 becomes 3, a reset makes that 2, and
    // the next set makes 5. A manual-reset waiter that began at 0 and first looks again at 2 sees
    // counter 1 instead of 0 and knows it was released.
    while (!m_state->word.compare_exchange_weak(word, (word | 1u) + 2u)) {
    }
    FutexWake(&m_state->word, m_state->parameter != 0 ? INT_MAX : 1);
}

void FutexObject::ResetEvent() noexcept { m_state->word.fetch_and(~1u); }

std::string PrivateObjectName(const char* kind)
{
    static std::atomic<uint64_t> counter{0};
    std::random_device random;
    return std::string("ko.unnamed.") + kind + "." + std::to_string(getpid()) + "." +
           std::to_string(counter.fetch_add(1)) + "." + std::to_string(random());
}

std::string MutexObjectName(std::string_view name)
{
    return qm::platform::PrivateObjectPath("mutex", std::string(name).c_str());
}

std::string FutexObjectName(std::string_view name)
{
    return qm::platform::PrivateObjectPath("shm", (kFutexPrefix + std::string(name)).c_str());
}

bool ObjectInUse(const std::string& objectName) noexcept { return qm::platform::SharedObjectInUse(objectName); }

}  // namespace Vu::Ipc
