// The patient names of an image record file, one small number a slot, so
// that a search by name weighs each distinct name once and reads only the
// slots whose name can match, rather than every 1 KiB record of the file.
// It is filled as the record file's other indexes are (rebuilt from the file
// when its change counter moved, kept in step in place by the owner's own
// writes), and says "read it" of every slot it cannot vouch for: a slot it
// never saw, or one whose record was removed or rewritten since.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/afx.h"

class CPatientNameColumn {
public:
    void Clear();
    // The rebuild offers each record in rising slot order; the slots it
    // passed over hold no record.
    void Indexed(LONG slot, const char* nameField, size_t width);
    // The end of the rebuild: the slots after the last record, up to the
    // file's slot count, hold none either.
    void Rebuilt(LONG slotCount);
    // An own write of the slot, in place.
    void Wrote(LONG slot, const char* nameField, size_t width);
    // The slot's name is no longer vouched for.
    void Forget(LONG slot);

    // Each slot below `slotCount` that holds or may hold a record, in rising
    // order, and whether it must be read: a slot whose record the column
    // knows by a name that does not `pass` need not. `passes` is asked once
    // for each distinct name (the text as KRMFieldText gives it).
    struct Slot {
        LONG number;
        bool read;
    };
    void Slots(LONG slotCount, const std::function<bool(const char* name)>& passes, std::vector<Slot>& chosen) const;

private:
    static constexpr uint32_t kUnknown = 0;
    static constexpr uint32_t kNoRecord = 0xFFFFFFFFu;
    uint32_t NameId(const char* nameField, size_t width);
    void Place(LONG slot, uint32_t id, uint32_t gap);

    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    // Per slot, 1 + the name's place in m_names, or one of the marks above.
    std::vector<uint32_t> m_slots;
    std::vector<std::string> m_names;
    std::unordered_map<std::string, uint32_t, TextHash, std::equal_to<>> m_ids;
};
