/*
 * Keeps a run of bytes in malloc memory that grows on demand and is reused until Release. There is
 * no destructor and a plain copy shares the same memory, so just one holder may release it.
 */
#include "IoBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace Orvane::Io {

IoBuffer IoBuffer::FromBytes(const void* bytes, uint32_t length) {
    IoBuffer buffer;
    buffer.Reserve(length, length);
    if (length != 0) std::memcpy(buffer.data, bytes, length);
    buffer.size = length;
    return buffer;
}

void IoBuffer::Reserve(uint32_t n, uint32_t floor) {
    if (n <= capacity) return;
    if (borrowed) throw std::logic_error("!");
    // A capacity of 4096 grows to 8192 for n = 5000 and to 10000 for n = 10000. The 64-bit
    // arithmetic keeps the doubling from wrapping.
    uint64_t grown = capacity == 0 ? std::max<uint64_t>(n, floor) : std::max<uint64_t>(n, uint64_t{capacity} * 2);
    grown = std::min<uint64_t>(grown, UINT32_MAX);
    void* memory = std::realloc(data, grown);
    if (memory == nullptr) throw std::bad_alloc();
    data = static_cast<uint8_t*>(memory);
    capacity = static_cast<uint32_t>(grown);
}

void IoBuffer::SetSize(uint32_t n, uint32_t floor) {
    Reserve(n, floor);
    size = n;
}

// bytes must not point into this buffer, because Reserve may move the memory before the copy.
void IoBuffer::Append(const void* bytes, uint32_t length) {
    if (length == 0) return;
    if (uint64_t{size} + length > UINT32_MAX) throw std::bad_alloc();
    Reserve(size + length);
    std::memcpy(data + size, bytes, length);
    size += length;
}

void IoBuffer::Consume(uint32_t n) {
    if (n > size) throw std::logic_error("!");
    // The two ranges can overlap, which memcpy does not allow.
    if (size > n) std::memmove(data, data + n, size - n);
    size -= n;
}

void IoBuffer::Assign(const void* bytes, uint32_t length) {
    size = 0;
    Append(bytes, length);
}

void IoBuffer::Release() {
    if (!borrowed) std::free(data);
    data = nullptr;
    capacity = 0;
    size = 0;
    borrowed = false;
}

}  // namespace Orvane::Io
