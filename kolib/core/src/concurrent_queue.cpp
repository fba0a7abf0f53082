/*
 * Passes pointer-size items between threads through a deque under a mutex. Pop sleeps on a
 * condition variable until Push signals an item, while TryPop returns S_FALSE at once when the
 * queue is empty. In the bounded queue Push also sleeps while the deque is full, and TakeFront
 * wakes it after a removal.
 */
#include "concurrent_queue.h"

#include "kocore/error.h"

namespace Vu {

HRESULT ConcurrentQueue::Push(uintptr_t item)
{
    // Lock and allocation failures become the recorded error and its code.
    return Guarded([&] {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_items.push_back(item);
        }
        // Signalled after the mutex is released, so the woken Pop need not wait for it.
        m_notEmpty.notify_one();
        return S_OK;
    });
}

HRESULT ConcurrentQueue::Pop(uintptr_t* item)
{
    if (!item)
        return SetError(E_INVALIDARG);
    return Guarded([&] {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Tested again after each wake-up, which may be spurious or come after another consumer
        // took the item.
        m_notEmpty.wait(lock, [this] { return !m_items.empty(); });
        *item = m_items.front();
        m_items.pop_front();
        return S_OK;
    });
}

HRESULT ConcurrentQueue::TryPop(uintptr_t* item)
{
    if (!item)
        return SetError(E_INVALIDARG);
    return Guarded([&] {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_items.empty())
            return S_FALSE;
        *item = m_items.front();
        m_items.pop_front();
        return S_OK;
    });
}

HRESULT BoundedConcurrentQueue::Push(uintptr_t item)
{
    return Guarded([&] {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_notFull.wait(lock, [this] { return m_items.size() < m_capacity; });
            m_items.push_back(item);
        }
        m_notEmpty.notify_one();
        return S_OK;
    });
}

// Needs the lock held and a deque that is not empty, and returns with the lock released. One
// removal frees one place, so waking one Push is enough.
void BoundedConcurrentQueue::TakeFront(std::unique_lock<std::mutex>& lock, uintptr_t* item)
{
    *item = m_items.front();
    m_items.pop_front();
    lock.unlock();
    m_notFull.notify_one();
}

HRESULT BoundedConcurrentQueue::Pop(uintptr_t* item)
{
    if (!item)
        return SetError(E_INVALIDARG);
    return Guarded([&] {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_notEmpty.wait(lock, [this] { return !m_items.empty(); });
        TakeFront(lock, item);
        return S_OK;
    });
}

HRESULT BoundedConcurrentQueue::TryPop(uintptr_t* item)
{
    if (!item)
        return SetError(E_INVALIDARG);
    return Guarded([&] {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_items.empty())
            return S_FALSE;
        TakeFront(lock, item);
        return S_OK;
    });
}

}  // namespace Vu
