/*
 * Feeds short texts to COSPStringParser and compares the globs it cuts them into, each a piece of
 * text with a token or separator kind. GlobsOf flattens a parser's result into plain pairs, so a
 * whole split is compared in one expectation. GetAllText has to join the globs back into the exact
 * input, until RemoveSeparators drops some of them. Custom patterns are set before Parse, and no
 * parser is shared between tests.
 */
#include "utility/string_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace string_parser_test {

using Globs = std::vector<std::pair<std::string, int>>;
// Held as int because Globs stores the kind as an int beside the text.
constexpr int T = COSPStringParserGlob::Token;
constexpr int S = COSPStringParserGlob::Separator;

// Copies text and kind out of each glob, so the result no longer depends on the parser and
// compares by value.
Globs GlobsOf(const COSPStringParser& parser)
{
    Globs globs;
    for (INT_PTR i = 0; i < parser.GetGlobCount(); ++i)
        globs.emplace_back(parser.GetGlob(i)->m_text.str(), parser.GetGlob(i)->m_type);
    return globs;
}

TEST(StringParser, DefaultClassesSplitTokensAndSeparators)
{
    struct Case {
        const char* text;
        Globs expected;
    };
    const Case cases[] = {
        {"abc def ", {{"abc", T}, {" ", S}, {"def", T}, {" ", S}}},
        {"", {}},
        {"abc", {{"abc", T}}},
        {" \t\r\n\v", {{" \t\r\n\v", S}}},  // separators only: one glob
        {" abc", {{" ", S}, {"abc", T}}},
        {"1.2.3.4", {{"1", T}, {".", S}, {"2", T}, {".", S}, {"3", T}, {".", S}, {"4", T}}},
        {"Doe, John", {{"Doe", T}, {", ", S}, {"John", T}}},
        {"a~b]c[d\"e\\f|g", {{"a", T}, {"~", S}, {"b", T}, {"]", S}, {"c", T}, {"[", S},
                              {"d", T}, {"\"", S}, {"e", T}, {"\\", S}, {"f", T}, {"|", S}, {"g", T}}},
        {"x-ray_2 o'neil@host", {{"x-ray_2", T}, {" ", S}, {"o'neil@host", T}}},
        // "%" is in both classes; the shortest leading run found first puts it
        // into the separator before the last token.
        {"it's 100% e-mail@x", {{"it's", T}, {" ", S}, {"100", T}, {"% ", S}, {"e-mail@x", T}}},
        // A text ending with a character of neither class: one separator glob.
        {"abc def\x01", {{"abc def\x01", S}}},
        {"Jos\xC3\xA9", {{"Jos\xC3\xA9", S}}},
        // Only the unparsed rest in front of the last pair is taken whole.
        {"abc\x01 def", {{"abc\x01", S}, {" ", S}, {"def", T}}},
    };
    for (const Case& c : cases) {
        COSPStringParser parser;
        parser.Parse(c.text);
        EXPECT_EQ(GlobsOf(parser), c.expected) << c.text;
        // Joining must restore the input however it was split, including text that fits neither
        // class and ends up in a separator glob.
        EXPECT_EQ(parser.GetAllText(), c.text);
    }
}

TEST(StringParser, RemoveSeparatorsKeepsTheTokensInOrder)
{
    COSPStringParser parser;
    parser.Parse("abc def ");
    EXPECT_EQ(parser.GetAllText(), "abc def ");
    parser.RemoveSeparators();
    EXPECT_EQ(GlobsOf(parser), (Globs{{"abc", T}, {"def", T}}));
    EXPECT_EQ(parser.GetGlobText(0), "abc");
    EXPECT_EQ(parser.GetGlobText(1), "def");
    // An index past the end or below zero gives an empty text, and GetGlob gives a null pointer.
    EXPECT_EQ(parser.GetGlobText(2), "");
    EXPECT_EQ(parser.GetGlobText(-1), "");
    EXPECT_EQ(parser.GetGlob(2), nullptr);
}

TEST(StringParser, ParseReplacesThePreviousGlobs)
{
    COSPStringParser parser;
    parser.Parse("one two three");
    parser.Parse("four");
    EXPECT_EQ(GlobsOf(parser), (Globs{{"four", T}}));
    parser.RemoveAll();
    EXPECT_EQ(parser.GetGlobCount(), 0);
    EXPECT_EQ(parser.GetAllText(), "");
}

TEST(StringParser, CallerPatternsReplaceTheClasses)
{
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"640x480", {"640", "480"}},
        {"640 x 480", {"640", "480"}},
        {"640/480", {"640", "480"}},
        {"1.5;-2", {"1.5", "-2"}},
    };
    for (const Case& c : cases) {
        COSPStringParser parser;
        // Both "-" and "." belong to the token class here, so "1.5;-2" splits only at ";" into
        // "1.5" and "-2". The "x" is a separator, which splits "640x480".
        parser.SetTokenPattern("[0..9-.]+");
        parser.SetSeparatorPattern("[ \\:;,x/]+");
        parser.Parse(c.text);
        EXPECT_EQ(parser.GetAllText(), c.text);
        parser.RemoveSeparators();
        std::vector<std::string> tokens;
        for (INT_PTR i = 0; i < parser.GetGlobCount(); ++i)
            tokens.push_back(parser.GetGlobText(i).str());
        EXPECT_EQ(tokens, c.tokens) << c.text;
    }
}

TEST(StringParser, PatternsThatMatchEmptyRunsStillEnd)
{
    // Both patterns can match zero characters and "A" is in neither class, so a parser that waited
    // for progress would loop forever. The text comes back as one separator glob.
    COSPStringParser parser;
    parser.SetTokenPattern("[a..z]*");
    parser.SetSeparatorPattern("[ ]*");
    parser.Parse("A");
    EXPECT_EQ(GlobsOf(parser), (Globs{{"A", S}}));
}

TEST(StringParser, LongTextKeepsEveryPiece)
{
    std::string text;
    // Each round adds one token and one separator, so 400 rounds give 800 globs. Word i sits at
    // index 2i: word399 is at 798, and its separator at 799 is ", " because 399 is odd.
    for (int i = 0; i < 400; ++i)
        text += "word" + std::to_string(i) + (i % 2 ? ", " : " ");
    COSPStringParser parser;
    parser.Parse(text.c_str());
    ASSERT_EQ(parser.GetGlobCount(), 800);
    EXPECT_EQ(parser.GetAllText(), text.c_str());
    EXPECT_EQ(parser.GetGlobText(798), "word399");
    EXPECT_EQ(parser.GetGlobText(799), ", ");
}

}  // namespace string_parser_test
