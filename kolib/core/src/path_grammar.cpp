#include "path_grammar.h"

namespace Vu::PathGrammar {
namespace {

constexpr bool IsLetter(char16_t ch) noexcept
{
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z');
}

size_t SkipSeparators(Text path, size_t at) noexcept
{
    while (at < path.size() && IsSeparator(path[at]))
        ++at;
    return at;
}

size_t NextSeparator(Text path, size_t at) noexcept
{
    while (at < path.size() && !IsSeparator(path[at]))
        ++at;
    return at;
}

// Start of the last element (the end of the text when it ends with a separator).
size_t FileNameStart(Text path, const Parts& parts) noexcept
{
    size_t at = path.size();
    while (at > parts.relativeStart && !IsSeparator(path[at - 1]))
        --at;
    return at;
}

std::vector<Text> Elements(Text path, size_t from)
{
    std::vector<Text> elements;
    size_t at = from;
    while (at < path.size()) {
        const size_t end = NextSeparator(path, at);
        elements.push_back(path.substr(at, end - at));
        at = end;
        if (at < path.size()) {
            at = SkipSeparators(path, at);
            if (at == path.size())
                elements.push_back(Text());  // trailing separator
        }
    }
    return elements;
}

bool SameRootName(Text a, Text b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && !(IsSeparator(a[i]) && IsSeparator(b[i])))
            return false;
    }
    return true;
}

char LowerAscii(char ch) noexcept
{
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// Bytes of the UTF-8 character that starts at `at` (1 for a stray byte).
size_t CharacterLength(std::string_view text, size_t at) noexcept
{
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (at + length > text.size())
        length = 1;
    for (size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
            return 1;
    return length;
}

}  // namespace

Parts Split(Text path) noexcept
{
    Parts parts;
    if (path.size() >= 2 && IsLetter(path[0]) && path[1] == u':') {
        parts.rootNameLength = 2;
        parts.rootNameIsDrive = true;
    } else if (path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) &&
               (path[2] == u'?' || path[2] == u'.') && IsSeparator(path[3])) {
        parts.rootNameLength = NextSeparator(path, 4);  // \\?\C: or \\.\device
    } else if (path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2])) {
        parts.rootNameLength = NextSeparator(path, 2);  // \\server
    }
    parts.hasRootDirectory = parts.rootNameLength < path.size() && IsSeparator(path[parts.rootNameLength]);
    parts.relativeStart = SkipSeparators(path, parts.rootNameLength);
    return parts;
}

bool IsAbsolute(Text path) noexcept
{
    const Parts parts = Split(path);
    if (parts.rootNameLength == 0)
        return parts.hasRootDirectory;
    return !parts.rootNameIsDrive || parts.hasRootDirectory;
}

Text RootName(Text path) noexcept
{
    return path.substr(0, Split(path).rootNameLength);
}

Text Drive(Text path) noexcept
{
    const Parts parts = Split(path);
    return parts.rootNameIsDrive ? path.substr(0, 2) : Text();
}

Text Root(Text path) noexcept
{
    const Parts parts = Split(path);
    return path.substr(0, parts.rootNameLength + (parts.hasRootDirectory ? 1 : 0));
}

Text Parent(Text path) noexcept
{
    const Parts parts = Split(path);
    if (parts.relativeStart == path.size())
        return path;  // a root (or nothing) stays
    size_t end = FileNameStart(path, parts);
    while (end > parts.relativeStart && IsSeparator(path[end - 1]))
        --end;
    return path.substr(0, end);
}

Text FileName(Text path) noexcept
{
    const Parts parts = Split(path);
    if (parts.relativeStart == path.size())
        return Text();
    return path.substr(FileNameStart(path, parts));
}

Text Extension(Text path) noexcept
{
    const Text name = FileName(path);
    if (name == u"." || name == u"..")
        return Text();
    const size_t dot = name.rfind(u'.');
    if (dot == Text::npos || dot == 0)
        return Text();
    return name.substr(dot);
}

Text Stem(Text path) noexcept
{
    const Text name = FileName(path);
    return name.substr(0, name.size() - Extension(path).size());
}

bool Equal(Text a, Text b) noexcept
{
    const Parts first = Split(a);
    const Parts second = Split(b);
    if (!SameRootName(a.substr(0, first.rootNameLength), b.substr(0, second.rootNameLength)))
        return false;
    if (first.hasRootDirectory != second.hasRootDirectory)
        return false;
    try {
        return Elements(a, first.relativeStart) == Elements(b, second.relativeStart);
    } catch (...) {
        return false;
    }
}

std::u16string Combine(Text path, Text other)
{
    const Parts mine = Split(path);
    const Parts theirs = Split(other);
    const Text myRootName = path.substr(0, mine.rootNameLength);
    const Text theirRootName = other.substr(0, theirs.rootNameLength);
    if (theirs.rootNameLength != 0) {
        if (!SameRootName(myRootName, theirRootName) || IsAbsolute(other))
            return std::u16string(other);
        other = other.substr(theirs.rootNameLength);  // C: joined with C:x is C:<path>x
    } else if (theirs.hasRootDirectory) {
        return std::u16string(myRootName) + std::u16string(other);
    }
    std::u16string result(path);
    const bool bareDrive = mine.rootNameIsDrive && path.size() == 2;
    if (!result.empty() && !IsSeparator(result.back()) && !bareDrive)
        result.push_back(kSeparator);
    result.append(other);
    return result;
}

std::u16string Join(Text folder, Text name)
{
    std::u16string result(folder);
    if (!result.empty() && !IsSeparator(result.back()))
        result.push_back(kSeparator);
    result.append(name);
    return result;
}

bool MatchesPattern(std::string_view name, std::string_view pattern) noexcept
{
    if (pattern.empty())
        return false;
    // Iterative matching with one backtracking point per "*": linear in
    // practice, never recursive.
    size_t n = 0, p = 0;
    size_t starPattern = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starPattern = p++;
            starName = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            n += CharacterLength(name, n);
            ++p;
        } else if (p < pattern.size() && LowerAscii(pattern[p]) == LowerAscii(name[n])) {
            ++n;
            ++p;
        } else if (starPattern != std::string_view::npos) {
            p = starPattern + 1;
            starName += CharacterLength(name, starName);
            n = starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

}  // namespace Vu::PathGrammar
