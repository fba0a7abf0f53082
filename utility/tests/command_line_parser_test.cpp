/*
 * Checks how a command line is cut into tokens and how those become options, plain parameters and
 * unknown switches. The token cases call the static tokenizer directly. The fixture cases set
 * switch characters and option names on the parser first, then parse, then compare results
 * flattened to name and value pairs, where a plain parameter has an empty name. TRUE as the second
 * parse argument leaves the program name out of the results.
 */
#include "utility/command_line_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "utility/last_error.h"

namespace command_line_parser_test {

using Entries = std::vector<std::pair<std::string, std::string>>;
using Texts = std::vector<std::string>;

// The loop depends on NextToken moving position forward through its reference and returning false
// when no token is left, so an empty quoted token also stops it.
Texts Arguments(const char* commandLine)
{
    Texts tokens;
    CString token;
    for (int position = 0; COSPCommandLineParser::NextToken(commandLine, position, token);)
        tokens.push_back(token.str());
    return tokens;
}

TEST(CommandLineTokens, QuotesWhiteSpaceAndEnd)
{
    struct Case {
        const char* line;
        Texts expected;
    };
    const Case cases[] = {
        {"", {}},
        {nullptr, {}},
        {" \t\r\n ", {}},
        {"a b\tc\r\nd", {"a", "b", "c", "d"}},
        {"\"C:\\Program Files\\x.exe\" /p", {"C:\\Program Files\\x.exe", "/p"}},
        // White space inside quotes becomes one space per character.
        {"\"a\tb\r\nc\"", {"a b  c"}},
        // A quote after word characters ends the token before it.
        {"abc\"d e\"f", {"abc", "d e", "f"}},
        // A closing quote ends the token even when letters follow.
        {"\"ab\"cd", {"ab", "cd"}},
        // Two double quotes are an empty token, which ends the line.
        {"a \"\" b c", {"a"}},
        {"\"unterminated x", {"unterminated x"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Arguments(c.line), c.expected) << (c.line ? c.line : "(null)");
}

class CommandLineParserTest : public ::testing::Test {
protected:
    // Name and flag live in two arrays joined by index, so both must grow together; a missing flag
    // would shift those of later names.
    void Register(const char* name, bool noValue)
    {
        parser.m_optionNames.Add(name);
        parser.m_noValueFlags.Add(noValue ? 1u : 0u);
    }
    Entries Recognised() const
    {
        Entries entries;
        CString name, value;
        for (int i = 0; parser.GetOption(i, name, value); ++i)
            entries.emplace_back(name.str(), value.str());
        return entries;
    }
    Entries Unknown() const
    {
        Entries entries;
        for (INT_PTR i = 0; i < parser.m_unknownNames.GetSize(); ++i)
            entries.emplace_back(parser.m_unknownNames[i].str(), parser.m_unknownValues[i].str());
        return entries;
    }

    COSPCommandLineParser parser;
};

// A switch that starts with a registered name splits there: /testABC gives test and ABC. With
// nothing after the name, the next argument becomes the value, even if it looks like a switch.
TEST_F(CommandLineParserTest, OptionValuesInlineOrFollowing)
{
    parser.m_switchChars = "/-";
    Register("test", false);
    struct Case {
        const char* line;
        Entries expected;
    };
    const Case cases[] = {
        {"prog /testABC", {{"test", "ABC"}}},
        {"prog /test X", {{"test", "X"}}},
        {"prog -test", {{"test", ""}}},               // no next argument
        {"prog /test /other", {{"test", "/other"}}},  // consumed although a switch
        {"prog plain /test", {{"", "plain"}, {"test", ""}}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(parser.Parse(c.line, TRUE));
        EXPECT_EQ(Recognised(), c.expected) << c.line;
        EXPECT_TRUE(Unknown().empty()) << c.line;
    }
}

// /pXYZ does not start with print, so p takes it with XYZ. /printer starts with both names and
// goes to print, which is longer and registered first, leaving er.
TEST_F(CommandLineParserTest, ShortOptionCatchesLongerSwitch)
{
    parser.m_switchChars = "/-";
    Register("print", false);
    Register("p", false);
    ASSERT_TRUE(parser.Parse("/pXYZ /printer", FALSE));
    EXPECT_EQ(Recognised(), (Entries{{"p", "XYZ"}, {"print", "er"}}));
}

// A no-value option stores the switch text as its name, so HasOption must be asked for quietly, in
// the same case, and the following argument stays a parameter.
TEST_F(CommandLineParserTest, NoValueOptionKeepsTheWholeSwitchText)
{
    parser.m_switchChars = "/";
    Register("quiet", true);
    ASSERT_TRUE(parser.Parse("prog /quietly next", TRUE));
    EXPECT_EQ(Recognised(), (Entries{{"quietly", ""}, {"", "next"}}));
    EXPECT_TRUE(parser.HasOption("quietly"));
    EXPECT_FALSE(parser.HasOption("QUIETLY"));
    EXPECT_FALSE(parser.HasOption("quiet"));
}

// An unknown switch takes the next argument only if that is no switch itself: /zz is followed by
// /y and stays empty, -w takes word, and last is left as a parameter.
TEST_F(CommandLineParserTest, UnknownSwitchesTakeAPlainValue)
{
    parser.m_switchChars = "/-";
    Register("known", true);
    ASSERT_TRUE(parser.Parse("prog /zz /y -w word last", TRUE));
    EXPECT_EQ(Unknown(), (Entries{{"zz", ""}, {"y", ""}, {"w", "word"}}));
    EXPECT_EQ(Recognised(), (Entries{{"", "last"}}));
}

TEST_F(CommandLineParserTest, CaseCountsInOptionNames)
{
    parser.m_switchChars = "/";
    Register("OPEN", false);
    Register("open", false);
    ASSERT_TRUE(parser.Parse("/open a /OPEN b /Open c", FALSE));
    EXPECT_EQ(Recognised(), (Entries{{"open", "a"}, {"OPEN", "b"}}));
    EXPECT_EQ(Unknown(), (Entries{{"Open", "c"}}));
}

TEST_F(CommandLineParserTest, NoSwitchCharactersMeansOnlyParameters)
{
    Register("x", false);
    ASSERT_TRUE(parser.Parse("prog /x -x", TRUE));
    EXPECT_EQ(Recognised(), (Entries{{"", "/x"}, {"", "-x"}}));
    EXPECT_FALSE(parser.IsSwitch("/x"));
}

// The empty quoted token ends the line, so the word after it is not counted. The count of 2
// includes prog, although TRUE keeps it out of the options.
TEST_F(CommandLineParserTest, QuotedArgumentAndEarlyEnd)
{
    parser.m_switchChars = "/";
    ASSERT_TRUE(parser.Parse("prog \"my file.dcm\" \"\" ignored", TRUE));
    EXPECT_EQ(parser.GetArgumentCount(), 2);
    EXPECT_STREQ(parser.GetArgument(0), "prog");
    EXPECT_EQ(parser.GetArgument(2), nullptr);
    EXPECT_EQ(Recognised(), (Entries{{"", "my file.dcm"}}));
}

TEST_F(CommandLineParserTest, ParseReplacesEarlierResults)
{
    parser.m_switchChars = "/";
    ASSERT_TRUE(parser.Parse("a /u v", FALSE));
    ASSERT_TRUE(parser.Parse("b", FALSE));
    EXPECT_EQ(Recognised(), (Entries{{"", "b"}}));
    EXPECT_TRUE(Unknown().empty());
    CString name, value;
    EXPECT_FALSE(parser.GetOption(1, name, value));
    EXPECT_FALSE(parser.GetOption(-1, name, value));
}

// FindOption takes text without its switch character and asks whether a registered name begins it:
// abc begins with ab at index 0, ax only with a at index 1.
TEST_F(CommandLineParserTest, SwitchTestsAndOptionLookup)
{
    parser.m_switchChars = "/-";
    Register("ab", false);
    Register("a", true);
    EXPECT_TRUE(parser.IsSwitch("-x"));
    EXPECT_FALSE(parser.IsSwitch("x-"));
    EXPECT_FALSE(parser.IsSwitch(""));
    EXPECT_FALSE(parser.IsSwitch(nullptr));
    int index = -1;
    EXPECT_TRUE(parser.FindOption("abc", index));
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(parser.FindOption("ax", index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(parser.FindOption("b", index));
    EXPECT_FALSE(parser.FindOption("", index));
}

Entries Ordered(const COSPCommandLineParser& parser)
{
    Entries entries;
    for (const auto& [name, value] : parser.m_ordered)
        entries.emplace_back(name.str(), value.str());
    return entries;
}

// Convert differs in case from CONVERT, so it is unknown, yet it keeps its place and its value
// a.bmp. h stores hx, and CONVERTb.bmp splits after the name.
TEST_F(CommandLineParserTest, OrderedListKeepsUnknownSwitchesInPlace)
{
    parser.m_switchChars = "/-";
    Register("CONVERT", false);
    Register("h", true);
    ASSERT_TRUE(parser.Parse("prog /Convert a.bmp /hx /CONVERTb.bmp plain -Odd", TRUE));
    const Entries expected = {{"Convert", "a.bmp"}, {"hx", ""}, {"CONVERT", "b.bmp"}, {"", "plain"}, {"Odd", ""}};
    EXPECT_EQ(Ordered(parser), expected);
    ASSERT_TRUE(parser.Parse("prog", TRUE));
    EXPECT_TRUE(parser.m_ordered.empty());
}

// These arguments are already split, so no quote handling applies; Parse would cut the same text
// at its quotes and blanks.
TEST_F(CommandLineParserTest, SplitArgumentsKeepQuotesAndBlanks)
{
    parser.m_switchChars = "/";
    Register("P", false);
    const std::vector<CString> arguments = {"prog", "/P", "O\"BRIEN, \"JOHN\"::12", "two words"};
    ASSERT_TRUE(parser.ParseArguments(arguments, TRUE));
    const Entries expected = {{"P", "O\"BRIEN, \"JOHN\"::12"}, {"", "two words"}};
    EXPECT_EQ(Ordered(parser), expected);
    EXPECT_EQ(Recognised(), expected);
    EXPECT_EQ(parser.GetArgumentCount(), 4);
}

}  // namespace command_line_parser_test
