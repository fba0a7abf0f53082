// The library's keyword hash: 32-bit FNV-1a over the letters and digits of a
// text only, upper case folded to lower case, every other byte skipped. URI
// schemes, character-set names and date-time keywords are matched by it alone.
#pragma once

#include <cstdint>
#include <string_view>

namespace ko {

constexpr uint32_t kHashNameBasis = 0x811C9DC5u;
constexpr uint32_t kHashNamePrime = 0x01000193u;

constexpr uint32_t hash_name(const char* bytes, const char* end) noexcept
{
    uint32_t hash = kHashNameBasis;
    for (; bytes != end; ++bytes) {
        auto c = static_cast<unsigned char>(*bytes);
        if (c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c + 32);
        else if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            continue;
        hash = (hash ^ c) * kHashNamePrime;
    }
    return hash;
}

constexpr uint32_t hash_name(std::string_view text) noexcept
{
    return hash_name(text.data(), text.data() + text.size());
}

}  // namespace ko
