#include "utility/string_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace string_array_test {

CStringArray Make(std::initializer_list<const char*> items)
{
    CStringArray array;
    for (const char* item : items)
        array.Add(item);
    return array;
}

std::vector<std::string> Items(const CStringArray& array)
{
    std::vector<std::string> items;
    for (const CString& text : array)
        items.push_back(text.str());
    return items;
}

using Texts = std::vector<std::string>;

TEST(StringArray, FindHonoursCaseAndStartIndex)
{
    const CStringArray array = Make({"alpha", "Beta", "beta", "gamma"});
    EXPECT_EQ(OSPFindString("beta", array, FALSE, 0), 1);
    EXPECT_EQ(OSPFindString("beta", array, TRUE, 0), 2);
    EXPECT_EQ(OSPFindString("BETA", array, TRUE, 0), -1);
    EXPECT_EQ(OSPFindString("beta", array, FALSE, 2), 2);
    EXPECT_EQ(OSPFindString("alpha", array, FALSE, 1), -1);
    EXPECT_EQ(OSPFindString("gamma", array, FALSE, 4), -1);
    EXPECT_EQ(OSPFindString("gamma", array, FALSE, 40), -1);
    EXPECT_EQ(OSPFindString("", array, FALSE, 0), -1);
}

TEST(StringArray, AddUniqueReturnsExistingIndexOrAppends)
{
    CStringArray array = Make({"One", "Two"});
    EXPECT_EQ(OSPAddUniqueString("two", array, FALSE), 1);
    EXPECT_EQ(array.GetSize(), 2);
    EXPECT_EQ(OSPAddUniqueString("two", array, TRUE), -1);
    EXPECT_EQ(Items(array), (Texts{"One", "Two", "two"}));

    CStringArray target = Make({"a"});
    OSPAddUniqueStrings(Make({"A", "b", "B", "a"}), target, FALSE);
    EXPECT_EQ(Items(target), (Texts{"a", "b"}));
    OSPAddUniqueStrings(Make({"A", "b", "B"}), target, TRUE);
    EXPECT_EQ(Items(target), (Texts{"a", "b", "A", "B"}));
}

TEST(StringArray, CopyAppendsOrReplaces)
{
    CStringArray target = Make({"x"});
    OSPCopyStringArray(Make({"a", "b"}), target, FALSE);
    EXPECT_EQ(Items(target), (Texts{"x", "a", "b"}));
    OSPCopyStringArray(Make({"c"}), target, TRUE);
    EXPECT_EQ(Items(target), (Texts{"c"}));
    OSPCopyStringArray(target, target, FALSE);
    EXPECT_EQ(Items(target), (Texts{"c", "c"}));
}

TEST(StringArray, RemoveAndRemoveDuplicates)
{
    CStringArray array = Make({"a", "A", "b", "a"});
    OSPRemoveString(array, "a", TRUE);
    EXPECT_EQ(Items(array), (Texts{"A", "b"}));
    array = Make({"a", "A", "b", "a"});
    OSPRemoveString(array, "a", FALSE);
    EXPECT_EQ(Items(array), (Texts{"b"}));

    array = Make({"b", "a", "b", "c", "a"});
    OSPRemoveDuplicateStrings(array, TRUE);
    EXPECT_EQ(Items(array), (Texts{"b", "a", "c"}));
    array = Make({"b", "A", "B", "c", "a"});
    OSPRemoveDuplicateStrings(array, FALSE);
    EXPECT_EQ(Items(array), (Texts{"b", "A", "c"}));
    array = Make({"b", "A", "B", "c", "a"});
    OSPRemoveDuplicateStrings(array, TRUE);
    EXPECT_EQ(Items(array), (Texts{"b", "A", "B", "c", "a"}));
}

TEST(StringArray, MakeUpper)
{
    CStringArray array = Make({"abc", "MiXed1", ""});
    OSPMakeUpperStringArray(array);
    EXPECT_EQ(Items(array), (Texts{"ABC", "MIXED1", ""}));
}

TEST(StringArray, PointersFindAndAddUnique)
{
    int a = 0, b = 0, c = 0;
    CPtrArray array;
    OSPAddUniquePointer(&a, array);
    OSPAddUniquePointer(&b, array);
    OSPAddUniquePointer(&a, array);
    ASSERT_EQ(array.GetSize(), 2);
    EXPECT_EQ(OSPFindPointer(&b, array, 0), 1);
    EXPECT_EQ(OSPFindPointer(&a, array, 1), -1);
    EXPECT_EQ(OSPFindPointer(&c, array, 0), -1);
    EXPECT_EQ(OSPFindPointer(&a, array, 5), -1);
}

TEST(StringArray, SortByComparisonRule)
{
    struct Case {
        Texts input;
        BOOL caseSensitive;
        Texts expected;
    };
    const Case cases[] = {
        {{}, FALSE, {}},
        {{"only"}, FALSE, {"only"}},
        {{"pear", "Apple", "banana", "apple"}, TRUE, {"Apple", "apple", "banana", "pear"}},
        // Folding to lower case puts "_" (0x5F) before letters.
        {{"b", "_", "A"}, FALSE, {"_", "A", "b"}},
        {{"b", "_", "A"}, TRUE, {"A", "_", "b"}},
        // Bytes above 0x7F order after ASCII (unsigned comparison).
        {{"\xc3\xa9", "z", "a"}, TRUE, {"a", "z", "\xc3\xa9"}},
        {{"c", "c", "a", "c", "b", "a"}, TRUE, {"a", "a", "b", "c", "c", "c"}},
    };
    for (const Case& c : cases) {
        CStringArray array;
        for (const std::string& s : c.input)
            array.Add(s);
        OSPSortStringArray(array, c.caseSensitive);
        EXPECT_EQ(Items(array), c.expected);
    }
}

