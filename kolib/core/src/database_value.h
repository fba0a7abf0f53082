// ko::sql::value: one column of a fetched row or one bound statement
// parameter, as the ODBC and SQLite layers carry it.
#pragma once

#include <cstdint>

namespace ko::sql {

enum class value_type : int32_t {
    none = 0,  // SQL NULL column of unknown type
    text = 1,  // narrow characters, owned block
    wide_text = 2,  // UTF-16, owned block filled by the ODBC cursor
    binary = 3,  // bytes, owned block
    boolean = 4,
    int8 = 5,
    int16 = 6,
    int32 = 7,
    int64 = 8,
    float32 = 9,
    float64 = 10,
    date = 11,  // fields kept in the storage, fixed size 0
    time = 12,
    timestamp = 13,
    guid = 14,
};

// The fixed size in bytes of a type code (0 for block types, dates, times and
// unknown codes).
uint32_t fixed_size(int32_t type) noexcept;

struct value {
    int32_t type;   // a value_type code
    uint8_t null;   // 1 while SQL NULL or not yet filled
    uint32_t size;  // fixed-size types: the value's size; block types: bytes stored
    // Fixed-size types hold their value here; block types the address of
    // their block (null when no bytes were ever stored).
    alignas(8) unsigned char storage[16];

    // A null value of the type with the type's fixed size; returns *this.
    value& init(int32_t type_code) noexcept;

    // Stores length bytes followed by a NUL into the block of a text or
    // binary value, growing (never shrinking) it as needed. Raises
    // std::bad_alloc, leaving the value as it was, when the block cannot grow;
    // std::invalid_argument for a value of another type.
    void assign(const void* bytes, uint32_t length);

    // Frees the block of a text, UTF-16 text or binary value and forgets it.
    void release() noexcept;

    // The owned block of a block type, or null.
    char* block() const noexcept;
    void set_block(void* block) noexcept;
};

}  // namespace ko::sql
