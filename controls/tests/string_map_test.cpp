/*
 * Pins down how the string map treats its keys: one entry per key, case-sensitive lookup, null
 * keys that match nothing, and compound keys joined with semicolons. The joined methods build such
 * a key from their parts and then address the same entries as the plain ones.
 */
#include "controls/string_map.h"

#include <gtest/gtest.h>

namespace string_map_test {

TEST(StringMap, OneEntryPerKeyExactLookupAndLines)
{
    COSPStringMap map;
    map.SetValue("a", "1");
    map.SetValue("a", "2");
    EXPECT_EQ(map.GetCount(), 1);
    EXPECT_EQ(map.Lookup("a", "none"), CString("2"));
    EXPECT_EQ(map.Lookup("A", "none"), CString("none"));
    EXPECT_EQ(map.Lookup(nullptr, "none"), CString("none"));
    CStringArray lines;
    lines.Add("before");
    // ToStrings appends, so the line already in the array stays first.
    map.ToStrings(lines);
    ASSERT_EQ(lines.GetSize(), 2);
    EXPECT_EQ(lines[1], CString("a: 2"));
}

TEST(StringMap, JoinedKeys)
{
    struct Case {
        std::initializer_list<const char*> parts;
        const char* key;
    };
    const Case cases[] = {
        {{"x", "y"}, "x;y"},
        {{"x", "y", nullptr, "z"}, "x;y"},
        {{nullptr, "y"}, ""},
        {{"x", "", "z"}, "x;;z"},
        {{"single"}, "single"},
    };
    // Joining stops at the first null part, so "z" after a null is dropped, while an empty part in
    // the middle keeps its separator.
    for (const Case& c : cases)
        EXPECT_EQ(OSPJoinKey(c.parts), CString(c.key)) << c.key;

    COSPStringMap map;
    map.SetValueJoined("Patient", "Name", nullptr, "Doe");
    EXPECT_TRUE(map.Contains("Patient;Name"));
    EXPECT_TRUE(map.ContainsJoined("Patient", "Name", nullptr));
    // Four key parts come before the fallback value; unused ones are null.
    EXPECT_EQ(map.LookupJoined("Patient", "Name", nullptr, nullptr, "-"), CString("Doe"));
    EXPECT_FALSE(map.ContainsJoined("Patient", "name", nullptr));
}

TEST(StringMap, IsSetNeedsAValueAndNullKeysFindNothing)
{
    COSPStringMap map;
    map.SetValue("empty", "");
    map.SetValue("full", "v");
    EXPECT_TRUE(map.Contains("empty"));
    EXPECT_FALSE(map.IsSet("empty"));
    EXPECT_TRUE(map.IsSet("full"));
    EXPECT_FALSE(map.IsSet("missing"));
    EXPECT_TRUE(map.IsSetJoined("full", nullptr, nullptr));
    EXPECT_EQ(map.Find(nullptr), nullptr);
    // A refused key adds no entry, so the count stays at 2.
    EXPECT_EQ(map.SetValue(nullptr, "x"), nullptr);
    EXPECT_EQ(map.GetCount(), 2);
    COSPStringMapEntry* entry = map.Find("full");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->first, 0);
    EXPECT_TRUE(entry->extra.IsEmpty());
    map.RemoveAll();
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_FALSE(map.Contains("full"));
}

}  // namespace string_map_test
