// Growable byte buffer of the I/O objects (malloc-backed unless borrowed).
#pragma once

#include <cstdint>
#include <cstddef>

namespace Orvane::Io {

struct IoBuffer {
    uint8_t* data = nullptr;
    uint32_t capacity = 0;
    uint32_t size = 0;
    bool borrowed = false;

    static IoBuffer FromBytes(const void* bytes, uint32_t length);

    // Grows to hold n bytes: max(n, 2 x capacity), or max(n, floor) when empty.
    void Reserve(uint32_t n, uint32_t floor = 4096);
    void SetSize(uint32_t n, uint32_t floor = 4096);
    void Append(const void* bytes, uint32_t length);
    void Consume(uint32_t n);
    void Assign(const void* bytes, uint32_t length);  // replaces the content
    void Release();
};

}  // namespace Orvane::Io
