#include "utility/wildcard_match.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace wildcard_match_test {

// ---------------------------------------------------------------------------
// Quick matcher

struct QuickCase {
    const char* pattern;
    const char* text;
    BOOL caseSensitive;
    BOOL expected;
};

class QuickMatchTable : public ::testing::TestWithParam<QuickCase> {};

TEST_P(QuickMatchTable, Matches)
{
    const QuickCase& c = GetParam();
    COSPWildcardQuickMatch matcher(c.pattern, c.caseSensitive);
    EXPECT_EQ(matcher.Match(c.text), c.expected)
        << "pattern '" << c.pattern << "' text '" << (c.text ? c.text : "(null)") << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Wildcard, QuickMatchTable,
    ::testing::Values(
        // prefix
        QuickCase{"ab*", "abc", TRUE, TRUE}, QuickCase{"ab*", "xab", TRUE, FALSE},
        QuickCase{"AB*", "abc", FALSE, TRUE}, QuickCase{"AB*", "abc", TRUE, FALSE},
        QuickCase{"ab*", "a", FALSE, FALSE},
        // anything after the prefix star is ignored
        QuickCase{"ab*cd", "abxx", TRUE, TRUE}, QuickCase{"ab*cd", "xbcd", TRUE, FALSE},
        // suffix
        QuickCase{"*ab", "xab", TRUE, TRUE}, QuickCase{"*ab", "abx", TRUE, FALSE},
        QuickCase{"*ab", "b", TRUE, FALSE}, QuickCase{"*AB", "xab", FALSE, TRUE},
        // contains, with a second piece ignored
        QuickCase{"*ab*", "xaby", TRUE, TRUE}, QuickCase{"*ab*", "xayb", TRUE, FALSE},
        QuickCase{"*ab*cd", "xaby", TRUE, TRUE}, QuickCase{"*aB*", "XABY", FALSE, TRUE},
        // exact
        QuickCase{"abc", "ABC", FALSE, TRUE}, QuickCase{"abc", "ABC", TRUE, FALSE},
        QuickCase{"abc", "abcd", FALSE, FALSE},
        // everything, and the empty-piece forms
        QuickCase{"*", "", TRUE, TRUE}, QuickCase{"*", "anything", TRUE, TRUE},
        QuickCase{"**", "", TRUE, TRUE}, QuickCase{"**", "a", TRUE, FALSE},
        QuickCase{"", "", TRUE, TRUE}, QuickCase{"", "a", TRUE, FALSE},
        QuickCase{nullptr, "", TRUE, TRUE}, QuickCase{"*", nullptr, TRUE, TRUE},
        QuickCase{"a*", nullptr, TRUE, FALSE}));

TEST(WildcardQuickMatch, SplitsThePatternIntoModeAndPiece)
{
    struct {
        const char* pattern;
        int mode;
        const char* piece;
    } const cases[] = {
        {"*", COSPWildcardQuickMatch::Everything, ""}, {"abc", COSPWildcardQuickMatch::Exact, "abc"},
        {"ab*cd", COSPWildcardQuickMatch::Prefix, "ab"}, {"*ab", COSPWildcardQuickMatch::Suffix, "ab"},
        {"*ab*cd", COSPWildcardQuickMatch::Contains, "ab"}, {"**", COSPWildcardQuickMatch::Contains, ""},
    };
    for (const auto& c : cases) {
        COSPWildcardQuickMatch matcher(c.pattern, FALSE);
        EXPECT_EQ(matcher.GetMode(), c.mode) << c.pattern;
        EXPECT_STREQ(matcher.GetPiece(), c.piece) << c.pattern;
        EXPECT_STREQ(matcher.GetPattern(), c.pattern);
    }
}

TEST(WildcardQuickMatch, SetCaseSensitiveAndSetPatternApplyToLaterMatches)
{
    COSPWildcardQuickMatch matcher("AB*", FALSE);
    EXPECT_TRUE(matcher.Match("abc"));
    matcher.SetCaseSensitive(TRUE);
    EXPECT_FALSE(matcher.Match("abc"));
    matcher.SetPattern("*bc");
    EXPECT_TRUE(matcher.Match("abc"));
    EXPECT_FALSE(matcher.IsEmpty());
    matcher.SetPattern(nullptr);
    EXPECT_TRUE(matcher.IsEmpty());
}

