/*
 * Checks a splitter object that keeps a delimiter list and a token list between calls, and a
 * single function that does the same work in one step. Delimiters are set before splitting;
 * trimming, unquoting and removal of empty tokens then change the stored tokens, which are finally
 * read or copied out. Without delimiters of its own, a splitter uses "::".
 */
#include "utility/text_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace text_splitter_test {

using Texts = std::vector<std::string>;

// Copies the tokens into a vector, so one comparison covers their number, order and content.
Texts Tokens(const COSPStringSplitter& splitter)
{
    Texts tokens;
    for (INT_PTR i = 0; i < splitter.GetTokenCount(); ++i)
        tokens.push_back(splitter.GetToken(static_cast<int>(i)).str());
    return tokens;
}

TEST(TextSplitter, SplitsWithTheDefaultDelimiter)
{
    struct Case {
        const char* text;
        Texts expected;
    };
    // The scan runs from the left: in "a:::b" the first two colons form the delimiter and the
    // third belongs to the next token. A delimiter at either end leaves an empty token there.
    const Case cases[] = {
        {"a::b::", {"a", "b", ""}},
        {"", {""}},
        {nullptr, {""}},
        {"::", {""}},  // a text equal to a delimiter is one empty token
        {"abc", {"abc"}},
        {"::a", {"", "a"}},
        {"a:b", {"a:b"}},
        {"a:::b", {"a", ":b"}},
        {"a::::b", {"a", "", "b"}},
    };
    for (const Case& c : cases) {
        COSPStringSplitter splitter;
        splitter.Split(c.text);
        EXPECT_EQ(Tokens(splitter), c.expected) << (c.text ? c.text : "(null)");
        // The default shows up as a real entry in the delimiter list.
        EXPECT_EQ(splitter.GetDelimiters().GetSize(), 1);
    }
}

TEST(TextSplitter, FirstListedDelimiterWinsEvenWhenLater)
{
    COSPStringSplitter splitter;
    splitter.SetDelimiterChars(",;");
    // The comma is listed first, so it is looked for through the whole text before ";" is tried.
    // The split falls at index 3, and "a;b" stays in one piece.
    splitter.Split("a;b,c");
    EXPECT_EQ(Tokens(splitter), (Texts{"a;b", "c"}));

    CString delimiter;
    EXPECT_EQ(splitter.FindDelimiter("x;y", &delimiter), 1);
    EXPECT_EQ(delimiter, ";");
    EXPECT_EQ(splitter.FindDelimiter("xy", nullptr), -1);
    // Each character passed to SetDelimiterChars became a delimiter of its own, so the pair is not
    // one.
    EXPECT_TRUE(splitter.IsDelimiter(","));
    EXPECT_FALSE(splitter.IsDelimiter(",;"));
}

TEST(TextSplitter, AppendKeepsEarlierTokensSplitDoesNot)
{
    COSPStringSplitter splitter;
    splitter.Split("a::b");
    splitter.AppendTokens("c");
    EXPECT_EQ(Tokens(splitter), (Texts{"a", "b", "c"}));
    splitter.Split("d");
    EXPECT_EQ(Tokens(splitter), (Texts{"d"}));
    // AddToken returns the index of the new token; "d" holds index 0.
    EXPECT_EQ(splitter.AddToken("e"), 1);
}

TEST(TextSplitter, TokenAccessOutOfRangeIsEmpty)
{
    COSPStringSplitter splitter;
    splitter.Split("one::two");
    EXPECT_EQ(splitter.GetToken(-1), "");
    EXPECT_EQ(splitter.GetToken(2), "");
    CString into = "old";
    splitter.GetTokenInto(1, &into);
    EXPECT_EQ(into, "two");
    splitter.GetTokenInto(1, nullptr);

    // The preset in the third string shows that an output without a token is emptied. The null
    // fourth output is skipped.
    CString first, second, third = "x";
    splitter.GetTokens(&first, &second, &third, static_cast<CString*>(nullptr));
    EXPECT_EQ(first, "one");
    EXPECT_EQ(second, "two");
    EXPECT_EQ(third, "");
}

TEST(TextSplitter, TrimUnquoteAndRemoveEmpty)
{
    COSPStringSplitter splitter;
    splitter.SetDelimiterChars(",");
    // Quotes do not shield a comma, so five raw tokens result, one of them just blanks.
    splitter.Split(" \"a b\" ,\"c,  , \"d\"\" ,\"");
    splitter.TrimTokens();
    EXPECT_EQ(Tokens(splitter), (Texts{"\"a b\"", "\"c", "", "\"d\"\"", "\""}));
    // Trimming has to come first, so that the quotes stand at the token ends. One quote is taken
    // from either end: "d" with two closing quotes keeps one, and a lone quote becomes empty.
    splitter.UnquoteTokens();
    EXPECT_EQ(Tokens(splitter), (Texts{"a b", "c", "", "d\"", ""}));
    splitter.RemoveEmptyTokens();
    EXPECT_EQ(Tokens(splitter), (Texts{"a b", "c", "d\""}));

    CStringArray array;
    array.Add("keep");
    // The result is the size of the array: one old entry plus three tokens. With TRUE the array is
    // emptied first, leaving three.
    EXPECT_EQ(splitter.CopyTokens(array, FALSE), 4);
    EXPECT_EQ(splitter.CopyTokens(array, TRUE), 3);
    EXPECT_EQ(array[0], "a b");
}

TEST(TextSplitter, SplitTextOneCall)
{
    CStringArray array;
    array.Add("stale");
    EXPECT_EQ(OSPSplitText("a, b", array, ",", TRUE, FALSE), 2);
    EXPECT_EQ(array[0], "a");
    EXPECT_EQ(array[1], "b");

    EXPECT_EQ(OSPSplitText("a, b", array, ",", FALSE, FALSE), 2);
    EXPECT_EQ(array[1], " b");

    // Both ";" and "|" separate here, and the unquoted "z" passes through unchanged.
    EXPECT_EQ(OSPSplitText("\"x\";\"y\"|z", array, ";|", FALSE, TRUE), 3);
    EXPECT_EQ(array[0], "x");
    EXPECT_EQ(array[1], "y");
    EXPECT_EQ(array[2], "z");

    // No delimiter characters: the default "::" applies.
    EXPECT_EQ(OSPSplitText("p::q", array, "", FALSE, FALSE), 2);

    // A text without a delimiter is its one token, trimmed or not, the
    // array emptied first.
    array.Add("stale");
    EXPECT_EQ(OSPSplitText("  IO ", array, ";\\", TRUE, FALSE), 1);
    EXPECT_EQ(array[0], "IO");
    EXPECT_EQ(OSPSplitText("  IO ", array, ";\\", FALSE, FALSE), 1);
    EXPECT_EQ(array[0], "  IO ");
    EXPECT_EQ(OSPSplitText("\"q\"", array, ";", FALSE, TRUE), 1);
    EXPECT_EQ(array[0], "q");
    EXPECT_EQ(OSPSplitText("", array, ";", TRUE, FALSE), 1);
    EXPECT_EQ(array[0], "");
}

}  // namespace text_splitter_test
