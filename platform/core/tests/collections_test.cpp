/*
 * Pins down the behaviour of the MFC-style containers: growth, removal and bounds of arrays, and
 * lookup and iteration of string maps.
 */
#include "platform/collections.h"

#include <gtest/gtest.h>

#include <set>

TEST(CArray, InsertRemoveAndGrow)
{
    CArray<int, int> a;
    a.Add(1);
    a.Add(3);
    a.InsertAt(1, 2);
    // The array holds 1, 2, 3 at this point; writing index 5 makes the size 6 and fills indexes 3
    // and 4 with zero.
    a.SetAtGrow(5, 6);
    ASSERT_EQ(a.GetSize(), 6);
    EXPECT_EQ(a[1], 2);
    EXPECT_EQ(a[4], 0);
    // Takes out the two filler zeros, so the 6 moves from index 5 to index 3.
    a.RemoveAt(3, 2);
    EXPECT_EQ(a.GetSize(), 4);
    EXPECT_EQ(a[3], 6);
    a.RemoveAt(10);  // out of range: ignored
    EXPECT_EQ(a.GetUpperBound(), 3);
    EXPECT_THROW(a.GetAt(4), std::out_of_range);
}

TEST(CStringArray, AddsFromEveryTextForm)
{
    CStringArray a;
    a.Add("one");
    a.Add(CString("two"));
    a.Add(std::string("three"));
    ASSERT_EQ(a.GetSize(), 3);
    EXPECT_EQ(a[2], "three");
}

TEST(CMap, LookupAndPositionIterationAllowsRemoval)
{
    CMapStringToString m;
    m.SetAt("a", "1");
    m["b"] = "2";
    m.SetAt("c", "3");
    CString v;
    EXPECT_TRUE(m.Lookup("b", v));
    EXPECT_EQ(v, "2");
    EXPECT_FALSE(m.Lookup("z", v));

    std::set<std::string> seen;
    POSITION pos = m.GetStartPosition();
    while (pos) {
        CString key, value;
        // The position moves on to the next entry before the key is removed, so the removal must
        // not invalidate it.
        m.GetNextAssoc(pos, key, value);
        seen.insert(key.str());
        m.RemoveKey(key);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(m.IsEmpty());
}
