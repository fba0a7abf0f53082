/*
 * Stores three texts per record back to back in one shared pool, with a slot giving their start
 * and three lengths. Texts that grow move to the pool's end, and the bytes they leave are counted
 * as unused. Once the pool is large and more than half unused, Compact rewrites it.
 */
#include "databases/patient_search_texts.h"

#include <cstring>
#include <stdexcept>

namespace {

// Below this size the pool is never compacted: the room lost is small.
constexpr size_t kLeastCompactedPool = 64 * 1024;

}  // namespace

// The given views must not point into the pool, since the append can move it. Both length checks
// throw before the pool is changed.
void CPatientSearchTexts::Set(size_t number, std::string_view id, std::string_view name, std::string_view otherIds)
{
    const std::string_view texts[3] = {id, name, otherIds};
    size_t needed = 0;
    for (const std::string_view& text : texts) {
        if (text.size() > kMostTextLength)
            throw std::length_error("a patient search text is longer than a stored field");
        needed += text.size();
    }
    if (number >= m_slots.size())
        m_slots.resize(number + 1);
    Slot& slot = m_slots[number];
    // A merge rewrites a record's texts mostly unchanged or grown: the same
    // or shorter ones are written over the old, longer ones at the pool's end.
    const bool inPlace = slot.known && needed <= Length(slot);
    size_t at = slot.at;
    if (!inPlace) {
        if (m_pool.size() + needed > UINT32_MAX)
            throw std::length_error("the patient search texts outgrow their pool");
        at = m_pool.size();
        m_pool.append(needed, '\0');
    }
    // Counts the bytes given up: 20 old bytes overwritten by 15 leave 5 unused, while 20 replaced
    // by 30 at the end leave all 20.
    if (slot.known)
        m_unusedBytes += Length(slot) - (inPlace ? needed : 0);
    slot.at = static_cast<uint32_t>(at);
    for (int i = 0; i < 3; ++i) {
        if (!texts[i].empty())
            std::memcpy(m_pool.data() + at, texts[i].data(), texts[i].size());
        at += texts[i].size();
        // Each length is kept in one byte, which is why longer texts are refused above.
        slot.lengths[i] = static_cast<uint8_t>(texts[i].size());
    }
    slot.known = true;
    if (m_pool.size() >= kLeastCompactedPool && m_unusedBytes > m_pool.size() / 2)
        Compact();
}

void CPatientSearchTexts::Forget(size_t number)
{
    // Leaving unknown slots alone keeps their bytes from being counted as unused twice.
    if (!IsKnown(number))
        return;
    Slot& slot = m_slots[number];
    m_unusedBytes += Length(slot);
    slot.known = false;
}

void CPatientSearchTexts::Clear()
{
    m_slots.clear();
    m_pool.clear();
    m_unusedBytes = 0;
}

void CPatientSearchTexts::Compact()
{
    std::string pool;
    pool.reserve(m_pool.size() - m_unusedBytes);
    for (Slot& slot : m_slots) {
        if (!slot.known)
            continue;
        const size_t at = pool.size();
        pool.append(m_pool, slot.at, Length(slot));
        // The start must follow the texts into the new pool, or the slot would point at another
        // record's bytes.
        slot.at = static_cast<uint32_t>(at);
    }
    m_pool.swap(pool);
    m_unusedBytes = 0;
}
