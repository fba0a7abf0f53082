/*
 * Sets text and wide-text values and builds the layer's exceptions. A text value is re-initialised
 * only when its type differs, while wide text writes into the existing block and grows it when it
 * is too small.
 */
#include "sql_layer.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace ko::sql {

void set_text(value& v, std::string_view bytes)
{
    if (v.type != static_cast<int32_t>(value_type::text)) {
        v.release();
        v.init(static_cast<int32_t>(value_type::text));
    }
    // A view with a null data pointer means null; an empty view with a real pointer is an empty
    // text.
    if (!bytes.data()) {
        v.null = 1;
        return;
    }
    v.assign(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

void set_wide_text(value& v, const char16_t* units, size_t count)
{
    const size_t bytes = count * sizeof(char16_t);
    char* block = v.block();
    // The block is kept with room for a NUL unit after the text.
    if (!block || v.size < bytes) {
        void* grown = std::realloc(block, bytes + sizeof(char16_t));
        if (!grown)
            throw std::bad_alloc();
        block = static_cast<char*>(grown);
        v.set_block(block);
    }
    if (bytes)
        std::memcpy(block, units, bytes);
    std::memset(block + bytes, 0, sizeof(char16_t));
    v.size = static_cast<uint32_t>(bytes);
    v.null = 0;
}

invalid_handle::invalid_handle(const char* kind)
    : std::runtime_error(std::string("invalid sql ") + kind + " handle")
{
}

odbc_error::odbc_error(std::string message, const char* state, int32_t native)
    : std::runtime_error(std::move(message)), m_native(native)
{
    // Six zeroed bytes and at most five copied keep the state NUL-terminated, whatever its length.
    std::memset(m_state, 0, sizeof m_state);
    if (state)
        std::strncpy(m_state, state, 5);
}

}  // namespace ko::sql
