// The grammar of path texts: an optional root name (a drive "C:", a network
// name "\\server", or a "\\?\" / "\\.\" prefix with what follows up to the
// next separator), an optional root directory (the separator after it), then
// elements separated by runs of "/" or "\". Pure text work, no file system.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Vu::PathGrammar {

using Text = std::u16string_view;

inline constexpr char16_t kSeparator = u'/';  // what joins elements we add

constexpr bool IsSeparator(char16_t ch) noexcept { return ch == u'/' || ch == u'\\'; }

struct Parts {
    size_t rootNameLength = 0;    // characters of the root name
    bool hasRootDirectory = false;
    size_t relativeStart = 0;     // first character after the root separators
    bool rootNameIsDrive = false;
};

Parts Split(Text path) noexcept;

// Absolute: a drive with a root directory, any other root name, or (on this
// platform, where roots have no drive) a root directory alone.
bool IsAbsolute(Text path) noexcept;

Text RootName(Text path) noexcept;
// The drive ("C:"), empty for any other root name.
Text Drive(Text path) noexcept;
// Root name and the first root separator.
Text Root(Text path) noexcept;
Text Parent(Text path) noexcept;
// The last element; empty when the path ends with a separator or is a root.
Text FileName(Text path) noexcept;
Text Stem(Text path) noexcept;
Text Extension(Text path) noexcept;

// Element by element: equal root names (any separator matching any other),
// the same root directory presence, then equal elements; runs of separators
// count as one, a trailing separator as one more empty element.
bool Equal(Text a, Text b) noexcept;

// The path appended with other (see IPath::Combine).
std::u16string Combine(Text path, Text other);

// Folder joined with a name, a separator added unless one is already there.
std::u16string Join(Text folder, Text name);

// Whole-name match of a wildcard pattern: "*" any run, "?" any one
// character, everything else itself, ASCII letters without regard to case
// (as the system's own find calls match). An empty pattern matches nothing.
bool MatchesPattern(std::string_view name, std::string_view pattern) noexcept;

}  // namespace Vu::PathGrammar
