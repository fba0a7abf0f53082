/*
 * Checks the OSP text functions with GoogleTest, from building and editing through searching and
 * naming to similarity scores. Most tests walk a local table of inputs and expected results and
 * feed one row at a time to the function, with the same row often driving both its copying and its
 * in-place form. Small helpers turn literals into a CStringArray, turn such an array back into a
 * comparable vector, and recognise names made from the current time. The tests share no state, so
 * their order does not matter. Null and empty inputs appear throughout, because the results for
 * the two often differ.
 */
#include "utility/string_functions.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace string_functions_test {

// Fills the array in list order, duplicates and empty strings included. MakeArray({}) gives an
// array without elements, which is a different case from an array holding one empty string.
CStringArray MakeArray(std::initializer_list<const char*> items)
{
    CStringArray array;
    for (const char* item : items)
        array.Add(CString(item));
    return array;
}

// Copies the elements into a vector so that a test can compare number, order and contents in one
// EXPECT_EQ and see the whole list when it fails.
std::vector<std::string> Items(const CStringArray& array)
{
    std::vector<std::string> items;
    for (INT_PTR i = 0; i < array.GetSize(); ++i)
        items.push_back(array[i].str());
    return items;
}

// ---------------------------------------------------------------------------
// Building

TEST(StringFunctionsBuild, FormatsIntoNewAndExistingTexts)
{
    EXPECT_STREQ(OSPFormat("%d-%s", 5, "x"), "5-x");
    // The result needs 2002 characters, so a formatter that wrote into a small fixed buffer and
    // cut the text would fail here.
    const std::string longText(2000, 'q');
    EXPECT_EQ(OSPFormat("<%s>", longText.c_str()).str(), "<" + longText + ">");

    CString text = "a";
    OSPAppendFormat(text, "%03d", 7);
    EXPECT_STREQ(text, "a007");

    OSPPrependFormat(text, "%s:", "k");
    EXPECT_STREQ(text, "k:a007");
}

// The return value is the length before appending: 2 for "ab", although the text ends up with 3
// characters. A return of 0 therefore means that the text was empty and nothing was appended.
TEST(StringFunctionsBuild, AppendFormatIfNotEmptyReturnsTheLengthBefore)
{
    CString empty;
    EXPECT_EQ(OSPAppendFormatIfNotEmpty(empty, "%s", "x"), 0);
    EXPECT_STREQ(empty, "");
    CString text = "ab";
    EXPECT_EQ(OSPAppendFormatIfNotEmpty(text, "%d", 1), 2);
    EXPECT_STREQ(text, "ab1");
}

TEST(StringFunctionsBuild, AppendFormatWithSeparatorTakesTheSeparatorLiterally)
{
    CString text;
    OSPAppendFormatWithSeparator(text, "; ", "%s", "first");
    EXPECT_STREQ(text, "first");
    // The separator holds format characters on purpose. If it were joined to the format string, %d
    // would consume an argument and %% would shrink to one percent sign; it has to arrive
    // unchanged.
    OSPAppendFormatWithSeparator(text, "%d%%; ", "%s", "second");
    EXPECT_STREQ(text, "first%d%%; second");
    // Whether a separator is added depends on the existing text, not on the new piece: an empty
    // piece still leaves the "|" behind, while the first call above added none to an empty text.
    OSPAppendFormatWithSeparator(text, "|", "%s", "");
    EXPECT_STREQ(text, "first%d%%; second|");
}

TEST(StringFunctionsBuild, JoinStrings)
{
    // The last argument is returned only for an array without elements.
    EXPECT_STREQ(OSPJoinStrings(MakeArray({}), ", ", "none"), "none");
    EXPECT_STREQ(OSPJoinStrings(MakeArray({"a"}), ", ", "none"), "a");
    EXPECT_STREQ(OSPJoinStrings(MakeArray({"a", "b", "c"}), "; ", ""), "a; b; c");
    // Leading empty elements add no separator; later ones do.
    EXPECT_STREQ(OSPJoinStrings(MakeArray({"", "", "a", "", "b"}), ", ", ""), "a, , b");
    // This array has elements, so the fallback "none" is not used even though the joined text is
    // empty.
    EXPECT_STREQ(OSPJoinStrings(MakeArray({"", ""}), ", ", "none"), "");
}

