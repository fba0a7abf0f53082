// COTPHashTable: a key text to a list of 32-bit values (typically record
// numbers or positions) in 10000 buckets. Keys are not stored: one bucket can
// hold the values of several keys, and the caller compares the records it
// finds through the values.
#pragma once

#include <memory>
#include <vector>

#include "platform/win_types.h"
#include "utility/segmented_array.h"

class COTPHashTable {
public:
    static constexpr DWORD kBucketCount = 10000;
    using Bucket = COTPArray<DWORD, DWORD>;

    COTPHashTable();
    COTPHashTable(const COTPHashTable&) = delete;
    COTPHashTable& operator=(const COTPHashTable&) = delete;
    ~COTPHashTable();

    // Bucket number of a key: 0 for a null or empty text; else the wrapping
    // 32-bit sum of the key's whole little-endian 4-byte words plus each of
    // its trailing 1 to 3 bytes taken as signed 8-bit values, modulo the
    // bucket count.
    static DWORD HashKey(const char* key);

    // Appends the value to the key's bucket (duplicates allowed); returns the
    // bucket number.
    DWORD Add(const char* key, DWORD value);
    // The values of the key's bucket in the order they were added.
    const Bucket& GetBucket(const char* key) const;
    // Removes the first occurrence of the value from the key's bucket;
    // 1 when it was there, else 0.
    BOOL Remove(const char* key, DWORD value);
    // Empties every bucket.
    void RemoveAll();

    DWORD GetBucketCount() const { return kBucketCount; }

private:
    // Made at the first Add: ten thousand buckets take 800 KB, and most of
    // the program's tables (one for each database it might open) never
    // receive a value.
    std::unique_ptr<Bucket[]> m_buckets;
    // The buckets that were empty when a value was added to them since the
    // last RemoveAll (some twice, after a Remove emptied them): RemoveAll
    // empties only these, where an index rebuilt after every few adds would
    // otherwise walk all ten thousand buckets each time.
    std::vector<DWORD> m_filled;
};
