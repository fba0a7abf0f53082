/*
 * Pins down how COTPHashTable turns a key into one of 10000 bucket numbers and how the values in a
 * bucket behave when added, removed and cleared. Tests go in through Add, Remove and RemoveAll and
 * read the outcome back with GetBucket, mostly copied into a vector by Values so that order and
 * duplicates are compared as well.
 */
#include "utility/hash_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hash_table_test {

std::vector<DWORD> Values(const COTPHashTable::Bucket& bucket)
{
    std::vector<DWORD> values;
    for (DWORD i = 0; i < bucket.GetCount(); ++i)
        values.push_back(bucket.GetAt(i));
    return values;
}

TEST(HashTable, HashKeySumsWordsAndSignedTrailingBytes)
{
    // Expected buckets worked out independently from the definition.
    struct Case {
        const char* key;
        DWORD bucket;
    };
    // Four bytes at a time are added as a little-endian word, and leftover bytes are added as
    // signed values, all modulo 2^32 before the division by 10000. "ABCDE" gives 8561 + 69 = 8630.
    // In "Jos\xC3\xA9" the last byte counts as -87: 3279122250 - 87 = 3279122163, hence bucket
    // 2163.
    const Case cases[] = {
        {nullptr, 0},
        {"", 0},
        {"A", 65},
        {"ABCD", 8561},                        // 0x44434241 % 10000
        {"ABCDE", 8630},                       // plus 'E'
        {"\xC3", 7235},                        // -61 wraps to 4294967235
        {"\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 7294},  // the sum wraps around
        {"1.2.840.10008.5.1.4.1.1.1", 2613},
        {"Jos\xC3\xA9", 2163},
        {"abc\xC3\xA9\xFF", 281},
    };
    for (const Case& c : cases)
        EXPECT_EQ(COTPHashTable::HashKey(c.key), c.bucket) << (c.key ? c.key : "(null)");
}

TEST(HashTable, AddKeepsValuesInOrderWithDuplicates)
{
    COTPHashTable table;
    EXPECT_EQ(table.GetBucketCount(), 10000u);
    EXPECT_EQ(table.Add("ABCD", 7), 8561u);
    table.Add("ABCD", 3);
    table.Add("ABCD", 7);
    EXPECT_EQ(Values(table.GetBucket("ABCD")), (std::vector<DWORD>{7, 3, 7}));
    EXPECT_TRUE(Values(table.GetBucket("other")).empty());
}

TEST(HashTable, KeysOfOneBucketShareIt)
{
    // "BA" and "AB" have the same byte sum: keys are not stored, so the
    // caller sees both values and compares its records.
    COTPHashTable table;
    table.Add("AB", 1);
    table.Add("BA", 2);
    EXPECT_EQ(Values(table.GetBucket("AB")), (std::vector<DWORD>{1, 2}));
    // An empty key and a null key both hash to bucket 0, so their values end up in one list.
    table.Add("", 5);
    table.Add(nullptr, 6);
    EXPECT_EQ(Values(table.GetBucket(nullptr)), (std::vector<DWORD>{5, 6}));
}

TEST(HashTable, RemoveTakesTheFirstOccurrenceOnly)
{
    COTPHashTable table;
    for (DWORD v : {4u, 5u, 4u, 6u})
        table.Add("key", v);
    // Of 4, 5, 4, 6 only the leading 4 goes and the rest keep their order. The result is 1 for a
    // value found and 0 otherwise.
    EXPECT_EQ(table.Remove("key", 4), 1);
    EXPECT_EQ(Values(table.GetBucket("key")), (std::vector<DWORD>{5, 4, 6}));
    EXPECT_EQ(table.Remove("key", 9), 0);
    EXPECT_EQ(table.Remove("absent key", 5), 0);
    EXPECT_EQ(Values(table.GetBucket("key")), (std::vector<DWORD>{5, 4, 6}));
}

TEST(HashTable, RemoveAllEmptiesEveryBucket)
{
    COTPHashTable table;
    // With three times as many keys as buckets, sharing is certain, so clearing must empty lists
    // of several values too.
    for (DWORD v = 0; v < 30000; ++v) {
        const CString key = CString("uid.") + CString(std::to_string(v));
        table.Add(key, v);
    }
    table.Add("ABCD", 1);
    table.RemoveAll();
    for (DWORD v = 0; v < 30000; ++v)
        ASSERT_EQ(table.GetBucket(CString("uid.") + CString(std::to_string(v))).GetCount(), 0u) << v;
    EXPECT_EQ(table.GetBucket("ABCD").GetCount(), 0u);
    table.Add("ABCD", 2);
    EXPECT_EQ(Values(table.GetBucket("ABCD")), (std::vector<DWORD>{2}));
}

// A bucket emptied by Remove and filled again, and buckets filled after an
// earlier RemoveAll, are emptied by the next RemoveAll too.
TEST(HashTable, RemoveAllEmptiesBucketsRefilledAfterRemoveOrAnEarlierRemoveAll)
{
    COTPHashTable table;
    table.Add("ABCD", 1);
    ASSERT_TRUE(table.Remove("ABCD", 1));
    table.Add("ABCD", 2);
    table.Add("EFGH", 3);
    table.RemoveAll();
    EXPECT_EQ(table.GetBucket("ABCD").GetCount(), 0u);
    EXPECT_EQ(table.GetBucket("EFGH").GetCount(), 0u);
    // EFGH is filled for a second time and IJKL for the first, both after a RemoveAll.
    table.Add("EFGH", 4);
    table.Add("IJKL", 5);
    table.RemoveAll();
    EXPECT_EQ(table.GetBucket("EFGH").GetCount(), 0u);
    EXPECT_EQ(table.GetBucket("IJKL").GetCount(), 0u);
}

}  // namespace hash_table_test