TEST(StringFunctionsBuild, Int64ToText)
{
    // Radix 10 is signed, while the other radixes show a negative value as its 64-bit two's
    // complement pattern: -1 in radix 16 is sixteen F digits. Digits above 9 are capital letters,
    // so 35 in radix 36 is "Z". The radixes 1 and 37, just outside 2 to 36, give an empty text.
    // INT64_MIN is included because its magnitude does not fit into an int64_t.
    struct {
        int64_t value;
        int radix;
        const char* expected;
    } const cases[] = {
        {0, 10, "0"},   {255, 16, "FF"}, {-5, 10, "-5"},   {-1, 16, "FFFFFFFFFFFFFFFF"},
        {5, 2, "101"},  {35, 36, "Z"},   {36, 36, "10"},   {INT64_MIN, 10, "-9223372036854775808"},
        {INT64_MAX, 10, "9223372036854775807"}, {-2, 2, "1111111111111111111111111111111111111111111111111111111111111110"},
        {7, 1, ""},     {7, 37, ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(OSPInt64ToText(c.value, c.radix), c.expected) << c.value << " radix " << c.radix;
}

// ---------------------------------------------------------------------------
// Replacing and removing

TEST(StringFunctionsReplace, ReplaceAllContinuesBehindTheReplacement)
{
    // The search goes left to right and resumes after the inserted text, so replacing "a" by "aa"
    // ends: "aXa" becomes "aaXaa". In "aaa" the first "aa" is taken and the last "a" remains,
    // giving "ba". An empty or null search text changes nothing, a null replacement deletes, and a
    // null text gives an empty result.
    struct {
        const char* text;
        const char* search;
        const char* replacement;
        const char* expected;
    } const cases[] = {
        {"aXa", "a", "aa", "aaXaa"}, {"abcabc", "bc", "", "aa"}, {"aaa", "aa", "b", "ba"},
        {"abc", "", "x", "abc"},     {"abc", nullptr, "x", "abc"}, {"abc", "b", nullptr, "ac"},
        {nullptr, "a", "b", ""},     {"<N> and <N>", "<N>", "Smith", "Smith and Smith"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(OSPReplaceAllCopy(c.text, c.search, c.replacement), c.expected);
        // A null row text becomes an empty CString here, so the in-place form must reach the same
        // expected value as the copying form.
        CString inPlace(c.text);
        OSPReplaceAll(&inPlace, c.search, c.replacement);
        EXPECT_STREQ(inPlace, c.expected);
    }
    OSPReplaceAll(nullptr, "a", "b");  // nothing to do, no crash
}

TEST(StringFunctionsReplace, RemoveAllRemovesOccurrencesFormedByARemoval)
{
    // Removing one occurrence can join its neighbours into a new one, which must go too. For
    // "aabcbc" and "abc", taking out the middle leaves "abc", which is then removed as well. A
    // single pass would stop at "abc".
    struct {
        const char* text;
        const char* search;
        const char* expected;
    } const cases[] = {
        {"aabb", "ab", ""}, {"xabyab", "ab", "xy"}, {"aaabbb", "ab", ""}, {"aabcbc", "abc", ""},
        {"abab", "aba", "b"}, {"abc", "", "abc"},   {nullptr, "a", ""},   {"abc", "x", "abc"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(OSPRemoveAllCopy(c.text, c.search), c.expected) << (c.text ? c.text : "(null)");
        CString inPlace(c.text);
        OSPRemoveAll(&inPlace, c.search);
        EXPECT_STREQ(inPlace, c.expected);
    }
    OSPRemoveAll(nullptr, "a");
}

// Compares the function with a plain but slow reference. Which occurrence goes first matters when
// they overlap: for "ababa" and "aba", erasing the first leaves "ba", erasing the last would leave
// "ab".
TEST(StringFunctionsReplace, RemoveAllEqualsSearchingFromTheStartEachTime)
{
    const char* searches[] = {"ab", "aab", "aba", "abb", "ba", "bab"};
    // The fixed seed makes std::mt19937 deliver the same sequence in each run, so a failing round
    // can be repeated.
    std::mt19937 random(42);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        // Lengths run from 0 to 13, so empty texts occur as well. Using only the letters a and b
        // makes matches, overlaps and newly formed occurrences frequent.
        const int length = static_cast<int>(random() % 14);
        for (int i = 0; i < length; ++i)
            text += "ab"[random() % 2];
        const std::string search = searches[random() % std::size(searches)];
        std::string expected = text;
        // The search restarts at position 0 after each erase, which is the rule under test. The
        // loop ends because no search text is empty, so each erase shortens the string.
        for (size_t at = expected.find(search); at != std::string::npos; at = expected.find(search))
            expected.erase(at, search.size());
        EXPECT_EQ(OSPRemoveAllCopy(text.c_str(), search.c_str()).str(), expected)
            << "text " << text << " search " << search;
    }
}

TEST(StringFunctionsReplace, CharacterEdits)
{
    CString text = "a-b_c-";
    OSPRemoveCharacters(text, "-_");
    EXPECT_STREQ(text, "abc");

    // The buffer holds more than the length passed below. Only "a-b-c" is edited; the bytes 'x'
    // and '-' behind it show whether the function stays within its 5 characters.
    char buffer[8] = {'a', '-', 'b', '-', 'c', 'x', '-', '\0'};
    OSPRemoveCharactersFromBuffer(buffer, 5, "-");
    // Compares all 8 bytes, since a C string comparison would stop at the first null. The two
    // places freed by the removed dashes are filled with nulls, and the bytes behind the length
    // stay where they were.
    EXPECT_EQ(std::string(buffer, 8), std::string("abc\0\0x-\0", 8));
    // With length 0 the 'a' must survive, although it is in the set of characters to remove.
    OSPRemoveCharactersFromBuffer(buffer, 0, "a");
    EXPECT_STREQ(buffer, "abc");
    OSPRemoveCharactersFromBuffer(nullptr, 5, "a");

    // The edits have the same signature, so one table can hold them as function pointers. The
    // bytes C3 A9 are dropped because only ASCII letters and digits count as alphanumeric, and the
    // wildcards kept are '*' and '?', not '['.
    struct {
        void (*edit)(CString&);
        const char* text;
        const char* expected;
    } const keeps[] = {
        {OSPKeepDigits, "a1b2 3", "123"},
        {OSPKeepAlphanumeric, "a-1 \xC3\xA9Z", "a1Z"},
        {OSPKeepAlphanumericAndWildcards, "a*?-1[", "a*?1"},
    };
    for (const auto& k : keeps) {
        CString edited = k.text;
        k.edit(edited);
        EXPECT_STREQ(edited, k.expected);
    }

    text = "a.b.c";
    OSPReplaceChar(text, '.', '/');
    EXPECT_STREQ(text, "a/b/c");
    // An array initialised from the literal is a writable copy; the literal itself must not be
    // modified.
    char path[] = "a.b.c";
    OSPReplaceCharInBuffer(path, '.', '_');
    EXPECT_STREQ(path, "a_b_c");

    // Tab, line feed, carriage return and vertical tab each become one space. The form feed at the
    // end is kept.
    EXPECT_STREQ(OSPWhitespaceToSpaces("a\tb\nc\rd\ve\f"), "a b c d e\f");
    EXPECT_STREQ(OSPWhitespaceToSpaces(nullptr), "");

    text = "a1-b";
    OSPReplaceCharsNotInSet(text, "ab", '_');
    EXPECT_STREQ(text, "a__b");
    char field[] = "a1-b";
    // The length limits the edit to "a1", so the '-' at index 2 stays although it is not in the
    // set.
    OSPReplaceCharsNotInSetInBuffer(field, 2, "ab", '_');
    EXPECT_STREQ(field, "a_-b");
}

TEST(StringFunctionsReplace, LettersToDigits)
{
    struct {
        const char* text;
        BOOL oneToNine;
        BOOL replaceOthers;
        const char* expected;
    } const cases[] = {
        {"AIJRSZ09-", TRUE, FALSE, "19191809-"},
        {"airsz", TRUE, FALSE, "19918"},
        {"AJKTZ-", FALSE, FALSE, "09095-"},
        {"AB-C D", FALSE, TRUE, "01#2#3"},
        {"\xC3\xA9", TRUE, TRUE, "##"},
    };
    for (const auto& c : cases) {
        CString text = c.text;
        OSPLettersToDigits(text, c.oneToNine, c.replaceOthers, '#');
        EXPECT_STREQ(text, c.expected) << c.text;
        std::string buffer = c.text;
        buffer += "ZZ";  // behind the length: untouched
        // The length passed leaves out the added "ZZ". Z would turn into 8 or 5, so a conversion
        // running past the length would show in the comparison below.
        OSPLettersToDigitsInBuffer(buffer.data(), static_cast<int>(std::strlen(c.text)), c.oneToNine,
                                   c.replaceOthers, '#');
        EXPECT_EQ(buffer, std::string(c.expected) + "ZZ");
    }
}

// ---------------------------------------------------------------------------
// Trimming, quoting and case

TEST(StringFunctionsTrim, TrimAndStrip)
{
    CString text = " \t a b \r\n";
    // Compares addresses: the function trims its argument in place and returns a reference to that
    // same object, not to a copy.
    EXPECT_EQ(&OSPTrim(text), &text);
    EXPECT_STREQ(text, "a b");

    char buffer[16] = "  abcdef  ";
    OSPTrimBuffer(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "abcdef");
    char small[16] = "  ab";
    // The size counts the terminating null, so 5 bytes hold exactly the four characters "  ab" and
    // their terminator.
    OSPTrimBuffer(small, 5);
    EXPECT_STREQ(small, "ab");
    char cut[16] = "abcdef ";
    OSPTrimBuffer(cut, 5);  // cut to 4 characters; nothing read past the size
    EXPECT_STREQ(cut, "abcd");
    char room[8] = "   ";
    OSPTrimBuffer(room, sizeof room);
    EXPECT_STREQ(room, "");
    OSPTrimBuffer(nullptr, 4);

    // At most one quote is taken from each end, and the two need not form a pair. The text
    // consisting of a single quote is the edge case: that character is both first and last and
    // must be removed only once.
    struct {
        const char* text;
        const char* expected;
    } const quotes[] = {
        {"\"abc\"", "abc"}, {"\"abc", "abc"}, {"abc\"", "abc"}, {"\"", ""}, {"\"\"x\"\"", "\"x\""}, {"", ""},
    };
    for (const auto& q : quotes) {
        CString quoted = q.text;
        OSPStripQuotes(quoted);
        EXPECT_STREQ(quoted, q.expected) << q.text;
    }

    text = "--a-b--";
    // Unlike quote stripping, this removes whole runs at both ends, keeps the character inside the
    // text, and empties a text made of nothing else.
    OSPStripChar(text, '-');
    EXPECT_STREQ(text, "a-b");
    text = "----";
    OSPStripChar(text, '-');
    EXPECT_STREQ(text, "");
}

TEST(StringFunctionsTrim, TitleCase)
{
    // The text is trimmed first, then each word gets a capital followed by small letters. A text
    // of one character keeps its case ("a", " b "), yet one-letter words in a longer text are
    // raised ("X  Y"). An apostrophe does not start a new word, and inner runs of blanks are kept.
    struct {
        const char* text;
        const char* expected;
    } const cases[] = {
        {"  hELLO wORLD ", "Hello World"}, {"a", "a"}, {" b ", "b"}, {"ab", "Ab"},
        {"mcDONALD o'NEIL", "Mcdonald O'neil"}, {"x  y", "X  Y"}, {"", ""},
    };
    for (const auto& c : cases) {
        CString text = c.text;
        OSPToTitleCase(text);
        EXPECT_STREQ(text, c.expected) << c.text;
    }
}

// ---------------------------------------------------------------------------
// Truncating

TEST(StringFunctionsTruncate, TruncateText)
{
    // maxLength counts bytes without the ellipsis, so 4 gives "0123..." with 7 characters. A text
    // that fits gets no ellipsis. When the limit falls inside a UTF-8 character, the cut moves
    // back to its start: with three-byte characters, 5 bytes allow only the first one, so 3
    // remain.
    struct {
        const char* text;
        int maxLength;
        BOOL ellipsis;
        const char* expected;
    } const cases[] = {
        {"0123456789", 4, TRUE, "0123..."}, {"0123456789", 4, FALSE, "0123"},
        {"abc", 3, TRUE, "abc"},            {"abc", 0, TRUE, "..."},
        {"abc", -1, FALSE, ""},             {nullptr, 3, TRUE, ""},
        // no UTF-8 character is cut in two
        {"a\xC3\xA9z", 2, TRUE, "a..."},    {"a\xC3\xA9z", 3, FALSE, "a\xC3\xA9"},
        {"\xE2\x82\xAC\xE2\x82\xAC", 5, FALSE, "\xE2\x82\xAC"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(OSPTruncateText(c.text, c.maxLength, c.ellipsis), c.expected);
}

TEST(StringFunctionsTruncate, TruncateWords)
{
    // Each character of separators ends a word, and neighbouring separators enclose an empty word
    // that counts: "a  b" cut to two words keeps "a" and the empty word, which gives "a  ...". The
    // ellipsis brings its own leading blank. If only a separator follows the last allowed word,
    // nothing was lost, so "one two " becomes "one two" without an ellipsis. Null separators leave
    // the text as one word.
    struct {
        const char* text;
        int words;
        const char* separators;
        BOOL ellipsis;
        const char* expected;
    } const cases[] = {
        {"one two three", 2, " ", TRUE, "one two ..."},
        {"one two three", 2, " ", FALSE, "one two"},
        {"one two three", 5, " ", TRUE, "one two three"},
        {"one two three", 0, " ", TRUE, " ..."},
        {"one two ", 2, " ", TRUE, "one two"},
        {"a,b;c", 2, ",;", TRUE, "a,b ..."},
        {"a,b;c", 3, ",;", TRUE, "a,b;c"},
        {"a  b", 2, " ", TRUE, "a  ..."},
        {"word", 1, nullptr, TRUE, "word"},
        {nullptr, 3, " ", TRUE, ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(OSPTruncateWords(c.text, c.words, c.separators, c.ellipsis), c.expected)
            << (c.text ? c.text : "(null)") << " / " << c.words;
}

TEST(StringFunctionsTruncate, FirstLineWithEllipsis)
{
    EXPECT_STREQ(OSPFirstLineWithEllipsis("first\r\nsecond"), "first ...");
    EXPECT_STREQ(OSPFirstLineWithEllipsis("a\nb"), "a ...");
    // The cut is at the carriage return, which comes before the line feed.
    EXPECT_STREQ(OSPFirstLineWithEllipsis("ab\rc\nd"), "ab ...");
    EXPECT_STREQ(OSPFirstLineWithEllipsis("\nb"), " ...");
    // A carriage return without any line feed does not count as a line end, so the text comes back
    // unchanged.
    EXPECT_STREQ(OSPFirstLineWithEllipsis("single\r"), "single\r");
    EXPECT_STREQ(OSPFirstLineWithEllipsis(nullptr), "");
}

// ---------------------------------------------------------------------------
// Tests

TEST(StringFunctionsClassify, TextPredicates)
{
    // For the "all characters" tests, an empty text passes because no character breaks the rule,
    // whereas null fails. Only the blank counts as a space, not the tab. Bytes above 127 are
    // neither letters nor punctuation here, so the second byte of a UTF-8 character cannot be
    // mistaken for one.
    struct {
        const char* name;
        BOOL (*test)(const char*);
        const char* text;
        BOOL expected;
    } const cases[] = {
        {"IsEmptyText", OSPIsEmptyText, nullptr, TRUE},
        {"IsEmptyText", OSPIsEmptyText, "", TRUE},
        {"IsEmptyText", OSPIsEmptyText, "a", FALSE},
        {"HasText", OSPHasText, nullptr, FALSE},
        {"HasText", OSPHasText, "", FALSE},
        {"HasText", OSPHasText, " ", TRUE},
        {"ContainsSpace", OSPContainsSpace, "a b", TRUE},
        {"ContainsSpace", OSPContainsSpace, "a\tb", FALSE},
        {"HasLowerCase", OSPHasLowerCase, "ABc", TRUE},
        {"HasLowerCase", OSPHasLowerCase, "AB1\xC3\xA9", FALSE},
        {"HasUpperCase", OSPHasUpperCase, "abC", TRUE},
        {"HasUpperCase", OSPHasUpperCase, "ab1", FALSE},
        {"HasDigit", OSPHasDigit, "a1", TRUE},
        {"HasDigit", OSPHasDigit, nullptr, FALSE},
        {"HasPunctuation", OSPHasPunctuation, "a.b", TRUE},
        {"HasPunctuation", OSPHasPunctuation, "a b\xA1", FALSE},
        {"IsAllSpaces", OSPIsAllSpaces, "  ", TRUE},
        {"IsAllSpaces", OSPIsAllSpaces, "", TRUE},
        {"IsAllSpaces", OSPIsAllSpaces, nullptr, FALSE},
        {"IsAllSpaces", OSPIsAllSpaces, " \t", FALSE},
        {"IsAllDigits", OSPIsAllDigits, "", TRUE},
        {"IsAllDigits", OSPIsAllDigits, nullptr, FALSE},
        {"IsAllDigits", OSPIsAllDigits, "0123456789", TRUE},
        {"IsAllDigits", OSPIsAllDigits, "12a", FALSE},
        {"IsAllPunctuationOrSpaces", OSPIsAllPunctuationOrSpaces, ". ,!", TRUE},
        {"IsAllPunctuationOrSpaces", OSPIsAllPunctuationOrSpaces, ".a", FALSE},
        {"IsAllPunctuationOrSpaces", OSPIsAllPunctuationOrSpaces, nullptr, FALSE},
        {"IsAllPunctuationOrSpaces", OSPIsAllPunctuationOrSpaces, "", TRUE},
        {"EndsWithPunctuation", OSPEndsWithPunctuation, "a.", TRUE},
        {"EndsWithPunctuation", OSPEndsWithPunctuation, ".a", FALSE},
        {"EndsWithPunctuation", OSPEndsWithPunctuation, "", FALSE},
    };
    // EXPECT_EQ demands exactly TRUE or FALSE, so a predicate returning some other nonzero value
    // would fail. The name is stored in the row because a function pointer would not tell which
    // predicate failed.
    for (const auto& c : cases)
        EXPECT_EQ(c.test(c.text), c.expected) << c.name << "(" << (c.text ? c.text : "null") << ")";
}

TEST(StringFunctionsClassify, CharacterAndSetPredicates)
{
    EXPECT_TRUE(OSPIsCharInSet('a', "abc"));
    EXPECT_FALSE(OSPIsCharInSet('a', ""));
    EXPECT_FALSE(OSPIsCharInSet('a', nullptr));
    // The null character is not a member of any set, although strchr would find the terminator.
    // The same holds for OSPFindChar below.
    EXPECT_FALSE(OSPIsCharInSet('\0', "abc"));

    EXPECT_TRUE(OSPAreAllCharsInSet("abba", "ab"));
    EXPECT_FALSE(OSPAreAllCharsInSet("abc", "ab"));
    // Null counts as a text without characters and passes, unlike in OSPIsAllDigits and its
    // relatives, which return FALSE for null.
    EXPECT_TRUE(OSPAreAllCharsInSet(nullptr, "ab"));
    EXPECT_TRUE(OSPAreAllCharsInSet("", "ab"));

    EXPECT_EQ(OSPFindChar('c', "abc"), 2);
    EXPECT_EQ(OSPFindChar('x', "abc"), -1);
    EXPECT_EQ(OSPFindChar('a', nullptr), -1);
    EXPECT_EQ(OSPFindChar('\0', "abc"), -1);
    EXPECT_TRUE(OSPContainsChar("abc", 'b'));
    EXPECT_FALSE(OSPContainsChar("abc", 'd'));

    EXPECT_TRUE(OSPIsDigitsOrInSet("12-3", "-"));
    EXPECT_FALSE(OSPIsDigitsOrInSet("12-3", ""));
    // Digits are allowed whatever the set holds, and a null set adds nothing to them.
    EXPECT_TRUE(OSPIsDigitsOrInSet("123", nullptr));
    EXPECT_TRUE(OSPIsDigitsOrInSet(nullptr, "-"));
    EXPECT_TRUE(OSPIsDigitsOrInSet("", ""));
}

TEST(StringFunctionsClassify, PrefixesAndSuffixes)
{
    // An empty affix matches nothing, not even an empty text. The row "bc" with "abc" has an affix
    // longer than the text: a suffix comparison would have to start at 2 - 3 = -1, so the lengths
    // must be compared first.
    struct {
        const char* text;
        const char* affix;
        BOOL startsExact;
        BOOL startsNoCase;
        BOOL endsExact;
        BOOL endsNoCase;
    } const cases[] = {
        {"abc", "ab", TRUE, TRUE, FALSE, FALSE},  {"abc", "AB", FALSE, TRUE, FALSE, FALSE},
        {"abc", "bc", FALSE, FALSE, TRUE, TRUE},  {"abc", "BC", FALSE, FALSE, FALSE, TRUE},
        {"abc", "abc", TRUE, TRUE, TRUE, TRUE},   {"ab", "abc", FALSE, FALSE, FALSE, FALSE},
        {"bc", "abc", FALSE, FALSE, FALSE, FALSE}, {"abc", "", FALSE, FALSE, FALSE, FALSE},
        {"", "", FALSE, FALSE, FALSE, FALSE},     {nullptr, "a", FALSE, FALSE, FALSE, FALSE},
    };
    for (const auto& c : cases) {
        const char* shown = c.text ? c.text : "(null)";
        EXPECT_EQ(OSPStartsWith(c.text, c.affix), c.startsExact) << shown << " " << c.affix;
        // With TRUE the variant taking a case flag must agree with the plain function, so both use
        // the same expected column.
        EXPECT_EQ(OSPStartsWithCase(c.text, c.affix, TRUE), c.startsExact) << shown;
        EXPECT_EQ(OSPStartsWithCase(c.text, c.affix, FALSE), c.startsNoCase) << shown;
        EXPECT_EQ(OSPEndsWith(c.text, c.affix), c.endsExact) << shown << " " << c.affix;
        EXPECT_EQ(OSPEndsWithCase(c.text, c.affix, TRUE), c.endsExact) << shown;
        EXPECT_EQ(OSPEndsWithCase(c.text, c.affix, FALSE), c.endsNoCase) << shown;
    }
    EXPECT_TRUE(OSPStartsWithChar("abc", 'a'));
    EXPECT_FALSE(OSPStartsWithChar("", 'a'));
    EXPECT_FALSE(OSPStartsWithChar(nullptr, 'a'));
    EXPECT_TRUE(OSPEndsWithChar("abc", 'c'));
    EXPECT_FALSE(OSPEndsWithChar("abc", 'b'));
    // An empty text has no last character; its terminator must not be taken for one.
    EXPECT_FALSE(OSPEndsWithChar("", '\0'));
}

// ---------------------------------------------------------------------------
// Searching

TEST(StringFunctionsSearch, FindText)
{
    EXPECT_EQ(OSPFindText("Hello World", "world", FALSE), 6);
    EXPECT_EQ(OSPFindText("Hello World", "world", TRUE), -1);
    EXPECT_EQ(OSPFindText("Hello World", "World", TRUE), 6);
    EXPECT_EQ(OSPFindText(nullptr, "a", TRUE), -1);
    // An empty search text is found at the start, whereas OSPStartsWith returns FALSE for an empty
    // prefix.
    EXPECT_EQ(OSPFindText("abc", "", TRUE), 0);

    const char* text = "Patient SMITH^John";
    // EXPECT_EQ compares the addresses here, not the characters: the result points into the text
    // passed in, behind the 8 characters of "Patient ", and is valid only as long as that text.
    EXPECT_EQ(OSPFindNoCase(text, "smith"), text + 8);
    EXPECT_EQ(OSPFindNoCase(text, "jones"), nullptr);
    EXPECT_EQ(OSPFindNoCase(nullptr, "a"), nullptr);
}

TEST(StringFunctionsSearch, SplitString)
{
    // A leading separator and a double one produce empty pieces, but a trailing one does not:
    // ",a,,b," gives four pieces, not five. With trimming, a blank rest after the last separator
    // is dropped too, so " , " gives one empty piece. Without separators the whole text is one
    // piece, and an empty text gives none.
    struct {
        const char* text;
        const char* separators;
        BOOL trim;
        BOOL skipEmpty;
        std::vector<std::string> expected;
    } const cases[] = {
        {",a,,b,", ",", FALSE, FALSE, {"", "a", "", "b"}},
        {",a,,b,", ",", FALSE, TRUE, {"a", "b"}},
        {" a , b ", ",", TRUE, FALSE, {"a", "b"}},
        {" a , b ", ",", FALSE, FALSE, {" a ", " b "}},
        {" , ", ",", TRUE, FALSE, {""}},
        {" , ", ",", TRUE, TRUE, {}},
        {"a;b,c", ",;", FALSE, FALSE, {"a", "b", "c"}},
        {"abc", "", FALSE, FALSE, {"abc"}},
        {"abc", nullptr, FALSE, FALSE, {"abc"}},
        {"", ",", FALSE, FALSE, {}},
    };
    for (const auto& c : cases) {
        // A new array is needed for each row, because splitting appends to what the array already
        // holds.
        CStringArray pieces;
        EXPECT_EQ(OSPSplitString(c.text, pieces, c.separators, c.trim, c.skipEmpty),
                  static_cast<int>(c.expected.size()))
            << c.text;
        EXPECT_EQ(Items(pieces), c.expected) << c.text;
    }

    CStringArray array = MakeArray({"kept"});
    // The result is the size of the array afterwards, 3 with the element already there, and not
    // the 2 pieces added.
    EXPECT_EQ(OSPSplitString("x,y", array, ",", FALSE, FALSE), 3);
    EXPECT_EQ(Items(array), (std::vector<std::string>{"kept", "x", "y"}));
    // For a null text the result is 0 although the array still has 3 elements, so it cannot serve
    // as the array size in that case.
    EXPECT_EQ(OSPSplitString(nullptr, array, ",", FALSE, FALSE), 0);
    EXPECT_EQ(array.GetSize(), 3);
}

TEST(StringFunctionsSearch, FindInDelimitedList)
{
    // No index can be -7, so the marker shows whether the function wrote to the variable. It is
    // written only when the entry is found.
    int index = -7;
    EXPECT_TRUE(OSPFindInDelimitedList("a, B ,c", "b", FALSE, ",", TRUE, TRUE, &index));
    EXPECT_EQ(index, 1);
    index = -7;
    EXPECT_FALSE(OSPFindInDelimitedList("a, B ,c", "b", TRUE, ",", TRUE, TRUE, &index));
    EXPECT_EQ(index, -7);
    // Without trimming, the entry is " B " with its blanks and does not equal "B".
    EXPECT_FALSE(OSPFindInDelimitedList("a, B ,c", "B", TRUE, ",", FALSE, TRUE, &index));
    // Skipped empty entries do not count towards the index: ",a,,b" is then a, b and gives 1. When
    // they are kept, as in the next call, the entries are "", a, "", b and the index is 3.
    EXPECT_TRUE(OSPFindInDelimitedList(",a,,b", "b", TRUE, ",", FALSE, TRUE, &index));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(OSPFindInDelimitedList(",a,,b", "b", TRUE, ",", FALSE, FALSE, &index));
    EXPECT_EQ(index, 3);
    EXPECT_TRUE(OSPFindInDelimitedList("x;y", "y", TRUE, ";", FALSE, FALSE, nullptr));
    EXPECT_FALSE(OSPFindInDelimitedList(nullptr, "y", TRUE, ";", FALSE, FALSE, nullptr));
}

TEST(StringFunctionsSearch, ContainsAnyOf)
{
    // The elements are looked for inside the text, not as whole words: "DENT" is found in "Dental"
    // when case is ignored, which gives index 1.
    const CStringArray manufacturers = MakeArray({"xray", "DENT"});
    int index = -1;
    EXPECT_TRUE(OSPContainsAnyOf("Acme Dental", manufacturers, FALSE, &index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(OSPContainsAnyOf("Acme Dental", manufacturers, TRUE, &index));
    EXPECT_TRUE(OSPContainsAnyOf("XRAY DENTAL", manufacturers, TRUE, nullptr));
    EXPECT_FALSE(OSPContainsAnyOf(nullptr, manufacturers, FALSE, nullptr));
    EXPECT_FALSE(OSPContainsAnyOf("Acme", MakeArray({}), FALSE, nullptr));
    EXPECT_TRUE(OSPContainsAnyOf("xray dental", manufacturers, TRUE, &index));
    EXPECT_EQ(index, 0);  // the first element in array order
}

// ---------------------------------------------------------------------------
// Names and transliteration

bool IsHexTimeNearNow(const CString& text, bool upperCase)
{
    if (text.IsEmpty())
        return false;
    // The characters are checked before the conversion because strtoll also accepts leading
    // blanks, a sign and a 0x prefix, and silently stops at the first other character.
    for (char c : text.str()) {
        const bool digit = c >= '0' && c <= '9';
        const bool letter = upperCase ? (c >= 'A' && c <= 'F') : (c >= 'a' && c <= 'f');
        if (!digit && !letter)
            return false;
    }
    const long long value = std::strtoll(text, nullptr, 16);
    // The clock is read after the name was made, so the name's value should not be later than now.
    // The window of 60 seconds leaves room for a slow run.
    const long long now = static_cast<long long>(std::time(nullptr));
    return value <= now && value > now - 60;
}

TEST(StringFunctionsNames, MakeSafeName)
{
    EXPECT_STREQ(OSPMakeSafeName("a b.c", FALSE, FALSE), "a_b_c");
    EXPECT_STREQ(OSPMakeSafeName("a b.c", TRUE, TRUE), "a b.c");
    // The second argument keeps blanks and the third keeps dots, each independently of the other.
    EXPECT_STREQ(OSPMakeSafeName("a b.c", TRUE, FALSE), "a b_c");
    // Replacement works byte by byte: the tab and the two bytes of the UTF-8 character give three
    // underscores, besides the one that was already there.
    EXPECT_STREQ(OSPMakeSafeName("x_y\t\xC3\xA9", TRUE, TRUE), "x_y___");
    // With nothing to build a name from, the current time in small hexadecimal digits takes its
    // place.
    EXPECT_TRUE(IsHexTimeNearNow(OSPMakeSafeName("", FALSE, FALSE), false));
    EXPECT_TRUE(IsHexTimeNearNow(OSPMakeSafeName(nullptr, FALSE, FALSE), false));
}

TEST(StringFunctionsNames, MakeIdentifier)
{
    // The rows show three stages. Whitespace becomes '_' and other characters that are not
    // alphanumeric are dropped, which suffices when at least three remain. Otherwise accented
    // letters are transliterated, from UTF-8 or Windows-1252. If that fails too, the bytes are
    // written in hexadecimal: "a-b" keeps only two characters and becomes 61 2D 62. The literal
    // before "1" is split because a hexadecimal escape would otherwise take in that digit.
    struct {
        const char* text;
        const char* expected;
    } const cases[] = {
        {"Hello World", "Hello_World"},
        {"a\tb\r\nc", "a_b__c"},
        {"x-y+z", "xyz"},                        // three kept: nothing more to do
        {"a-b", "612D62"},                       // punctuation cannot be transliterated
        {"a\xE9", "ae"},                         // a Windows-1252 byte
        {"\xC3\xA9", "e"},                       // UTF-8 e acute
        {"\xC3\x86r\xC3\xB8", "Aro"},            // UTF-8 AE ligature, r, o slash
        {"\xC5\x92" "1", "O1"},                  // UTF-8 OE ligature
        {"\xC5\x92uvre", "uvre"},                // enough kept without transliteration
        {"\xE6\x97\xA5\xE6\x9C\xAC", "E697A5E69CAC"},
        {"----------------", "2D2D2D2D2D2D2D2D2D2D"},  // at most ten bytes
    };
    for (const auto& c : cases)
        EXPECT_STREQ(OSPMakeIdentifier(c.text), c.expected) << c.text;
    // The fallback for missing text is again the time, but in capital hexadecimal digits, unlike
    // in OSPMakeSafeName.
    EXPECT_TRUE(IsHexTimeNearNow(OSPMakeIdentifier(""), true));
    EXPECT_TRUE(IsHexTimeNearNow(OSPMakeIdentifier(nullptr), true));
}

TEST(StringFunctionsNames, TransliterateChar)
{
    // Codes above 127 are read as Windows-1252. The three flags choose which classes may pass; a
    // character of a class not chosen gives the '#' passed as the last argument. One code gives
    // one character, so the ligatures 140 and 198 become 'O' and 'A'. The signs 215 and 247 lie
    // among the accented letters but count as punctuation. The column is int so that it can hold
    // both character literals and codes up to 255.
    struct {
        int code;
        BOOL digits;
        BOOL letters;
        BOOL punctuation;
        char expected;
    } const cases[] = {
        {0, TRUE, TRUE, TRUE, '#'},    {31, TRUE, TRUE, TRUE, '#'},   {32, TRUE, TRUE, TRUE, ' '},
        {32, TRUE, TRUE, FALSE, '#'},  {'!', FALSE, FALSE, TRUE, '!'}, {'/', FALSE, FALSE, TRUE, '/'},
        {':', FALSE, FALSE, TRUE, ':'}, {'@', FALSE, FALSE, TRUE, '@'}, {'[', FALSE, FALSE, TRUE, '['},
        {'`', FALSE, FALSE, TRUE, '`'}, {'{', FALSE, FALSE, TRUE, '{'}, {'~', FALSE, FALSE, TRUE, '~'},
        {127, TRUE, TRUE, TRUE, '#'},  {145, FALSE, FALSE, TRUE, '\''}, {146, FALSE, FALSE, TRUE, '\''},
        {155, FALSE, FALSE, TRUE, '\''}, {147, FALSE, FALSE, TRUE, '"'}, {148, FALSE, FALSE, TRUE, '"'},
        {150, FALSE, FALSE, TRUE, '-'}, {151, FALSE, FALSE, TRUE, '-'}, {160, FALSE, FALSE, TRUE, ' '},
        {161, FALSE, FALSE, TRUE, '!'}, {215, FALSE, FALSE, TRUE, '*'}, {247, FALSE, FALSE, TRUE, '/'},
        {145, TRUE, TRUE, FALSE, '#'}, {215, TRUE, TRUE, FALSE, '#'},
        {'5', TRUE, FALSE, FALSE, '5'}, {'5', FALSE, TRUE, TRUE, '#'},
        {'a', FALSE, TRUE, FALSE, 'a'}, {'Z', FALSE, TRUE, FALSE, 'Z'}, {'a', TRUE, FALSE, TRUE, '#'},
        {131, FALSE, TRUE, FALSE, 'f'}, {138, FALSE, TRUE, FALSE, 'S'}, {140, FALSE, TRUE, FALSE, 'O'},
        {142, FALSE, TRUE, FALSE, 'Z'}, {154, FALSE, TRUE, FALSE, 's'}, {156, FALSE, TRUE, FALSE, 'o'},
        {158, FALSE, TRUE, FALSE, 'z'}, {159, FALSE, TRUE, FALSE, 'Y'}, {192, FALSE, TRUE, FALSE, 'A'},
        {198, FALSE, TRUE, FALSE, 'A'}, {199, FALSE, TRUE, FALSE, 'C'}, {200, FALSE, TRUE, FALSE, 'E'},
        {203, FALSE, TRUE, FALSE, 'E'}, {204, FALSE, TRUE, FALSE, 'I'}, {207, FALSE, TRUE, FALSE, 'I'},
        {208, FALSE, TRUE, FALSE, 'E'}, {209, FALSE, TRUE, FALSE, 'N'}, {210, FALSE, TRUE, FALSE, 'O'},
        {214, FALSE, TRUE, FALSE, 'O'}, {216, FALSE, TRUE, FALSE, 'O'}, {217, FALSE, TRUE, FALSE, 'U'},
        {220, FALSE, TRUE, FALSE, 'U'}, {221, FALSE, TRUE, FALSE, 'Y'}, {222, FALSE, TRUE, FALSE, 'T'},
        {223, FALSE, TRUE, FALSE, 's'}, {224, FALSE, TRUE, FALSE, 'a'}, {230, FALSE, TRUE, FALSE, 'a'},
        {231, FALSE, TRUE, FALSE, 'c'}, {232, FALSE, TRUE, FALSE, 'e'}, {235, FALSE, TRUE, FALSE, 'e'},
        {236, FALSE, TRUE, FALSE, 'i'}, {239, FALSE, TRUE, FALSE, 'i'}, {240, FALSE, TRUE, FALSE, 'e'},
        {241, FALSE, TRUE, FALSE, 'n'}, {242, FALSE, TRUE, FALSE, 'o'}, {246, FALSE, TRUE, FALSE, 'o'},
        {248, FALSE, TRUE, FALSE, 'o'}, {249, FALSE, TRUE, FALSE, 'u'}, {252, FALSE, TRUE, FALSE, 'u'},
        {253, FALSE, TRUE, FALSE, 'y'}, {255, FALSE, TRUE, FALSE, 'y'}, {254, TRUE, TRUE, TRUE, '#'},
        {233, FALSE, FALSE, TRUE, '#'}, {128, TRUE, TRUE, TRUE, '#'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OSPTransliterateChar(static_cast<BYTE>(c.code), c.digits, c.letters, c.punctuation, '#'),
                  c.expected)
            << "code " << c.code;

    // A blank is neither letter nor digit, so it gives the replacement character.
    EXPECT_EQ(OSPTransliterateAlphanumeric(' ', '_'), '_');
    EXPECT_EQ(OSPTransliterateAlphanumeric(233, '_'), 'e');
    EXPECT_EQ(OSPTransliterateAlphanumeric('7', '_'), '7');

    CString text = "x";
    OSPAppendTransliterated(text, 233, 0);
    // A replacement of 0 means that a character without a counterpart is left out, so no null is
    // appended. The next call passes '_' and gets it appended.
    OSPAppendTransliterated(text, '-', 0);
    OSPAppendTransliterated(text, '-', '_');
    EXPECT_STREQ(text, "xe_");
}

// ---------------------------------------------------------------------------
// Similarity

TEST(StringFunctionsSimilarity, MatchingPositionsAndOverlap)
{
    EXPECT_EQ(OSPCountMatchingPositions("abcd", "abXd", TRUE), 3u);
    EXPECT_EQ(OSPCountMatchingPositions("ABC", "abc", FALSE), 3u);
    EXPECT_EQ(OSPCountMatchingPositions("ABC", "abc", TRUE), 0u);
    // Counting ends with the shorter text, so the unmatched "c" has no effect.
    EXPECT_EQ(OSPCountMatchingPositions("abc", "ab", TRUE), 2u);
    EXPECT_EQ(OSPCountMatchingPositions(nullptr, "ab", TRUE), 0u);

    // One text is shifted along the other and the best count of equal positions wins: "abc"
    // against "xxabc" scores 0 at the start and 3 when shifted by two. The first two rows show
    // that the order of the arguments makes no difference.
    struct {
        const char* a;
        const char* b;
        BOOL caseSensitive;
        UINT expected;
    } const cases[] = {
        {"xxabc", "abc", TRUE, 3}, {"abc", "xxabc", TRUE, 3}, {"xxABC", "abc", FALSE, 3},
        {"xxABC", "abc", TRUE, 0}, {"ba", "b", TRUE, 1},
        {"ab", "b", TRUE, 0},  // the last start position is not tried
        {"a", "a", TRUE, 0},   // nor the only one of a one-character text
        {"ab", "ba", TRUE, 0}, {"", "a", TRUE, 0}, {nullptr, "a", TRUE, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OSPBestOverlapScore(c.a, c.b, c.caseSensitive), c.expected)
            << (c.a ? c.a : "(null)") << " / " << c.b;
}

TEST(StringFunctionsSimilarity, TextSimilarity)
{
    // The similarity is twice the best overlap divided by the sum of the lengths: 2 * 3 / (5 + 3)
    // = 0.75. For "Doe" and "dae" two letters agree without regard to case, which gives 4 / 6.
    EXPECT_FLOAT_EQ(OSPTextSimilarity("xxabc", "abc", TRUE), 0.75f);
    EXPECT_FLOAT_EQ(OSPTextSimilarity("Doe", "dae", FALSE), 4.0f / 6.0f);
    // Single precision: seven equal characters of ten stay below 0.7.
    const float sevenOfTen = OSPTextSimilarity("abcdefghij", "abcdefgXYZ", TRUE);
    // Exact comparison is intended, as EXPECT_FLOAT_EQ would tolerate small differences. The value
    // is 14 / 20 in float, which widens to about 0.69999999 as a double. Returning double instead
    // would change the result of callers that compare with 0.7.
    EXPECT_EQ(sevenOfTen, 0.7f);
    EXPECT_LT(static_cast<double>(sevenOfTen), 0.7);
    // Two empty texts count as equal. The formula would divide zero by zero here, so this case
    // needs its own result.
    EXPECT_EQ(OSPTextSimilarity("", "", TRUE), 1.0f);
    EXPECT_EQ(OSPTextSimilarity("", "a", TRUE), 0.0f);
    EXPECT_EQ(OSPTextSimilarity(nullptr, "a", TRUE), 0.0f);
}

}  // namespace string_functions_test
