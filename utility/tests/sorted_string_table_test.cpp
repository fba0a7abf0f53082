#include "utility/sorted_string_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace sorted_string_table_test {

std::vector<std::string> Texts(const COSPQSortQSearchString& table)
{
    std::vector<std::string> texts;
    for (INT64 i = 0; i < table.GetCount(); ++i)
        texts.push_back(table.GetAt(i)->text.str());
    return texts;
}

void AddAll(COSPQSortQSearchString& table, const std::vector<std::string>& texts, BOOL sorted)
{
    INT64 value = 0;
    for (const std::string& text : texts)
        table.Add(text.c_str(), value++, sorted);
}

TEST(SortedStringTable, SortOrdersBytewiseAndFindReturnsTheIndex)
{
    COSPQSortQSearchString table;
    AddAll(table, {"b", "a", "c"}, FALSE);
    table.Sort();
    EXPECT_EQ(Texts(table), (std::vector<std::string>{"a", "b", "c"}));
    INT64 index = -1;
    tagOSPQEntryString* found = table.Find("b", &index);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(found->value, 0);  // b was added first
    EXPECT_EQ(table.Find("bb"), nullptr);
}

TEST(SortedStringTable, SortCases)
{
    struct Case {
        std::vector<std::string> input;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{}, {}},
        {{"only"}, {"only"}},
        {{"b", "B", "a", "A"}, {"A", "B", "a", "b"}},  // case-sensitive
        {{"\xC3\xA9", "z", "e"}, {"e", "z", "\xC3\xA9"}},  // bytes are unsigned
        {{"ab", "a", "", "abc"}, {"", "a", "ab", "abc"}},
        {{"x", "x", "x", "y", "x"}, {"x", "x", "x", "x", "y"}},
        {{"5", "4", "3", "2", "1"}, {"1", "2", "3", "4", "5"}},
    };
    for (const Case& c : cases) {
        COSPQSortQSearchString table;
        AddAll(table, c.input, FALSE);
        table.Sort();
        EXPECT_EQ(Texts(table), c.expected);
    }
}

TEST(SortedStringTable, FindMissesAndHits)
{
    COSPQSortQSearchString table;
    EXPECT_EQ(table.Find("a"), nullptr);
    AddAll(table, {"d", "b", "f", "a", "e", "c", "g"}, FALSE);
    table.Sort();
    const char* present[] = {"a", "b", "c", "d", "e", "f", "g"};
    for (INT64 i = 0; i < 7; ++i) {
        INT64 index = -1;
        ASSERT_NE(table.Find(present[i], &index), nullptr) << present[i];
        EXPECT_EQ(index, i);
    }
    for (const char* absent : {"", "0", "A", "bb", "h", "\xFF"}) {
        INT64 index = 42;
        EXPECT_EQ(table.Find(absent, &index), nullptr) << absent;
        EXPECT_EQ(index, 42);
    }
}

TEST(SortedStringTable, FindInsertPosition)
{
    struct Case {
        std::vector<std::string> table;
        const char* key;
        INT64 expected;
    };
    const Case cases[] = {
        {{}, "a", 0},
        {{"b"}, "b", 1},  // equal to the only entry: after it
        {{"b"}, "a", 0},
        {{"b"}, "c", 1},
        {{"b", "d", "f"}, "d", 1},  // equal to one of several: its index
        {{"b", "d", "f"}, "a", 0},
        {{"b", "d", "f"}, "c", 1},
        {{"b", "d", "f"}, "e", 2},
        {{"b", "d", "f"}, "g", 3},
        {{"b", "d"}, "B", 0},
    };
    for (const Case& c : cases) {
        COSPQSortQSearchString table;
        AddAll(table, c.table, FALSE);
        EXPECT_EQ(table.FindInsertPosition(c.key), c.expected) << c.key;
    }
}

TEST(SortedStringTable, SortedAddKeepsTheOrder)
{
    COSPQSortQSearchString table;
    table.Add("m", 0, TRUE);  // into an empty table: appended
    EXPECT_EQ(Texts(table), (std::vector<std::string>{"m"}));
    AddAll(table, {"c", "x", "a", "n", "m", "z", "b"}, TRUE);
    EXPECT_EQ(Texts(table), (std::vector<std::string>{"a", "b", "c", "m", "m", "n", "x", "z"}));
    table.Add("0", 99, FALSE);  // unsorted add always appends
    EXPECT_EQ(table.GetAt(table.GetCount() - 1)->text, "0");
    EXPECT_EQ(table.GetAt(table.GetCount()), nullptr);
    EXPECT_EQ(table.GetAt(-1), nullptr);
}

TEST(SortedStringTable, RemoveFreesTheFoundEntry)
{
    COSPQSortQSearchString table;
    AddAll(table, {"a", "b", "c"}, TRUE);
    EXPECT_TRUE(table.Remove("b"));
    EXPECT_FALSE(table.Remove("b"));
    EXPECT_FALSE(table.Remove("B"));
    EXPECT_EQ(Texts(table), (std::vector<std::string>{"a", "c"}));
    table.RemoveAll();
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_FALSE(table.Remove("a"));
}

TEST(SortedStringTable, PartitionSplitsAroundAPivot)
{
    COSPQSortQSearchString table;
    AddAll(table, {"e", "h", "a", "c", "g", "b", "f", "d"}, FALSE);
    const INT64 split = table.Partition(0, 7);
    ASSERT_GE(split, 0);
    ASSERT_LT(split, 7);
    const std::vector<std::string> texts = Texts(table);
    const std::string highestLeft = *std::max_element(texts.begin(), texts.begin() + split + 1);
    const std::string lowestRight = *std::min_element(texts.begin() + split + 1, texts.end());
    EXPECT_LE(highestLeft, lowestRight);
}

class LargeSortedStringTable : public ::testing::Test {
protected:
    static constexpr int kCount = 1000000;

    static std::string Key(int i)
    {
        char text[16];
        std::snprintf(text, sizeof(text), "%08d", i);
        return text;
    }

    void ExpectSortedAndFindable()
    {
        ASSERT_EQ(table.GetCount(), kCount);
        for (INT64 i = 0; i < kCount; ++i)
            ASSERT_EQ(table.GetAt(i)->text.str(), Key(static_cast<int>(i))) << i;
        INT64 index = -1;
        ASSERT_NE(table.Find(Key(765432).c_str(), &index), nullptr);
        EXPECT_EQ(index, 765432);
    }

    COSPQSortQSearchString table;
};

// Quicksort with the first entry as pivot degrades on ordered input; these
// must finish quickly and without exhausting the stack.
TEST_F(LargeSortedStringTable, AlreadySortedInput)
{
    for (int i = 0; i < kCount; ++i)
        table.Add(Key(i).c_str(), i, FALSE);
    table.Sort();
    ExpectSortedAndFindable();
}

TEST_F(LargeSortedStringTable, ReverseSortedInput)
{
    for (int i = kCount - 1; i >= 0; --i)
        table.Add(Key(i).c_str(), i, FALSE);
    table.Sort();
    ExpectSortedAndFindable();
    EXPECT_EQ(table.GetAt(0)->value, 0);
}

TEST_F(LargeSortedStringTable, AllEqualInput)
{
    constexpr int kEqualCount = 200000;
    for (int i = 0; i < kEqualCount; ++i)
        table.Add("same", i, FALSE);
    table.Sort();
    ASSERT_EQ(table.GetCount(), kEqualCount);
    EXPECT_NE(table.Find("same"), nullptr);
}

}  // namespace sorted_string_table_test
