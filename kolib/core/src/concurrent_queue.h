// Vu::ConcurrentQueue (unbounded) and Vu::BoundedConcurrentQueue: strictly
// first-in first-out queues of opaque pointer-size items, without time-outs.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

#include "Ko/Sync.h"
#include "kocore/object.h"

namespace Vu {

class ConcurrentQueue final : public Ko::Object<ConcurrentQueue, Ko::IConcurrentQueue> {
public:
    HRESULT Push(uintptr_t item) override;
    HRESULT Pop(uintptr_t* item) override;
    HRESULT TryPop(uintptr_t* item) override;

private:
    std::mutex m_mutex;
    std::condition_variable m_notEmpty;
    std::deque<uintptr_t> m_items;
};

class BoundedConcurrentQueue final : public Ko::Object<BoundedConcurrentQueue, Ko::IConcurrentQueue> {
public:
    // The item store may allocate, so construction can raise out-of-memory.
    explicit BoundedConcurrentQueue(UINT capacity) : m_capacity(capacity) {}

    HRESULT Push(uintptr_t item) override;
    HRESULT Pop(uintptr_t* item) override;
    HRESULT TryPop(uintptr_t* item) override;

private:
    void TakeFront(std::unique_lock<std::mutex>& lock, uintptr_t* item);

    UINT m_capacity;
    std::condition_variable m_notFull;
    std::condition_variable m_notEmpty;
    std::mutex m_mutex;
    std::deque<uintptr_t> m_items;
};

}  // namespace Vu
