// CPatientSearchTexts: what the patient searches compare, per record number:
// the Patient ID, the name and the Other Patient IDs, each folded as the
// searches fold them. Every text lies in one pool and a record keeps only
// where its texts begin and how long they are, eight bytes: a hundred
// thousand patients take about 3 MB here instead of the 10 MB that three
// strings a record took, and a search walks the pool in record order.
// Not locked: its owner (the patients database) guards it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CPatientSearchTexts {
public:
    // A stored field is at most this long; Set refuses longer texts.
    static constexpr size_t kMostTextLength = UINT8_MAX;

    // One more than the highest record number Set was given (numbers below
    // it may be unknown).
    size_t GetSize() const { return m_slots.size(); }
    // Whether the record's texts are held (set and not forgotten since).
    bool IsKnown(size_t number) const { return number < m_slots.size() && m_slots[number].known; }
    // The record's texts; views into the pool, valid until the next Set,
    // Forget or Clear. Empty for an unknown record.
    std::string_view GetId(size_t number) const { return Text(number, 0); }
    std::string_view GetName(size_t number) const { return Text(number, 1); }
    std::string_view GetOtherIds(size_t number) const { return Text(number, 2); }

    // Holds the record's texts (none a view of this object's own), replacing
    // those it held. Throws std::length_error for a text beyond
    // kMostTextLength; nothing changes then.
    void Set(size_t number, std::string_view id, std::string_view name, std::string_view otherIds);
    // The record is no longer known (deleted); its room is taken back at the
    // next compaction.
    void Forget(size_t number);
    // Forgets every record; the room stays for the rebuild that follows.
    void Clear();

private:
    struct Slot {
        uint32_t at = 0;  // where the ID begins in the pool; name and Other IDs follow it
        uint8_t lengths[3] = {0, 0, 0};
        bool known = false;
    };
    static_assert(sizeof(Slot) == 8);

    std::string_view Text(size_t number, int which) const
    {
        if (!IsKnown(number))
            return {};
        const Slot& slot = m_slots[number];
        size_t at = slot.at;
        for (int i = 0; i < which; ++i)
            at += slot.lengths[i];
        return std::string_view(m_pool.data() + at, slot.lengths[which]);
    }
    static size_t Length(const Slot& slot) { return size_t{slot.lengths[0]} + slot.lengths[1] + slot.lengths[2]; }
    // Copies the known records' texts into a pool without the room that
    // replaced and forgotten texts left.
    void Compact();

    std::vector<Slot> m_slots;
    std::string m_pool;
    size_t m_unusedBytes = 0;  // pool bytes that no known record's texts use
};
