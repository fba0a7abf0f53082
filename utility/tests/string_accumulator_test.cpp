#include "utility/string_accumulator.h"
#include "utility/string_counter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace string_accumulator_test {

std::vector<std::string> Texts(const COSPStringAccumulatorEntry* entry)
{
    std::vector<std::string> texts;
    for (const CString& text : entry->m_texts)
        texts.push_back(text.str());
    return texts;
}

TEST(StringAccumulator, AddFormattedTwiceWithOneNameKeepsOneEntry)
{
    COSPStringAccumulator accumulator;
    COSPStringAccumulatorEntry* first = accumulator.AddFormatted("study", "%s-%d", "uid", 1);
    COSPStringAccumulatorEntry* second = accumulator.AddFormatted("study", "%05.1f", 2.25);
    EXPECT_EQ(first, second);
    EXPECT_EQ(accumulator.GetCount(), 1);
    EXPECT_EQ(Texts(first), (std::vector<std::string>{"uid-1", "002.2"}));
}

TEST(StringAccumulator, NamesCompareExactlyAndKeepTheirOrder)
{
    COSPStringAccumulator accumulator;
    accumulator.AddFormatted("Key", "a");
    accumulator.AddFormatted("key", "b");
    accumulator.AddFormatted("Key", "c");
    EXPECT_EQ(accumulator.GetCount(), 2);
    EXPECT_EQ(Texts(accumulator.Find("Key")), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(Texts(accumulator.Find("key")), (std::vector<std::string>{"b"}));
    EXPECT_EQ(accumulator.Find("KEY"), nullptr);
    EXPECT_EQ(accumulator.Find("Ke"), nullptr);
}

TEST(StringAccumulator, NullAndEmptyNamesAreOneName)
{
    COSPStringAccumulator accumulator;
    EXPECT_EQ(accumulator.Find(nullptr), nullptr);
    EXPECT_EQ(accumulator.Find(""), nullptr);
    accumulator.AddFormatted("named", "x");
    accumulator.AddFormatted(nullptr, "first");
    accumulator.AddFormatted("", "second");
    EXPECT_EQ(accumulator.GetCount(), 2);
    ASSERT_NE(accumulator.Find(nullptr), nullptr);
    EXPECT_EQ(accumulator.Find(nullptr), accumulator.Find(""));
    EXPECT_EQ(Texts(accumulator.Find("")), (std::vector<std::string>{"first", "second"}));
}

TEST(StringAccumulator, RemoveAllFreesEveryEntry)
{
    COSPStringAccumulator accumulator;
    accumulator.AddFormatted("a", "1");
    accumulator.AddFormatted("b", "2");
    accumulator.RemoveAll();
    EXPECT_EQ(accumulator.GetCount(), 0);
    EXPECT_EQ(accumulator.Find("a"), nullptr);
}

TEST(StringCounterList, CountReturnsOneTwoThreeAndNamesCountApart)
{
    COSPStringCounterList list;
    EXPECT_EQ(list.Count("series", "CR"), 1);
    EXPECT_EQ(list.Count("series", "CR"), 2);
    EXPECT_EQ(list.Count("series", "CR"), 3);
    EXPECT_EQ(list.Count("other", "CR"), 1);
    EXPECT_EQ(list.Count("series", "cr"), 1);  // texts compare exactly
    EXPECT_EQ(list.Count("Series", "CR"), 1);  // names too
    EXPECT_EQ(list.GetCounterCount(), 3u);
    EXPECT_EQ(list.GetCounterAt(0)->GetName(), "series");
    EXPECT_EQ(list.GetCounterAt(1)->GetName(), "other");
    EXPECT_EQ(list.GetCounterAt(3), nullptr);
}

TEST(StringCounterList, FindCounterAndGetCounter)
{
    COSPStringCounterList list;
    EXPECT_EQ(list.FindCounter("a"), nullptr);
    COSPStringCounter* created = list.GetCounter("a");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(list.GetCounter("a"), created);
    EXPECT_EQ(list.FindCounter("a"), created);
    EXPECT_EQ(list.FindCounter("A"), nullptr);
    EXPECT_EQ(list.GetCounter(nullptr), list.GetCounter(""));
    list.RemoveAll();
    EXPECT_EQ(list.GetCounterCount(), 0u);
    EXPECT_EQ(list.FindCounter("a"), nullptr);
}

TEST(StringCounter, EntriesKeepTheOrderOfFirstSight)
{
    COSPStringCounter counter("modalities");
    for (const char* text : {"CR", "DX", "CR", "IO", "DX", "CR"})
        counter.Increment(text);
    ASSERT_EQ(counter.GetEntryCount(), 3u);
    const std::pair<const char*, int> expected[] = {{"CR", 3}, {"DX", 2}, {"IO", 1}};
    for (DWORD i = 0; i < 3; ++i) {
        EXPECT_EQ(counter.GetEntryAt(i).text, expected[i].first);
        EXPECT_EQ(counter.GetEntryAt(i).count, expected[i].second);
    }
    DWORD position = 99;
    tagOSPSCounterEntry* entry = counter.FindEntry("IO", &position);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(position, 2u);
    EXPECT_EQ(entry->count, 1);
    position = 99;
    EXPECT_EQ(counter.FindEntry("io", &position), nullptr);
    EXPECT_EQ(position, 99u);
}

TEST(StringCounter, HoldsMoreTextsThanOneBlock)
{
    COSPStringCounter counter;
    for (int i = 0; i < 10050; ++i)
        counter.Increment(std::to_string(i).c_str());
    EXPECT_EQ(counter.Increment("10049"), 2);
    EXPECT_EQ(counter.Increment("0"), 2);
    EXPECT_EQ(counter.GetEntryCount(), 10050u);
}

}  // namespace string_accumulator_test
