// The places of a list's entries by their UIDs, for the query-result tree:
// one array of slots, each a UID's hash and the entry's place in its list,
// looked through from the hash's own slot on. A query adds thousands of
// studies, and a series may hold hundreds of images: a hash table of nodes
// would cost two allocations an entry (its node and its key's copy) and walk
// nodes spread over the heap each time it grows. The UIDs stay the entries'
// own: a lookup compares the UID asked for with the entry's UID as it is
// now, so the index finds what looking through the list finds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

class CQueryUidIndex {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    bool empty() const { return m_count == 0; }
    size_t size() const { return m_count; }
    void clear()
    {
        std::vector<Slot>().swap(m_slots);
        m_count = 0;
    }
    // Room for that many entries without growing.
    void reserve(size_t entries);
    // The entry's place, told once: a UID is in a list once.
    void Add(std::string_view uid, size_t place);
    // The place of the entry whose UID (as `uidAt` tells it of a place) is
    // that one; npos when none is.
    template <class UidAt>
    size_t Find(std::string_view uid, const UidAt& uidAt) const
    {
        if (m_slots.empty())
            return npos;
        const uint32_t hash = HashOf(uid);
        const size_t mask = m_slots.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot& slot = m_slots[at];
            if (slot.place == 0)
                return npos;
            if (slot.hash == hash && std::string_view(uidAt(slot.place - 1)) == uid)
                return slot.place - 1;
        }
    }

private:
    struct Slot {
        uint32_t hash = 0;
        uint32_t place = 0;  // the place + 1; 0 for an empty slot
    };
    static uint32_t HashOf(std::string_view uid)
    {
        const size_t hash = std::hash<std::string_view>()(uid);
        return static_cast<uint32_t>(hash ^ (hash >> 32));
    }
    void Put(Slot slot);
    void Grow(size_t slotCount);

    std::vector<Slot> m_slots;  // a power of two of them, at most half used
    size_t m_count = 0;
};
