#include "dicom_client/query_uid_index.h"

namespace {

// Few slots to begin with: a list is indexed once it holds more than a few.
constexpr size_t kFirstSlots = 32;

}  // namespace

void CQueryUidIndex::reserve(size_t entries)
{
    size_t slotCount = kFirstSlots;
    while (slotCount < entries * 2)
        slotCount *= 2;
    if (slotCount > m_slots.size())
        Grow(slotCount);
}

void CQueryUidIndex::Add(std::string_view uid, size_t place)
{
    if ((m_count + 1) * 2 > m_slots.size())
        Grow(m_slots.empty() ? kFirstSlots : m_slots.size() * 2);
    Put({HashOf(uid), static_cast<uint32_t>(place + 1)});
    ++m_count;
}

void CQueryUidIndex::Put(Slot slot)
{
    const size_t mask = m_slots.size() - 1;
    size_t at = slot.hash & mask;
    while (m_slots[at].place != 0)
        at = (at + 1) & mask;
    m_slots[at] = slot;
}

void CQueryUidIndex::Grow(size_t slotCount)
{
    // The hashes kept place each entry again without reading its UID.
    std::vector<Slot> old(slotCount);
    old.swap(m_slots);
    for (const Slot& slot : old)
        if (slot.place != 0)
            Put(slot);
}