// ---------------------------------------------------------------------------
// Full matcher

struct FullCase {
    const char* pattern;
    const char* text;
    BOOL caseSensitive;
    BOOL expected;
};

class FullMatchTable : public ::testing::TestWithParam<FullCase> {};

TEST_P(FullMatchTable, Matches)
{
    const FullCase& c = GetParam();
    COSPWildcardMatch matcher(c.pattern, c.caseSensitive);
    EXPECT_EQ(matcher.Match(c.text), c.expected)
        << "pattern '" << c.pattern << "' text '" << (c.text ? c.text : "(null)") << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Wildcard, FullMatchTable,
    ::testing::Values(
        // dates: the whole text must match
        FullCase{"~d+[/-. ]~d+[/-. ]~d+", "13/05/2009", FALSE, TRUE},
        FullCase{"~d+[/-. ]~d+[/-. ]~d+", "2009-5-13", FALSE, TRUE},
        FullCase{"~d+[/-. ]~d+[/-. ]~d+", "2009 5 13", FALSE, TRUE},
        FullCase{"~d+[/-. ]~d+[/-. ]~d+", "13/05/2009 10:00", FALSE, FALSE},
        // literals
        FullCase{"abc", "ABC", FALSE, TRUE}, FullCase{"abc", "ABC", TRUE, FALSE},
        FullCase{"abc", "abcd", FALSE, FALSE}, FullCase{"", "", FALSE, TRUE},
        FullCase{"", "a", FALSE, FALSE}, FullCase{"a", nullptr, FALSE, FALSE},
        FullCase{nullptr, nullptr, FALSE, TRUE},
        // any-runs and their merging
        FullCase{"?", "a", FALSE, TRUE}, FullCase{"?", "", FALSE, FALSE},
        FullCase{"??", "ab", FALSE, TRUE}, FullCase{"??", "abc", FALSE, FALSE},
        FullCase{"?*", "a", FALSE, TRUE}, FullCase{"?*", "", FALSE, FALSE},
        FullCase{"*", "", FALSE, TRUE}, FullCase{"+", "", FALSE, FALSE},
        FullCase{"+", "xyz", FALSE, TRUE}, FullCase{"a*c", "abbbc", FALSE, TRUE},
        FullCase{"a*c", "abbbd", FALSE, FALSE}, FullCase{"a+c", "ac", FALSE, FALSE},
        // counted characters
        FullCase{"%s", "x", FALSE, TRUE}, FullCase{"%s", "xy", FALSE, FALSE},
        FullCase{"%3s", "abc", FALSE, TRUE}, FullCase{"%3s", "ab", FALSE, FALSE},
        FullCase{"%3s", "abcd", FALSE, FALSE}, FullCase{"%12s", "123456789012", FALSE, TRUE},
        FullCase{"%2s%2s", "abcd", FALSE, TRUE}, FullCase{"%2s%2s", "abc", FALSE, FALSE},
        // integers and reals
        FullCase{"%i", "-12", FALSE, TRUE}, FullCase{"%i", "7", FALSE, TRUE},
        FullCase{"%i", "1.5", FALSE, FALSE}, FullCase{"%i", "-", FALSE, FALSE},
        FullCase{"%i", "", FALSE, FALSE}, FullCase{"%r", "1.5", FALSE, TRUE},
        FullCase{"%r", "-3", FALSE, TRUE}, FullCase{"%r", "4.", FALSE, TRUE},
        FullCase{"%r", ".5", FALSE, FALSE}, FullCase{"%r", "1.2.3", FALSE, FALSE},
        // hex, words, quoted text, line ends
        FullCase{"%x", "0fA9", FALSE, TRUE}, FullCase{"%x", "0fg", FALSE, FALSE},
        FullCase{"%w", "a_Z9", FALSE, TRUE}, FullCase{"%w", "a-b", FALSE, FALSE},
        FullCase{"%q", "\"hi there\"", FALSE, TRUE}, FullCase{"%q", "\"\"", FALSE, TRUE},
        FullCase{"%q", "hi", FALSE, FALSE}, FullCase{"a$b", "a\nb", FALSE, TRUE},
        FullCase{"a$b", "a\r\nb", FALSE, TRUE}, FullCase{"a$b", "a\rb", FALSE, FALSE},
        // optional pieces compare exactly
        FullCase{"a(bc)d", "ad", FALSE, TRUE}, FullCase{"a(bc)d", "abcd", FALSE, TRUE},
        FullCase{"a(bc)d", "aBCd", FALSE, FALSE}, FullCase{"a(bc)d", "abd", FALSE, FALSE},
        FullCase{"a(bc", "a", FALSE, TRUE}, FullCase{"a(bc", "abc", FALSE, TRUE},
        // classes
        FullCase{"~d", "5", FALSE, TRUE}, FullCase{"~d", "x", FALSE, FALSE},
        FullCase{"~d~d", "12", FALSE, TRUE}, FullCase{"~d~d", "123", FALSE, FALSE},
        FullCase{"~d~d+", "12", FALSE, TRUE}, FullCase{"~d~d+", "12345", FALSE, TRUE},
        FullCase{"~d~d+", "1", FALSE, FALSE}, FullCase{"~d*", "", FALSE, TRUE},
        FullCase{"~a+", "a_9", FALSE, TRUE}, FullCase{"~c+", "a_9", FALSE, FALSE},
        FullCase{"~h~h", "fF", FALSE, TRUE}, FullCase{"~b+", " \t\r\n", FALSE, TRUE},
        FullCase{"~b", "x", FALSE, FALSE},
        // sets: ranges, open ranges, escapes, exact comparison
        FullCase{"[a..c]+", "cab", FALSE, TRUE}, FullCase{"[a..c]+", "cad", FALSE, FALSE},
        FullCase{"[c..a]", "b", FALSE, TRUE}, FullCase{"[..c]", "b", FALSE, TRUE},
        FullCase{"[..c]", "d", FALSE, FALSE}, FullCase{"[..A]", "Z", FALSE, TRUE},
        FullCase{"[..A]", "_", FALSE, TRUE}, FullCase{"[..A]", "b", FALSE, FALSE},
        FullCase{"[x..]", "z", FALSE, TRUE}, FullCase{"[x..]", "w", FALSE, FALSE},
        FullCase{"[.]", ".", FALSE, TRUE}, FullCase{"[.]", "a", FALSE, FALSE},
        FullCase{"[~]]", "]", FALSE, TRUE}, FullCase{"[a]", "A", FALSE, FALSE},
        FullCase{"[ab", "b", FALSE, TRUE}, FullCase{"[]", "a", FALSE, FALSE},
        FullCase{"[ab]*c", "ababc", FALSE, TRUE}, FullCase{"[ab]*c", "c", FALSE, TRUE},
        // escapes and lone special characters
        FullCase{"~*", "*", FALSE, TRUE}, FullCase{"~*", "x", FALSE, FALSE},
        FullCase{"~(x~)", "(x)", FALSE, TRUE}, FullCase{"~[~]~$~?~+", "[]$?+", FALSE, TRUE},
        FullCase{"100%%", "100%", FALSE, TRUE}, FullCase{"100%", "100%", FALSE, TRUE},
        FullCase{"a~~b", "a~b", FALSE, TRUE}, FullCase{"~z", "~z", FALSE, TRUE},
        FullCase{"%z", "%z", FALSE, TRUE}));

