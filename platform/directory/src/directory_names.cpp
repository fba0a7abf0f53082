/*
 * Turns names into text that fits in directory paths and search filters, converts between DNS
 * domains and DC= bases, and combines group permission bits. The functions work on bytes and
 * depend only on their arguments. The two escapes are not interchangeable: a comma is special in a
 * DN but plain in a filter, and '*' is the reverse. DomainToBaseDn escapes its labels with
 * EscapeDnValue, and BaseDnToDomain undoes both forms which that writes.
 */
#include "platform/directory_names.h"

#include <cctype>

#include <algorithm>

namespace qm::platform::directory {

namespace {

// The byte must be unsigned, or values from 0x80 up would give a negative index. '*' is 0x2A and
// gives "\2a".
void AppendHex(std::string& out, unsigned char byte)
{
    static const char kHex[] = "0123456789abcdef";
    out += '\\';
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

}  // namespace

std::string EscapeDnValue(std::string_view value)
{
    std::string out;
    out.reserve(value.size() + 8);
    for (size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        // Bytes from 0x80 up are not caught here, so UTF-8 text stays as it is in a DN.
        if (c < 0x20 || c == 0x7F) {
            AppendHex(out, c);
            continue;
        }
        const bool special = c == '"' || c == '+' || c == ',' || c == ';' || c == '<' || c == '>' || c == '\\' ||
                             c == '=';
        const bool edge = (i == 0 && (c == ' ' || c == '#')) || (i + 1 == value.size() && c == ' ');
        if (special || edge)
            out += '\\';
        out += static_cast<char>(c);
    }
    return out;
}

std::string EscapeFilterValue(std::string_view value)
{
    std::string out;
    out.reserve(value.size() + 8);
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        // Unlike in a DN, UTF-8 bytes are escaped too: the bytes c3 bc become "\c3\bc".
        if (c == '*' || c == '(' || c == ')' || c == '\\' || c < 0x20 || c > 0x7E)
            AppendHex(out, c);
        else
            out += ch;
    }
    return out;
}

std::string DomainToBaseDn(std::string_view domain)
{
    std::string out;
    size_t start = 0;
    // The bound includes size(), where substr is still valid and gives an empty label; the step
    // past the end then stops the loop. "a..b" yields "a", "" and "b", hence "DC=a,DC=b".
    while (start <= domain.size()) {
        size_t end = domain.find('.', start);
        if (end == std::string_view::npos)
            end = domain.size();
        const std::string_view label = domain.substr(start, end - start);
        if (!label.empty()) {
            if (!out.empty())
                out += ',';
            out += "DC=";
            out += EscapeDnValue(label);
        }
        start = end + 1;
    }
    return out;
}

std::string BaseDnToDomain(std::string_view base)
{
    std::string domain;
    size_t at = 0;
    while (at < base.size()) {
        // One RDN up to the next unescaped ','.
        std::string type;
        std::string value;
        bool inValue = false;
        for (; at < base.size() && base[at] != ','; ++at) {
            char c = base[at];
            if (c == '\\' && at + 1 < base.size()) {
                // Two hex digits are tried first, so "\2c" and "\," both give a comma. substr may
                // return fewer than two characters at the end of the text, hence the size check.
                // An escaped comma is consumed here and does not end the RDN.
                const std::string_view hex = base.substr(at + 1, 2);
                if (hex.size() == 2 && std::isxdigit(static_cast<unsigned char>(hex[0])) &&
                    std::isxdigit(static_cast<unsigned char>(hex[1]))) {
                    c = static_cast<char>(std::stoi(std::string(hex), nullptr, 16));
                    at += 2;
                } else {
                    c = base[++at];
                }
            } else if (c == '=' && !inValue) {
                // Only the first '=' separates type from value; a later one belongs to the value.
                inValue = true;
                continue;
            }
            (inValue ? value : type) += c;
        }
        // Steps over the comma, or past the end, which stops the outer loop.
        ++at;
        // Allows for a space after the comma, as in "dc=example, dc=test".
        while (!type.empty() && type.front() == ' ')
            type.erase(type.begin());
        // Empty values are skipped so that the domain gets no doubled dots.
        if (inValue && !value.empty() && type.size() == 2 && std::tolower(static_cast<unsigned char>(type[0])) == 'd' &&
            std::tolower(static_cast<unsigned char>(type[1])) == 'c') {
            if (!domain.empty())
                domain += '.';
            domain += value;
        }
    }
    return domain;
}

uint32_t GroupsPermissionMask(const std::vector<std::string>& userGroups,
                              const std::vector<std::pair<std::string, uint32_t>>& groupPermissions)
{
    // Bits are combined with OR, so repeated groups change nothing, and a user with no matching
    // group gets 0.
    uint32_t mask = 0;
    for (const auto& [dn, bits] : groupPermissions)
        if (std::find(userGroups.begin(), userGroups.end(), dn) != userGroups.end())
            mask |= bits;
    return mask;
}

}  // namespace qm::platform::directory
