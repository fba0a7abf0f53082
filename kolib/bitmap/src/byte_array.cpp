/*
 * Holds a growable byte block on the C heap, with a size and a capacity. Growth goes through
 * realloc and the block ends in free, so a pointer handed to adopt must come from malloc or its
 * relatives, and whoever takes a released block must free it the same way. Moves empty the source,
 * which leaves one owner per block.
 */
#include "kobitmap/byte_array.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace ko::codec {

byte_array::byte_array(byte_array&& other) noexcept
    : m_first(std::exchange(other.m_first, nullptr)),
      m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0))
{
}

byte_array& byte_array::operator=(byte_array&& other) noexcept
{
    if (this != &other) {
        reset();
        m_first = std::exchange(other.m_first, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
}

byte_array::~byte_array() { reset(); }

byte_array byte_array::adopt(uint8_t* first, std::size_t size, std::size_t capacity) noexcept
{
    byte_array array;
    array.m_first = first;
    array.m_size = first ? size : 0;
    array.m_capacity = first ? capacity : 0;
    return array;
}

void byte_array::reserve(std::size_t capacity)
{
    if (capacity <= m_capacity)
        return;
    // The result goes into a local first: when realloc fails the old block stays allocated, and
    // the array still owns it as bad_alloc is thrown.
    auto* grown = static_cast<uint8_t*>(std::realloc(m_first, capacity));
    if (!grown)
        throw std::bad_alloc();
    m_first = grown;
    m_capacity = capacity;
}

void byte_array::resize(std::size_t size)
{
    reserve(size);
    m_size = size;
}

void byte_array::append(const void* bytes, std::size_t count, std::size_t step)
{
    if (!count)
        return;
    if (count > m_capacity - m_size) {
        std::size_t wanted = m_size + count;
        if (wanted < m_size)
            throw std::bad_alloc();
        // The step is the least growth: with capacity 100, step 64 and 110 bytes wanted, the block
        // grows to 164.
        if (step && wanted - m_capacity < step)
            wanted = m_capacity + step;
        reserve(wanted);
    }
    std::memcpy(m_first + m_size, bytes, count);
    m_size += count;
}

void byte_array::reset() noexcept
{
    std::free(m_first);
    m_first = nullptr;
    m_size = m_capacity = 0;
}

byte_array::block byte_array::release() noexcept
{
    block b{m_first, m_first + m_size, m_first + m_capacity};
    m_first = nullptr;
    m_size = m_capacity = 0;
    return b;
}

}  // namespace ko::codec
