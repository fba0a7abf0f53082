/*
 * Pins down how path text is split, compared, joined and matched, working on strings alone with no
 * file system behind them. The path tables are written in UTF-8, converted to UTF-16 for the
 * grammar functions and converted back for comparison; wildcard cases are passed as they stand.
 * Windows and POSIX forms go through the same functions, so both slashes count as separators.
 */
#include <string>

#include <gtest/gtest.h>

#include "path_grammar.h"
#include "platform/codepage.h"

namespace path_grammar_test {

namespace G = Vu::PathGrammar;

std::string U8(std::u16string_view text)
{
    return qm::platform::Utf16ToUtf8(text);
}

std::u16string U16(const char* text)
{
    return qm::platform::Utf8ToUtf16(text);
}

TEST(PathGrammar, Parts)
{
    struct Case {
        const char* path;
        const char* drive;
        const char* root;
        const char* parent;
        const char* fileName;
        const char* stem;
        const char* extension;
    };
    const Case cases[] = {
        {R"(C:\a\b)", "C:", R"(C:\)", R"(C:\a)", "b", "b", ""},
        {R"(C:\a\b\)", "C:", R"(C:\)", R"(C:\a\b)", "", "", ""},
        {R"(C:\)", "C:", R"(C:\)", R"(C:\)", "", "", ""},
        {"C:", "C:", "C:", "C:", "", "", ""},
        {"C:x.txt", "C:", "C:", "C:", "x.txt", "x", ".txt"},
        {R"(\\server\share\x)", "", R"(\\server\)", R"(\\server\share)", "x", "x", ""},
        {R"(\\?\C:\data)", "", R"(\\?\C:\)", R"(\\?\C:\)", "data", "data", ""},
        {"/usr/lib/libz.so.1", "", "/", "/usr/lib", "libz.so.1", "libz.so", ".1"},
        {"/usr//lib//", "", "/", "/usr//lib", "", "", ""},
        {"/", "", "/", "/", "", "", ""},
        {"archive.tar.gz", "", "", "", "archive.tar.gz", "archive.tar", ".gz"},
        {"dir/.profile", "", "", "dir", ".profile", ".profile", ""},
        {"dir/..", "", "", "dir", "..", "..", ""},
        {".", "", "", "", ".", ".", ""},
        {"a..b", "", "", "", "a..b", "a.", ".b"},
        {"mixed/sep\\name.ext", "", "", "mixed/sep", "name.ext", "name", ".ext"},
        {"", "", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        const std::u16string path = U16(c.path);
        EXPECT_EQ(U8(G::Drive(path)), c.drive) << c.path;
        EXPECT_EQ(U8(G::Root(path)), c.root) << c.path;
        EXPECT_EQ(U8(G::Parent(path)), c.parent) << c.path;
        EXPECT_EQ(U8(G::FileName(path)), c.fileName) << c.path;
        EXPECT_EQ(U8(G::Stem(path)), c.stem) << c.path;
        EXPECT_EQ(U8(G::Extension(path)), c.extension) << c.path;
    }
}

// A drive alone does not make a path absolute: C:folder lacks the separator that C:/folder has.
TEST(PathGrammar, AbsoluteAndRelative)
{
    const struct {
        const char* path;
        bool absolute;
    } cases[] = {
        {R"(C:\folder)", true},  {"C:/folder", true},    {"C:folder", false}, {R"(\\server\share)", true},
        {R"(\\?\C:\x)", true},   {R"(\\.\COM1)", true},  {"folder", false},   {"", false},
        {"/usr/lib", true},      {"./here", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(G::IsAbsolute(U16(c.path)), c.absolute) << c.path;
}

// Runs of separators count as one, but letter case matters. A trailing separator adds an empty
// last element, so a/b/ differs from a/b and equals a//b///.
TEST(PathGrammar, EqualityElementByElement)
{
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"C:/a//b", R"(C:\a\b)", true}, {R"(C:\A)", R"(C:\a)", false}, {"a/b/", "a/b", false},
        {"a//b///", "a/b/", true},      {"/a", "a", false},           {"C:a", "c:a", false},
        {"", "", true},                 {"x", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(G::Equal(U16(c.a), U16(c.b)), c.equal) << c.a << " vs " << c.b;
}

// An absolute right side replaces the left one, and so does another drive, as in D:x. A right side
// with a root but no drive keeps the left drive: C:\data and \x give C:\x. Otherwise a / is
// inserted if the left side lacks a separator, though not after a bare drive: C: and x give C:x.
TEST(PathGrammar, Combine)
{
    const struct {
        const char* path;
        const char* other;
        const char* result;
    } cases[] = {
        {R"(C:\data)", R"(D:\x)", R"(D:\x)"},
        {R"(C:\data)", R"(x\y)", R"(C:\data/x\y)"},
        {R"(C:\data\)", "x", R"(C:\data\x)"},
        {"C:", "x", "C:x"},
        {R"(C:\data)", R"(\x)", R"(C:\x)"},
        {R"(C:\data)", "C:x", R"(C:\data/x)"},
        {R"(C:\data)", "D:x", "D:x"},
        {"", "x", "x"},
        {"/var/lib", "app", "/var/lib/app"},
        {"/var/lib", "/etc", "/etc"},
        {"folder", "", "folder/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(U8(G::Combine(U16(c.path), U16(c.other))), c.result) << c.path << " + " << c.other;
}

// The pattern has to cover the whole name, ignoring letter case; * takes zero or more characters
// and ? exactly one. It counts characters, not bytes: ß is two bytes in UTF-8, yet ?a matches ßa.
TEST(PathGrammar, WildcardPatterns)
{
    const struct {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"a.so", "*.so", true},       {"a.so.1", "*.so", false},    {"A.SO", "*.so", true},
        {"abc", "a?c", true},         {"ac", "a?c", false},         {"a.c", "a?c", true},
        {"x", "", false},             {"", "*", true},              {"anything", "*", true},
        {"a.b.c", "*.c", true},       {"abc", "abc*", true},        {"abxc", "a*c", true},
        {"ßa", "?a", true},           {"aaab", "*a*b", true},       {"a", "b", false},
        {"name.txt", "name.txt", true}, {"nameXtxt", "name.txt", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(G::MatchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

}  // namespace path_grammar_test