TEST(WildcardMatch, CompilesAndMergesElements)
{
    struct {
        const char* pattern;
        int count;
    } const cases[] = {
        {"??", 1},      {"?*", 1},     {"~d~d", 1},   {"~d~d+", 1},     {"%s%s", 2},
        {"%2s%2s", 2},  {"%s?", 2},    {"a(b)(c)d", 4}, {"%i~d", 2},    {"a$b", 3},
        {"~d[0..9]", 1}, {"~d~h", 2},  {"%q", 3},     {"x%qy", 3},      {"", 0},
    };
    for (const auto& c : cases) {
        COSPWildcardMatch matcher(c.pattern, FALSE);
        EXPECT_EQ(matcher.GetElementCount(), c.count) << c.pattern;
    }

    COSPWildcardMatch matcher("ab?*~d~d+(x)[q..s]", TRUE);
    ASSERT_EQ(matcher.GetElementCount(), 5);
    const COSPWildcardMatchEntry* literal = matcher.GetElement(0);
    EXPECT_EQ(literal->type, COSPWildcardMatchEntry::Literal);
    EXPECT_STREQ(literal->text, "ab");
    EXPECT_EQ(literal->length, 2);
    EXPECT_TRUE(literal->literalCaseSensitive);
    const COSPWildcardMatchEntry* anyRun = matcher.GetElement(1);
    EXPECT_EQ(anyRun->type, COSPWildcardMatchEntry::OpenAnyRun);
    EXPECT_EQ(anyRun->length, 1);
    EXPECT_EQ(anyRun->sourcePosition, 2);
    const COSPWildcardMatchEntry* digits = matcher.GetElement(2);
    EXPECT_EQ(digits->type, COSPWildcardMatchEntry::OpenSetRun);
    EXPECT_STREQ(digits->text, "0123456789");
    EXPECT_EQ(digits->length, 2);
    EXPECT_EQ(digits->sourcePosition, 4);
    const COSPWildcardMatchEntry* optional = matcher.GetElement(3);
    EXPECT_EQ(optional->type, COSPWildcardMatchEntry::OptionalLiteral);
    EXPECT_STREQ(optional->text, "x");
    const COSPWildcardMatchEntry* set = matcher.GetElement(4);
    EXPECT_EQ(set->type, COSPWildcardMatchEntry::FixedSetRun);
    EXPECT_STREQ(set->text, "qrs");
    EXPECT_EQ(matcher.GetElement(5), nullptr);
    EXPECT_EQ(matcher.GetElement(-1), nullptr);
}

