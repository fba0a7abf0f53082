/*
 * Pins down what CString's extraction, search, editing, comparison, tokenizing, formatting and
 * buffer calls return, edge cases included; several tests edit one string step by step, so a later
 * expectation depends on the calls before it.
 */
#include "platform/cstring.h"

#include <gtest/gtest.h>

TEST(CString, ExtractionClampsLikeMfc)
{
    const CString s("Hello, World");
    EXPECT_EQ(s.Mid(7), "World");
    EXPECT_EQ(s.Mid(7, 100), "World");
    // A negative start counts as 0 and the count stays whole, so (-3, 2) gives the characters at 0
    // and 1.
    EXPECT_EQ(s.Mid(-3, 2), "He");
    EXPECT_EQ(s.Mid(50), "");
    EXPECT_EQ(s.Left(5), "Hello");
    EXPECT_EQ(s.Left(-1), "");
    EXPECT_EQ(s.Right(5), "World");
    EXPECT_EQ(s.Right(99), "Hello, World");
    EXPECT_EQ(s.GetAt(99), '\0');
}

// A text and its length: the bytes up to the length, NULs among them, and
// nothing for no text or a length below one.
TEST(CString, MadeOfATextAndItsLength)
{
    const char bytes[] = {'a', 'b', '\0', 'c', 'd'};
    EXPECT_EQ(CString(bytes, 2), "ab");
    EXPECT_EQ(CString(bytes, 5).GetLength(), 5);
    EXPECT_EQ(CString(bytes, 5).str(), std::string(bytes, 5));
    EXPECT_TRUE(CString(bytes, 0).IsEmpty());
    EXPECT_TRUE(CString(bytes, -3).IsEmpty());
    EXPECT_TRUE(CString(nullptr, 4).IsEmpty());
}

TEST(CString, SearchAndReplace)
{
    CString s("a.b.c");
    EXPECT_EQ(s.Find('.'), 1);
    EXPECT_EQ(s.Find('.', 2), 3);
    EXPECT_EQ(s.Find("b.c"), 2);
    EXPECT_EQ(s.Find('x'), -1);
    EXPECT_EQ(s.ReverseFind('.'), 3);
    // The earliest position in the text wins, not the order of the set: 'b' at 2 comes before 'c'
    // at 4.
    EXPECT_EQ(s.FindOneOf("cb"), 2);
    EXPECT_EQ(s.Replace(".", "::"), 2);
    EXPECT_EQ(s, "a::b::c");
    // An empty search text matches nowhere, so nothing is replaced.
    EXPECT_EQ(s.Replace("", "x"), 0);
    EXPECT_EQ(s.Remove(':'), 4);
    EXPECT_EQ(s, "abc");
    s.Insert(1, "XY");
    s.Insert(99, '!');
    EXPECT_EQ(s, "aXYbc!");
    s.Delete(1, 2);
    EXPECT_EQ(s, "abc!");
}

TEST(CString, TrimCaseAndCompare)
{
    CString s(" \t padded \r\n");
    s.Trim();
    EXPECT_EQ(s, "padded");
    CString z("xxabcxx");
    z.Trim('x');
    EXPECT_EQ(z, "abc");
    CString c("MiXeD");
    EXPECT_EQ(CString(c).MakeUpper(), "MIXED");
    EXPECT_EQ(CString(c).MakeLower(), "mixed");
    EXPECT_EQ(c.CompareNoCase("mixed"), 0);
    EXPECT_LT(CString("abc").Compare("abd"), 0);
    EXPECT_GT(CString("b").CompareNoCase("A"), 0);
    EXPECT_TRUE(CString("a") < CString("b"));
}

TEST(CString, TokenizeSkipsEmptyTokens)
{
    const CString s(";;one;two;;three");
    int pos = 0;
    std::vector<std::string> tokens;
    // pos carries the place from call to call and turns -1 once no token is left, so the loop
    // tests pos and not the token.
    for (CString t = s.Tokenize(";", pos); pos != -1; t = s.Tokenize(";", pos))
        tokens.push_back(t.str());
    EXPECT_EQ(tokens, (std::vector<std::string>{"one", "two", "three"}));
}

TEST(CString, FormatGrowsBeyondStackBuffer)
{
    CString s;
    s.Format("%d-%s", 42, "x");
    EXPECT_EQ(s, "42-x");
    const std::string big(2000, 'q');
    s.Format("<%s>", big.c_str());
    EXPECT_EQ(s.GetLength(), 2002);
    s.AppendFormat("%03u", 7u);
    EXPECT_EQ(s.Right(3), "007");
}

TEST(CString, BufferAccess)
{
    CString s;
    char* p = s.GetBuffer(10);
    // GetBuffer(10) gives room for 10 characters and the NUL, hence the size 11.
    std::snprintf(p, 11, "%s", "abc");
    // Without a length the text ends at its first NUL: 3 characters here, not the 10 asked for.
    s.ReleaseBuffer();
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(s.GetLength(), 3);
    p = s.GetBufferSetLength(2);
    s.ReleaseBuffer(2);
    EXPECT_EQ(s, "ab");
}
