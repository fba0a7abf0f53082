#include "utility/hash_table.h"

#include <cstring>

COTPHashTable::COTPHashTable() = default;

COTPHashTable::~COTPHashTable() { RemoveAll(); }

DWORD COTPHashTable::HashKey(const char* key)
{
    if (!key || !*key)
        return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(key);
    const size_t length = std::strlen(key);
    const size_t wholeWords = length / 4;
    DWORD sum = 0;
    for (size_t w = 0; w < wholeWords; ++w) {
        const unsigned char* word = bytes + w * 4;
        sum += static_cast<DWORD>(word[0]) | (static_cast<DWORD>(word[1]) << 8) |
               (static_cast<DWORD>(word[2]) << 16) | (static_cast<DWORD>(word[3]) << 24);
    }
    // Trailing bytes count as signed characters: a byte of 0x80 or above
    // subtracts from the sum.
    for (size_t i = wholeWords * 4; i < length; ++i)
        sum += static_cast<DWORD>(static_cast<int32_t>(static_cast<int8_t>(bytes[i])));
    return sum % kBucketCount;
}

DWORD COTPHashTable::Add(const char* key, DWORD value)
{
    const DWORD bucket = HashKey(key);
    if (!m_buckets)
        m_buckets = std::make_unique<Bucket[]>(kBucketCount);
    if (m_buckets[bucket].IsEmpty())
        m_filled.push_back(bucket);
    m_buckets[bucket].Add(value);
    return bucket;
}

const COTPHashTable::Bucket& COTPHashTable::GetBucket(const char* key) const
{
    static const Bucket kNone;
    return m_buckets ? m_buckets[HashKey(key)] : kNone;
}

BOOL COTPHashTable::Remove(const char* key, DWORD value)
{
    if (!m_buckets)
        return 0;
    Bucket& bucket = m_buckets[HashKey(key)];
    const DWORD count = bucket.GetCount();
    for (DWORD i = 0; i < count; ++i) {
        if (bucket.GetAt(i) == value) {
            bucket.RemoveAt(i);
            return 1;
        }
    }
    return 0;
}

void COTPHashTable::RemoveAll()
{
    for (DWORD b : m_filled)
        m_buckets[b].RemoveAll();
    m_filled.clear();
}
