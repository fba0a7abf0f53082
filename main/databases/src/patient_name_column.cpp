/*
 * Holds one number per record slot that stands for the patient name there, with each distinct name
 * stored once. A name search can thus test names instead of records: Slots asks about a name the
 * first time it meets it and reuses the answer. Two marks stand beside the name numbers: kNoRecord
 * for slots to leave out and kUnknown for slots whose name has to be read from the record.
 */
#include "databases/patient_name_column.h"

#include <algorithm>
#include <cstring>

void CPatientNameColumn::Clear()
{
    m_slots.clear();
    m_names.clear();
    m_ids.clear();
}

// A name ends at its first NUL or at the field's full width. Numbers start at 1, so number n is
// found at m_names[n - 1]; a name stays until Clear, even when no slot uses it any more.
uint32_t CPatientNameColumn::NameId(const char* nameField, size_t width)
{
    const void* end = std::memchr(nameField, 0, width);
    const std::string_view name(nameField, end ? static_cast<size_t>(static_cast<const char*>(end) - nameField) : width);
    const auto found = m_ids.find(name);
    if (found != m_ids.end())
        return found->second;
    m_names.emplace_back(name);
    const uint32_t id = static_cast<uint32_t>(m_names.size());
    m_ids.emplace(std::string(name), id);
    return id;
}

// Slots skipped when the column grows get the gap mark: placing slot 5 in a column of 3 marks
// slots 3 and 4.
void CPatientNameColumn::Place(LONG slot, uint32_t id, uint32_t gap)
{
    if (slot < 0)
        return;
    const size_t at = static_cast<size_t>(slot);
    if (at >= m_slots.size())
        m_slots.resize(at + 1, gap);
    m_slots[at] = id;
}

void CPatientNameColumn::Indexed(LONG slot, const char* nameField, size_t width)
{
    Place(slot, NameId(nameField, width), kNoRecord);
}

// Only ever lengthens the column; slots already filled keep their names.
void CPatientNameColumn::Rebuilt(LONG slotCount)
{
    if (slotCount > 0 && static_cast<size_t>(slotCount) > m_slots.size())
        m_slots.resize(static_cast<size_t>(slotCount), kNoRecord);
}

void CPatientNameColumn::Wrote(LONG slot, const char* nameField, size_t width)
{
    // Slots past the column that this write skips were never seen.
    Place(slot, NameId(nameField, width), kUnknown);
}

void CPatientNameColumn::Forget(LONG slot)
{
    if (slot >= 0 && static_cast<size_t>(slot) < m_slots.size())
        m_slots[static_cast<size_t>(slot)] = kUnknown;
}

void CPatientNameColumn::Slots(LONG slotCount, const std::function<bool(const char* name)>& passes,
                               std::vector<Slot>& chosen) const
{
    chosen.clear();
    if (slotCount <= 0)
        return;
    // Each name's verdict once: -1 not asked yet.
    std::vector<signed char> verdicts(m_names.size(), -1);
    const size_t known = std::min(m_slots.size(), static_cast<size_t>(slotCount));
    for (size_t slot = 0; slot < known; ++slot) {
        const uint32_t id = m_slots[slot];
        if (id == kNoRecord)
            continue;
        bool read = true;
        if (id != kUnknown) {
            signed char& verdict = verdicts[id - 1];
            if (verdict < 0)
                verdict = passes(m_names[id - 1].c_str()) ? 1 : 0;
            read = verdict != 0;
        }
        chosen.push_back({static_cast<LONG>(slot), read});
    }
    // Slots beyond the column have no name to test, so they are handed over as ones to read.
    for (size_t slot = known; slot < static_cast<size_t>(slotCount); ++slot)
        chosen.push_back({static_cast<LONG>(slot), true});
}
