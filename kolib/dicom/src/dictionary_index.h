// Hash indexes over the static dictionary tables, built at compile time:
// open addressing with linear probing over a power-of-two number of slots,
// each slot the position of a record plus one (0 is free). Records are
// entered in table order and a key already present keeps its first record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ko::dicom {

// 32-bit FNV-1a over every byte, compared exactly.
constexpr uint32_t fnv1a(std::string_view text) noexcept
{
    uint32_t hash = 0x811C9DC5u;
    for (const char c : text)
        hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    return hash;
}

// Fibonacci hashing of a tag number.
constexpr uint32_t tag_hash(uint32_t tag) noexcept { return tag * 2654435761u; }

template <size_t Bits>
struct hash_index {
    static constexpr size_t kSlots = size_t{1} << Bits;
    uint16_t slots[kSlots] = {};

    static constexpr size_t first_slot(uint32_t hash) noexcept { return hash >> (32 - Bits); }
    static constexpr size_t next_slot(size_t slot) noexcept { return (slot + 1) & (kSlots - 1); }

    // Builds the index over `count` records; key(i) gives record i's key,
    // hash(key) its hash.
    template <class Key, class Hash>
    static constexpr hash_index build(size_t count, Key key, Hash hash)
    {
        hash_index index{};
        for (size_t i = 0; i < count; ++i) {
            size_t slot = first_slot(hash(key(i)));
            while (index.slots[slot] != 0 && !(key(index.slots[slot] - 1u) == key(i)))
                slot = next_slot(slot);
            if (index.slots[slot] == 0)
                index.slots[slot] = static_cast<uint16_t>(i + 1);
        }
        return index;
    }

    // The position of the record whose key equals the wanted one; -1 when none.
    template <class Wanted, class Key>
    constexpr ptrdiff_t find(const Wanted& wanted, uint32_t hash, Key key) const noexcept
    {
        for (size_t slot = first_slot(hash); slots[slot] != 0; slot = next_slot(slot)) {
            if (key(slots[slot] - 1u) == wanted)
                return static_cast<ptrdiff_t>(slots[slot] - 1u);
        }
        return -1;
    }
};

}  // namespace ko::dicom