TEST(WildcardMatch, SetCaseSensitiveRecompilesTheLiterals)
{
    COSPWildcardMatch matcher("abc", FALSE);
    EXPECT_TRUE(matcher.Match("ABC"));
    matcher.SetCaseSensitive(TRUE);
    EXPECT_FALSE(matcher.Match("ABC"));
    EXPECT_TRUE(matcher.Match("abc"));
    matcher.SetPattern("x*");
    EXPECT_STREQ(matcher.GetPattern(), "x*");
    EXPECT_FALSE(matcher.Match("X1"));
}

TEST(WildcardMatch, RecordsThePieceOfEachElement)
{
    COSPWildcardMatch matcher("~c+, ~c+ ~d+, ~d+", FALSE);
    matcher.SetRecordMatches(TRUE);
    ASSERT_TRUE(matcher.Match("Friday, May 15, 2009"));
    const char* expected[] = {"Friday", ", ", "May", " ", "15", ", ", "2009"};
    ASSERT_EQ(matcher.GetElementCount(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ(matcher.GetMatchedText(i, TRUE), expected[i]) << i;
    EXPECT_STREQ(matcher.GetMatchedText(1, FALSE), "May");
    EXPECT_STREQ(matcher.GetMatchedText(1, TRUE), ", ");
    EXPECT_STREQ(matcher.GetMatchedText(3, FALSE), "2009");
    EXPECT_STREQ(matcher.GetMatchedText(4, FALSE), "");
    EXPECT_STREQ(matcher.GetMatchedText(7, TRUE), "");
    EXPECT_EQ(matcher.GetElement(2)->matchStart, 8);
    EXPECT_EQ(matcher.GetElement(2)->matchLength, 3);

    // A failed match keeps the pieces of the last successful one.
    EXPECT_FALSE(matcher.Match("Friday May 15 2009"));
    EXPECT_STREQ(matcher.GetMatchedText(0, FALSE), "Friday");

    // A new pattern drops them.
    matcher.SetPattern("~c+, ~c+ ~d+, ~d+");
    EXPECT_STREQ(matcher.GetMatchedText(0, FALSE), "");
}

TEST(WildcardMatch, RecordsNothingWhenRecordingIsOff)
{
    COSPWildcardMatch matcher("~d+-~d+", FALSE);
    ASSERT_TRUE(matcher.Match("12-34"));
    EXPECT_STREQ(matcher.GetMatchedText(0, FALSE), "");
}

TEST(WildcardMatch, ShortestAttemptsComeFirst)
{
    COSPWildcardMatch matcher("*-*", FALSE);
    matcher.SetRecordMatches(TRUE);
    ASSERT_TRUE(matcher.Match("a-b-c"));
    EXPECT_STREQ(matcher.GetMatchedText(0, FALSE), "a");
    EXPECT_STREQ(matcher.GetMatchedText(1, FALSE), "b-c");

    // The string parser peels the last token and separator from the end.
    matcher.SetPattern("*[a..z]+[ ,]+");
    ASSERT_TRUE(matcher.Match("abc def, "));
    EXPECT_STREQ(matcher.GetMatchedText(0, FALSE), "abc ");
    EXPECT_STREQ(matcher.GetMatchedText(1, FALSE), "def");
    EXPECT_STREQ(matcher.GetMatchedText(2, FALSE), ", ");

    matcher.SetPattern("%i(.)%r");
    ASSERT_TRUE(matcher.Match("-1.5"));
    EXPECT_STREQ(matcher.GetMatchedText(0, FALSE), "-");
    EXPECT_STREQ(matcher.GetMatchedText(1, FALSE), "1");
    EXPECT_STREQ(matcher.GetMatchedText(2, FALSE), ".");
    EXPECT_STREQ(matcher.GetMatchedText(4, FALSE), "5");
}

TEST(WildcardMatch, GetMatchedTextsFillsOneOutputPerElement)
{
    COSPWildcardMatch matcher("~d+/~d+", FALSE);
    CString first = "x";
    CString slash = "untouched";
    CString second = "x";
    EXPECT_EQ(matcher.GetMatchedTexts("12/345", &first, &slash, &second, nullptr), 2);
    EXPECT_STREQ(first, "12");
    EXPECT_STREQ(slash, "untouched");
    EXPECT_STREQ(second, "345");

    // A null output ends the walk.
    CString only;
    EXPECT_EQ(matcher.GetMatchedTexts("7/8", &only, nullptr), 1);
    EXPECT_STREQ(only, "7");

    // No match: nothing written.
    CString kept = "kept";
    EXPECT_EQ(matcher.GetMatchedTexts("7-8", {&kept, &kept, &kept}), 0);
    EXPECT_STREQ(kept, "kept");
}

TEST(WildcardMatch, DetectsPatternsInSearchTexts)
{
    struct {
        const char* text;
        BOOL quick;
        BOOL full;
    } const cases[] = {
        {"smith", FALSE, FALSE}, {"sm*", TRUE, TRUE},     {"sm?th", FALSE, TRUE},
        {"a%%b", FALSE, FALSE},  {"a~*b", TRUE, FALSE},   {"100%", FALSE, FALSE},
        {"~d", FALSE, TRUE},     {"%5s", FALSE, TRUE},    {"(x)", FALSE, TRUE},
        {"a~zb", FALSE, FALSE},  {"$", FALSE, TRUE},      {"", FALSE, FALSE},
        {nullptr, FALSE, FALSE},
    };
    for (const auto& c : cases) {
        const char* shown = c.text ? c.text : "(null)";
        EXPECT_EQ(OSPHasQuickWildcard(c.text), c.quick) << shown;
        EXPECT_EQ(OSPHasWildcardElements(c.text), c.full) << shown;
    }
}

// ---------------------------------------------------------------------------
// Bounded work on patterns that make plain backtracking explode.

TEST(WildcardMatch, PathologicalPatternsFinish)
{
    const std::string as(20000, 'a');
    COSPWildcardMatch stars("*a*a*a*a*a*a*a*a*b", FALSE);
    EXPECT_FALSE(stars.Match(as.c_str()));
    EXPECT_TRUE(stars.Match((as + "b").c_str()));

    std::string optionals;
    for (int i = 0; i < 40; ++i)
        optionals += "(a)";
    optionals += std::string(40, 'a');
    COSPWildcardMatch nested(optionals.c_str(), TRUE);
    EXPECT_TRUE(nested.Match(std::string(40, 'a').c_str()));
    EXPECT_TRUE(nested.Match(std::string(80, 'a').c_str()));
    EXPECT_FALSE(nested.Match(std::string(81, 'a').c_str()));
    EXPECT_FALSE(nested.Match(std::string(39, 'a').c_str()));

    COSPWildcardMatch digits("~d*~d*~d*~d*~d*~d*~d*x", FALSE);
    // "~d*~d*" merges, so separate the runs with optional pieces.
    COSPWildcardMatch separated("~d*(-)~d*(-)~d*(-)~d*(-)~d*(-)~d*x", FALSE);
    const std::string nines(5000, '9');
    EXPECT_FALSE(digits.Match(nines.c_str()));
    EXPECT_FALSE(separated.Match(nines.c_str()));
    EXPECT_TRUE(separated.Match((nines + "x").c_str()));
}

// ---------------------------------------------------------------------------
// The remembered dead ends must not change any result: compare with plain
// exhaustive backtracking over the same compiled elements, on many small
// random patterns and texts.

bool SameChar(char a, char b, bool caseSensitive)
{
    return caseSensitive ? a == b : std::toupper(static_cast<unsigned char>(a)) ==
                                        std::toupper(static_cast<unsigned char>(b));
}

bool LiteralAt(const std::string& text, size_t at, const CString& literal, bool caseSensitive)
{
    const std::string& l = literal.str();
    if (at + l.size() > text.size())
        return false;
    for (size_t i = 0; i < l.size(); ++i)
        if (!SameChar(text[at + i], l[i], caseSensitive))
            return false;
    return true;
}

bool InSet(char c, const CString& set)
{
    return set.str().find(c) != std::string::npos;
}

// Plain backtracking, shortest attempt first; `ends` receives each element's end.
bool Reference(const COSPWildcardMatch& m, const std::string& text, int k, size_t offset,
               std::vector<size_t>& ends)
{
    if (k == m.GetElementCount())
        return offset == text.size();
    const COSPWildcardMatchEntry& e = *m.GetElement(k);
    const size_t length = static_cast<size_t>(e.length);
    auto tryEnd = [&](size_t end) {
        ends[static_cast<size_t>(k)] = end;
        return Reference(m, text, k + 1, end, ends);
    };
    switch (e.type) {
    case COSPWildcardMatchEntry::Literal:
        return LiteralAt(text, offset, e.text, e.literalCaseSensitive) && tryEnd(offset + length);
    case COSPWildcardMatchEntry::OptionalLiteral:
        return tryEnd(offset) || (LiteralAt(text, offset, e.text, true) && tryEnd(offset + length));
    case COSPWildcardMatchEntry::FixedAnyRun:
        return offset + length <= text.size() && tryEnd(offset + length);
    case COSPWildcardMatchEntry::OpenAnyRun:
        for (size_t end = offset + length; end <= text.size(); ++end)
            if (tryEnd(end))
                return true;
        return false;
    default: {
        size_t end = offset;
        for (; end < offset + length; ++end)
            if (end >= text.size() || !InSet(text[end], e.text))
                return false;
        if (e.type == COSPWildcardMatchEntry::FixedSetRun)
            return tryEnd(end);
        for (;; ++end) {
            if (tryEnd(end))
                return true;
            if (end >= text.size() || !InSet(text[end], e.text))
                return false;
        }
    }
    }
}

TEST(WildcardMatch, AgreesWithPlainBacktracking)
{
    const char* pieces[] = {"a", "b", "A", "?", "*", "+", "[ab]", "[ab]*", "[ab]+", "(a)",
                            "(ab)", "~d", "~d+", "%s", "%2s", "-", "%i", "$"};
    const char alphabet[] = "abAB1-\n";
    std::mt19937 random(20090515);
    int matches = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string pattern;
        const int pieceCount = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < pieceCount; ++i)
            pattern += pieces[random() % std::size(pieces)];
        const BOOL caseSensitive = random() % 2 ? TRUE : FALSE;
        COSPWildcardMatch matcher(pattern.c_str(), caseSensitive);
        matcher.SetRecordMatches(TRUE);
        for (int t = 0; t < 4; ++t) {
            std::string text;
            const int length = static_cast<int>(random() % 7);
            for (int i = 0; i < length; ++i)
                text += alphabet[random() % (sizeof alphabet - 1)];
            std::vector<size_t> ends(static_cast<size_t>(matcher.GetElementCount()));
            const bool expected = Reference(matcher, text, 0, 0, ends);
            ASSERT_EQ(matcher.Match(text.c_str()) != FALSE, expected)
                << "pattern '" << pattern << "' text '" << text << "'";
            if (!expected)
                continue;
            ++matches;
            size_t start = 0;
            for (int k = 0; k < matcher.GetElementCount(); ++k) {
                const size_t end = ends[static_cast<size_t>(k)];
                EXPECT_EQ(matcher.GetMatchedText(k, TRUE).str(), text.substr(start, end - start))
                    << "pattern '" << pattern << "' text '" << text << "' element " << k;
                start = end;
            }
        }
    }
    EXPECT_GT(matches, 500);  // the table exercises successful paths, not only failures
}

}  // namespace wildcard_match_test
