// Vu::MetadataMap: the named metadata of a property or a property set, a hash
// table with open addressing and linear probing. Enumeration follows the
// table's slot order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Ko/Property.h"

namespace Vu {

class MetadataMap {
public:
    // The slot hash of a name: 32-bit FNV-1a over its bytes taken as signed
    // characters.
    static uint32_t Hash(std::string_view name) noexcept;

    // Inserts a copy of the value (strings and objects gain a reference) or
    // replaces the value of a name already there. An empty name raises
    // std::invalid_argument("invalid key"). Returns the copy's result.
    HRESULT Set(std::string_view name, const Ko::Variant& value);
    // The value of a name, or null. An empty name raises "invalid key".
    const Ko::Variant* Find(std::string_view name) const;
    // Removes a name when present and rebuilds the table at its capacity.
    void Remove(std::string_view name);

    std::size_t Capacity() const noexcept { return m_slots.size(); }
    std::size_t Count() const noexcept { return m_count; }
    // The index-th used slot in table order; false past the last one.
    bool At(std::size_t index, std::string_view& name, const Ko::Variant*& value) const noexcept;

    // The operations of Ko::IPropertyMetadata over this map (null names count
    // as empty and are refused with E_INVALIDARG, recorded).
    HRESULT GetMetadata(KoString* name, Ko::Variant* out) const noexcept;
    HRESULT GetMetadataAt(UINT index, KoString** name, Ko::Variant* out) const noexcept;
    HRESULT SetMetadata(KoString* name, const Ko::Variant* value) noexcept;
    HRESULT RemoveMetadata(KoString* name) noexcept;

    // Copies every entry of another map into this one.
    HRESULT CopyEntriesFrom(const MetadataMap& other);

private:
    struct Slot {
        bool used = false;
        std::string name;
        Ko::Variant value;
    };

    // The slot holding the name, or the empty slot where it would go; raises
    // "invalid map" when a full cycle finds neither.
    std::size_t Probe(std::string_view name) const;
    void Rebuild(std::size_t capacity);

    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};

}  // namespace Vu
