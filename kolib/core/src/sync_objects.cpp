/*
 * Implements the in-process locks and the signal by mapping each call to a standard library
 * primitive and returning an HRESULT. Attempts that do not get the lock, and waits that time out,
 * return S_FALSE. That is a success code, so callers must compare with S_OK and not use SUCCEEDED.
 * Semaphore and Signal pair a mutex with a condition variable, and their state is touched only
 * under that mutex.
 */
#include "sync_objects.h"

#include <chrono>

namespace Vu {

HRESULT Mutex::Lock()
{
    m_mutex.lock();
    return S_OK;
}

HRESULT Mutex::TryLock() { return m_mutex.try_lock() ? S_OK : S_FALSE; }

HRESULT Mutex::Unlock()
{
    m_mutex.unlock();
    return S_OK;
}

HRESULT SharedMutex::Lock()
{
    m_lock.lock_shared();
    // Stored only once the lock is held. Several shared holders may store it at once, but they all
    // write the same value.
    m_mode.store(kShared);
    return S_OK;
}

HRESULT SharedMutex::TryLock()
{
    if (!m_lock.try_lock_shared())
        return S_FALSE;
    m_mode.store(kShared);
    return S_OK;
}

HRESULT SharedMutex::Unlock()
{
    // Unlock is not told which kind of lock to release. The caller still holds it, so no holder of
    // the other kind can have changed the mode.
    switch (m_mode.load()) {
    case kExclusive:
        m_lock.unlock();
        break;
    case kShared:
        m_lock.unlock_shared();
        break;
    default:
        break;  // never locked: nothing to release
    }
    return S_OK;
}

HRESULT SharedMutex::LockExclusive()
{
    m_lock.lock();
    m_mode.store(kExclusive);
    return S_OK;
}

HRESULT SharedMutex::TryLockExclusive()
{
    if (!m_lock.try_lock())
        return S_FALSE;
    m_mode.store(kExclusive);
    return S_OK;
}

HRESULT Semaphore::Lock()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The condition is tested again after each wake-up, as a wake-up can be spurious or another
    // thread may have taken the permit first.
    m_released.wait(lock, [this] { return m_count != 0; });
    --m_count;
    return S_OK;
}

HRESULT Semaphore::TryLock()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_count == 0)
        return S_FALSE;
    --m_count;
    return S_OK;
}

HRESULT Semaphore::Unlock()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_count;
    }
    // Notified after the mutex is released, so the woken thread does not run straight into it.
    m_released.notify_one();
    return S_OK;
}

// The state is a flag, not a count: two calls before any wait let just one waiter through an
// automatic-reset signal. A manual-reset signal lets all waiters through until Reset.
HRESULT Signal::Set()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = true;
    if (m_manualReset)
        m_changed.notify_all();
    else
        m_changed.notify_one();
    return S_OK;
}

HRESULT Signal::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = false;
    return S_OK;
}

// Zero milliseconds tests the signal without blocking. The flag is seen and cleared under one hold
// of the mutex, so two waiters cannot both take the same automatic-reset signal.
HRESULT Signal::Wait(UINT milliseconds)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto signalled = [this] { return m_signalled; };
    if (milliseconds > kLongestTimedWait) {
        // Ten-day slices until the signal is set.
        while (!m_changed.wait_for(lock, std::chrono::milliseconds(kLongestTimedWait), signalled)) {
        }
    } else if (!m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), signalled)) {
        return S_FALSE;
    }
    // The waiter an automatic-reset signal releases takes the signal with it.
    if (!m_manualReset)
        m_signalled = false;
    return S_OK;
}

}  // namespace Vu
