#include "database_value.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace ko::sql {
namespace {

bool owns_block(int32_t type) noexcept
{
    return type == static_cast<int32_t>(value_type::text) || type == static_cast<int32_t>(value_type::wide_text) ||
           type == static_cast<int32_t>(value_type::binary);
}

}  // namespace

uint32_t fixed_size(int32_t type) noexcept
{
    switch (static_cast<value_type>(type)) {
    case value_type::boolean:
    case value_type::int8: return 1;
    case value_type::int16: return 2;
    case value_type::int32:
    case value_type::float32: return 4;
    case value_type::int64:
    case value_type::float64: return 8;
    case value_type::guid: return 16;
    default: return 0;
    }
}

value& value::init(int32_t type_code) noexcept
{
    type = type_code;
    null = 1;
    size = 0;
    std::memset(storage, 0, sizeof storage);
    size = fixed_size(type_code);
    return *this;
}

char* value::block() const noexcept
{
    if (!owns_block(type))
        return nullptr;
    char* pointer = nullptr;
    std::memcpy(&pointer, storage, sizeof pointer);
    return pointer;
}

void value::set_block(void* block) noexcept
{
    std::memcpy(storage, &block, sizeof block);
}

void value::assign(const void* bytes, uint32_t length)
{
    // Only text and binary values keep a block; the storage of any other type
    // holds its value, which must not be taken for an address.
    if (type != static_cast<int32_t>(value_type::text) && type != static_cast<int32_t>(value_type::binary))
        throw std::invalid_argument("only text and binary values take bytes");
    char* data = block();
    if (size < length) {
        // Computed in size_t, so the NUL always has its byte, even for the
        // longest length.
        void* grown = std::realloc(data, static_cast<size_t>(length) + 1);
        if (!grown)
            throw std::bad_alloc();
        data = static_cast<char*>(grown);
        set_block(data);
    }
    size = length;
    if (data) {
        if (length != 0)
            std::memcpy(data, bytes, length);
        data[length] = '\0';
    }
    null = 0;
}

void value::release() noexcept
{
    if (!owns_block(type))
        return;
    std::free(block());
    set_block(nullptr);
    size = 0;
}

}  // namespace ko::sql
