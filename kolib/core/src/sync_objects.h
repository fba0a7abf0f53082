// The in-process synchronisation objects: Vu::Mutex, Vu::SharedMutex,
// Vu::Semaphore and Vu::Signal, over the standard library's primitives.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <shared_mutex>

#include "Ko/Sync.h"
#include "kocore/object.h"

namespace Vu {

// Non-recursive: the owner may not lock it again.
class Mutex final : public Ko::Object<Mutex, Ko::IMutex> {
public:
    HRESULT Lock() override;
    HRESULT TryLock() override;
    HRESULT Unlock() override;

private:
    std::mutex m_mutex;
};

class SharedMutex final : public Ko::Object<SharedMutex, Ko::ISharedMutex> {
public:
    HRESULT Lock() override;
    HRESULT TryLock() override;
    HRESULT Unlock() override;
    HRESULT LockExclusive() override;
    HRESULT TryLockExclusive() override;

private:
    enum Mode : int32_t { kNone = 0, kExclusive = 1, kShared = 2 };

    std::shared_mutex m_lock;
    // An exclusive holder excludes shared ones, so one mode describes all holders.
    std::atomic<int32_t> m_mode{kNone};
};

// Starts with all permits free; Unlock does not check the maximum.
class Semaphore final : public Ko::Object<Semaphore, Ko::IMutex> {
public:
    explicit Semaphore(UINT count) noexcept : m_count(count) {}

    HRESULT Lock() override;
    HRESULT TryLock() override;
    HRESULT Unlock() override;

private:
    UINT m_count;
    std::mutex m_mutex;
    std::condition_variable m_released;
};

class Signal final : public Ko::Object<Signal, Ko::ISignal> {
public:
    explicit Signal(bool manualReset) noexcept : m_manualReset(manualReset) {}

    HRESULT Set() override;
    HRESULT Reset() override;
    HRESULT Wait(UINT milliseconds) override;

private:
    bool m_manualReset;
    bool m_signalled = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

// Waits longer than this never time out.
constexpr UINT kLongestTimedWait = 864000000;

}  // namespace Vu
