// ko::codec::byte_array: the encoders' output, a growable byte block in
// malloc'd storage so that a Vu::Buffer can take it over without a copy.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ko::codec {

class byte_array {
public:
    // The storage handed away by release(): {first, end, capacity end}, to be
    // freed with std::free (Vu::Buffer::Adopt takes exactly this).
    struct block {
        uint8_t* first;
        uint8_t* end;
        uint8_t* capacityEnd;
    };

    byte_array() noexcept = default;
    // Takes over malloc'd storage of `capacity` bytes holding `size` bytes.
    static byte_array adopt(uint8_t* first, std::size_t size, std::size_t capacity) noexcept;
    byte_array(const byte_array&) = delete;
    byte_array& operator=(const byte_array&) = delete;
    byte_array(byte_array&& other) noexcept;
    byte_array& operator=(byte_array&& other) noexcept;
    ~byte_array();

    uint8_t* data() noexcept { return m_first; }
    const uint8_t* data() const noexcept { return m_first; }
    std::size_t size() const noexcept { return m_size; }
    std::size_t capacity() const noexcept { return m_capacity; }
    bool empty() const noexcept { return m_size == 0; }
    const uint8_t* begin() const noexcept { return m_first; }
    const uint8_t* end() const noexcept { return m_first + m_size; }

    // std::bad_alloc when the storage cannot grow; new bytes are unset.
    void reserve(std::size_t capacity);
    void resize(std::size_t size);
    // Grows in steps of at least `step` bytes so that appends stay cheap.
    void append(const void* bytes, std::size_t count, std::size_t step = 0);
    void clear() noexcept { m_size = 0; }
    // Frees the storage.
    void reset() noexcept;
    // Gives the storage away; the array is then empty.
    block release() noexcept;

private:
    uint8_t* m_first = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

}  // namespace ko::codec
