// The filters of the tag and UID enumerators.
#pragma once

#include <cstdint>
#include <regex>
#include <string>
#include <string_view>

namespace ko::dicom {

// A wildcard filter: "*" any run, "?" any one character, "." only a dot;
// a "*" is appended unless the text ends with one; matched against the whole
// text, case-insensitively. Throws std::regex_error for a text that does not
// compile.
std::regex wildcard_pattern(std::string_view filter);

// Empty text or hexadecimal digits only: the leading digits of a tag.
struct tag_prefix {
    uint32_t value = 0;
    uint32_t mask = 0;
    bool matches(uint32_t tag) const noexcept { return (tag & mask) == value; }
};
bool parse_tag_prefix(std::string_view filter, tag_prefix& prefix) noexcept;

}  // namespace ko::dicom
