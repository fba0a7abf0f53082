// Root of the listener's I/O objects: an atomic reference count, and
// allocation from one private heap of the library.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Orvane::Io {

class RefCounted {
public:
    RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    void AddRef() { references_.fetch_add(1, std::memory_order_relaxed); }
    void Release() {
        if (references_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    int32_t References() const { return references_.load(std::memory_order_relaxed); }

    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size);

protected:
    virtual ~RefCounted() = default;

private:
    std::atomic<int32_t> references_{1};
};

}  // namespace Orvane::Io
