#include "property_metadata.h"

#include <array>
#include <stdexcept>
#include <utility>

#include "kocore/error.h"
#include "kocore/strings.h"
#include "variant_ops.h"

namespace Vu {
namespace {

constexpr std::size_t kFirstCapacity = 5;

constexpr std::array<uint16_t, 100> kPrimes = {
    2,   3,   5,   7,   11,  13,  17,  19,  23,  29,  31,  37,  41,  43,  47,  53,  59,  61,  67,  71,
    73,  79,  83,  89,  97,  101, 103, 107, 109, 113, 127, 131, 137, 139, 149, 151, 157, 163, 167, 173,
    179, 181, 191, 193, 197, 199, 211, 223, 227, 229, 233, 239, 241, 251, 257, 263, 269, 271, 277, 281,
    283, 293, 307, 311, 313, 317, 331, 337, 347, 349, 353, 359, 367, 373, 379, 383, 389, 397, 401, 409,
    419, 421, 431, 433, 439, 443, 449, 457, 461, 463, 467, 479, 487, 491, 499, 503, 509, 521, 523, 541};

std::size_t GrownCapacity(std::size_t capacity) noexcept
{
    const std::size_t wanted = 2 * capacity;
    for (const uint16_t prime : kPrimes)
        if (prime >= wanted)
            return prime;
    return wanted + 1;
}

void RequireName(std::string_view name)
{
    if (name.empty())
        throw std::invalid_argument("invalid key");
}

}  // namespace

uint32_t MetadataMap::Hash(std::string_view name) noexcept
{
    uint32_t hash = 0x811C9DC5u;
    for (const char c : name) {
        hash ^= static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
        hash *= 16777619u;
    }
    return hash;
}

std::size_t MetadataMap::Probe(std::string_view name) const
{
    const std::size_t capacity = m_slots.size();
    std::size_t slot = Hash(name) % capacity;
    for (std::size_t step = 0; step < capacity; ++step) {
        const Slot& candidate = m_slots[slot];
        if (!candidate.used || candidate.name == name)
            return slot;
        slot = (slot + 1) % capacity;
    }
    throw std::runtime_error("invalid map");
}

void MetadataMap::Rebuild(std::size_t capacity)
{
    std::vector<Slot> old(capacity);
    old.swap(m_slots);
    m_count = 0;
    for (Slot& entry : old) {
        if (!entry.used)
            continue;
        Slot& target = m_slots[Probe(entry.name)];
        target.used = true;
        target.name = std::move(entry.name);
        target.value = std::move(entry.value);
        ++m_count;
    }
}

HRESULT MetadataMap::Set(std::string_view name, const Ko::Variant& value)
{
    RequireName(name);
    if (m_slots.empty())
        m_slots.resize(kFirstCapacity);
    std::size_t slot = Probe(name);
    if (!m_slots[slot].used) {
        if (m_slots.size() / 2 < m_count + 1) {
            Rebuild(GrownCapacity(m_slots.size()));
            slot = Probe(name);
        }
    }
    Ko::Variant copy;
    const HRESULT result = Variants::Copy(copy, value);
    if (FAILED(result))
        return result;
    Slot& entry = m_slots[slot];
    if (!entry.used) {
        entry.name.assign(name);
        entry.used = true;
        ++m_count;
    }
    entry.value = std::move(copy);
    return result;
}

const Ko::Variant* MetadataMap::Find(std::string_view name) const
{
    RequireName(name);
    if (m_slots.empty())
        return nullptr;
    const Slot& entry = m_slots[Probe(name)];
    return entry.used ? &entry.value : nullptr;
}

void MetadataMap::Remove(std::string_view name)
{
    RequireName(name);
    if (m_slots.empty())
        return;
    Slot& entry = m_slots[Probe(name)];
    if (!entry.used)
        return;
    entry.used = false;
    entry.name.clear();
    entry.value = Ko::Variant();
    // No deletion markers: every remaining entry is placed again.
    Rebuild(m_slots.size());
}

bool MetadataMap::At(std::size_t index, std::string_view& name, const Ko::Variant*& value) const noexcept
{
    for (const Slot& entry : m_slots) {
        if (!entry.used)
            continue;
        if (index-- == 0) {
            name = entry.name;
            value = &entry.value;
            return true;
        }
    }
    return false;
}

HRESULT MetadataMap::GetMetadata(KoString* name, Ko::Variant* out) const noexcept
{
    const std::string_view key = StringView(name);
    if (key.empty() || !out)
        return SetError(E_INVALIDARG);
    return Guarded([&] {
        const Ko::Variant* value = Find(key);
        return value ? Variants::Copy(*out, *value) : S_FALSE;
    });
}

HRESULT MetadataMap::GetMetadataAt(UINT index, KoString** name, Ko::Variant* out) const noexcept
{
    if (!name || !out)
        return SetError(E_INVALIDARG);
    std::string_view key;
    const Ko::Variant* value = nullptr;
    if (!At(index, key, value))
        return S_FALSE;
    KoString* text = NewString(key);
    if (!text)
        return E_OUTOFMEMORY;
    const HRESULT result = Variants::Copy(*out, *value);
    if (FAILED(result)) {
        ReleaseString(text);
        return result;
    }
    *name = text;
    return result;
}

HRESULT MetadataMap::SetMetadata(KoString* name, const Ko::Variant* value) noexcept
{
    const std::string_view key = StringView(name);
    if (key.empty() || !value)
        return SetError(E_INVALIDARG);
    return Guarded([&] {
        const HRESULT result = Set(key, *value);
        return FAILED(result) ? result : S_OK;
    });
}

HRESULT MetadataMap::RemoveMetadata(KoString* name) noexcept
{
    const std::string_view key = StringView(name);
    if (key.empty())
        return SetError(E_INVALIDARG);
    return Guarded([&] {
        Remove(key);
        return S_OK;
    });
}

HRESULT MetadataMap::CopyEntriesFrom(const MetadataMap& other)
{
    for (const Slot& entry : other.m_slots) {
        if (!entry.used)
            continue;
        const HRESULT result = Set(entry.name, entry.value);
        if (FAILED(result))
            return result;
    }
    return S_OK;
}

}  // namespace Vu
