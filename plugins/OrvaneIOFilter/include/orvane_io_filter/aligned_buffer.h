// A 16-byte-aligned working buffer that reports, rather than throws, when
// the memory cannot be had; sizes are checked before anything is asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace FastImaging {

template <typename T>
class AlignedBuffer {
public:
    AlignedBuffer() = default;
    // Null data() when count × sizeof(T) overflows, passes the limit or is not available.
    AlignedBuffer(uint64_t count, uint64_t limit)
    {
        if (count == 0 || count > limit / sizeof(T))
            return;
        void* memory = nullptr;
        if (::posix_memalign(&memory, 16, static_cast<size_t>(count * sizeof(T))) == 0)
            m_data = static_cast<T*>(memory);
        m_count = m_data ? static_cast<size_t>(count) : 0;
    }
    ~AlignedBuffer() { std::free(m_data); }
    AlignedBuffer(const AlignedBuffer&) = delete;
    AlignedBuffer& operator=(const AlignedBuffer&) = delete;

    T* data() const { return m_data; }
    size_t size() const { return m_count; }
    explicit operator bool() const { return m_data != nullptr; }
    T& operator[](size_t i) const { return m_data[i]; }

private:
    T* m_data = nullptr;
    size_t m_count = 0;
};

}  // namespace FastImaging
