#include "platform/directory_names.h"

#include <algorithm>

namespace qm::platform::directory {

namespace {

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

uint32_t GroupsPermissionMask(const std::vector<std::string>& userGroups,
                              const std::vector<std::pair<std::string, uint32_t>>& groupPermissions)
{
    uint32_t mask = 0;
    for (const auto& [dn, bits] : groupPermissions)
        if (std::find(userGroups.begin(), userGroups.end(), dn) != userGroups.end())
            mask |= bits;
    return mask;
}

}  // namespace qm::platform::directory
