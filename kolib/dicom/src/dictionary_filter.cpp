/*
 * Turns the filter text of the dictionary enumerators into either a regular expression or a tag
 * value with its mask.
 */
#include "dictionary_filter.h"

namespace ko::dicom {

std::regex wildcard_pattern(std::string_view filter)
{
    std::string pattern;
    pattern.reserve(filter.size() + 4);
    for (char c : filter) {
        switch (c) {
        case '*': pattern += ".*"; break;
        case '?': pattern += '.'; break;
        case '.': pattern += "\\."; break;
        default: pattern += c; break;
        }
    }
    // The added run makes a filter match as a prefix: "Pat?ent" becomes "Pat.ent.*".
    if (filter.empty() || filter.back() != '*')
        pattern += ".*";
    return std::regex(pattern, std::regex::ECMAScript | std::regex::icase | std::regex::optimize);
}

bool parse_tag_prefix(std::string_view filter, tag_prefix& prefix) noexcept
{
    uint32_t value = 0, mask = 0;
    int digits = 0;
    for (char c : filter) {
        uint32_t nibble;
        if (c >= '0' && c <= '9')
            nibble = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            nibble = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            nibble = static_cast<uint32_t>(c - 'A' + 10);
        else
            return false;
        if (digits < 8) {  // digits after the eighth are ignored
            value = value << 4 | nibble;
            mask = mask << 4 | 0xF;
            ++digits;
        }
    }
    // Moves the digits to the top of the tag: "0010" gives shift 16, value 0x00100000 and mask
    // 0xFFFF0000. Empty text would need a shift by 32, which is undefined for a 32-bit value, so
    // it gets a zero mask.
    const int shift = 4 * (8 - digits);
    prefix.value = shift == 32 ? 0 : value << shift;
    prefix.mask = shift == 32 ? 0 : mask << shift;
    return true;
}

}  // namespace ko::dicom