TEST(StringArray, SortCaseInsensitiveKeepsEveryElement)
{
    CStringArray array = Make({"b", "B", "a", "A"});
    OSPSortStringArray(array, FALSE);
    ASSERT_EQ(array.GetSize(), 4);
    EXPECT_EQ(array[0].CompareNoCase("a"), 0);
    EXPECT_EQ(array[1].CompareNoCase("a"), 0);
    EXPECT_EQ(array[2].CompareNoCase("b"), 0);
    EXPECT_EQ(array[3].CompareNoCase("b"), 0);
}

TEST(StringArray, SortByLength)
{
    CStringArray array = Make({"ccc", "a", "dddd", "bb", "", "ee"});
    OSPSortStringArrayByLength(array);
    std::vector<int> lengths;
    for (const CString& text : array)
        lengths.push_back(text.GetLength());
    EXPECT_EQ(lengths, (std::vector<int>{0, 1, 2, 2, 3, 4}));
    Texts sorted = Items(array);
    std::sort(sorted.begin() + 2, sorted.begin() + 4);
    EXPECT_EQ(sorted, (Texts{"", "a", "bb", "ee", "ccc", "dddd"}));
}

TEST(StringArray, SortDWordsBothWays)
{
    CDWordArray array;
    for (DWORD v : {5u, 0xFFFFFFFFu, 0u, 3u, 5u, 1u})
        array.Add(v);
    OSPSortDWordArray(array, TRUE);
    EXPECT_EQ(array.items(), (std::vector<DWORD>{0u, 1u, 3u, 5u, 5u, 0xFFFFFFFFu}));
    OSPSortDWordArray(array, FALSE);
    EXPECT_EQ(array.items(), (std::vector<DWORD>{0xFFFFFFFFu, 5u, 5u, 3u, 1u, 0u}));
}

TEST(StringArray, SortLongPresortedAndReversedInput)
{
    // The worst cases of a first-element pivot.
    CDWordArray array;
    const DWORD count = 20000;
    for (DWORD v = 0; v < count; ++v)
        array.Add(count - v);
    OSPSortDWordArray(array, TRUE);
    ASSERT_EQ(array.GetSize(), static_cast<INT_PTR>(count));
    EXPECT_TRUE(std::is_sorted(array.begin(), array.end()));
    EXPECT_EQ(array[0], 1u);
    OSPSortDWordArray(array, TRUE);
    EXPECT_TRUE(std::is_sorted(array.begin(), array.end()));
}

TEST(StringArray, EqualDWordArrays)
{
    CDWordArray a, b;
    EXPECT_TRUE(OSPEqualDWordArrays(a, b));
    a.Add(1);
    EXPECT_FALSE(OSPEqualDWordArrays(a, b));
    b.Add(1);
    EXPECT_TRUE(OSPEqualDWordArrays(a, b));
    b.SetAt(0, 2);
    EXPECT_FALSE(OSPEqualDWordArrays(a, b));
}

TEST(StringArray, CompareOrdered)
{
    // Count decides before any text is looked at.
    EXPECT_EQ(OSPCompareStringArrays(Make({"z"}), Make({"a", "b"}), TRUE), -1);
    EXPECT_EQ(OSPCompareStringArrays(Make({"a", "b"}), Make({"z"}), TRUE), 1);
    EXPECT_EQ(OSPCompareStringArrays(Make({}), Make({}), TRUE), 0);
    EXPECT_EQ(OSPCompareStringArrays(Make({"a", "B"}), Make({"a", "b"}), FALSE), 0);
    EXPECT_LT(OSPCompareStringArrays(Make({"a", "B"}), Make({"a", "b"}), TRUE), 0);
    EXPECT_GT(OSPCompareStringArrays(Make({"b", "a"}), Make({"a", "b"}), TRUE), 0);
}

TEST(StringArray, CompareUnorderedLeavesArgumentsAlone)
{
    const CStringArray a = Make({"a", "b"});
    const CStringArray b = Make({"b", "a"});
    EXPECT_EQ(OSPCompareStringArraysUnordered(a, b, TRUE), 0);
    EXPECT_EQ(Items(a), (Texts{"a", "b"}));
    EXPECT_EQ(Items(b), (Texts{"b", "a"}));
    EXPECT_EQ(OSPCompareStringArraysUnordered(Make({"A", "b"}), Make({"B", "a"}), FALSE), 0);
    EXPECT_NE(OSPCompareStringArraysUnordered(Make({"A", "b"}), Make({"B", "a"}), TRUE), 0);
    EXPECT_EQ(OSPCompareStringArraysUnordered(Make({"a"}), Make({"a", "a"}), TRUE), -1);
}

TEST(StringArray, CharPointersCopyAndFree)
{
    EXPECT_EQ(OSPStringArrayToCharPointers(Make({})), nullptr);
    const CStringArray array = Make({"first", "", "third"});
    char** pointers = OSPStringArrayToCharPointers(array);
    ASSERT_NE(pointers, nullptr);
    EXPECT_STREQ(pointers[0], "first");
    EXPECT_STREQ(pointers[1], "");
    EXPECT_STREQ(pointers[2], "third");
    EXPECT_NE(pointers[0], array[0].GetString());
    OSPDeletePointerArray(pointers, static_cast<int>(array.GetSize()));
    OSPDeletePointerArray(nullptr, 3);
}

}  // namespace string_array_test
