// Names of any bytes escaped as DN and filter values: the escaped forms
// decode back to the name, and no special character is left bare.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/directory_names.h"

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Undoes "\\hh" and "\\c"; aborts on a bare special character.
std::string Decode(const std::string& escaped, const std::string& bare)
{
    std::string out;
    for (size_t i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        if (c != '\\') {
            if (bare.find(c) != std::string::npos || static_cast<unsigned char>(c) < 0x20)
                std::abort();
            out += c;
            continue;
        }
        if (i + 1 >= escaped.size())
            std::abort();
        const int high = HexValue(escaped[i + 1]);
        const int low = i + 2 < escaped.size() ? HexValue(escaped[i + 2]) : -1;
        if (high >= 0 && low >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += escaped[++i];
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace qm::platform::directory;
    const std::string name(reinterpret_cast<const char*>(data), size);
    const std::string filter = EscapeFilterValue(name);
    if (Decode(filter, std::string("*()", 3) + std::string(1, '\0')) != name)
        std::abort();
    for (const char c : filter)
        if (static_cast<unsigned char>(c) > 0x7E)
            std::abort();
    // A DN value's hex escapes are only for control bytes, and no special
    // character it escapes is a hex digit, so the same decoding applies.
    if (Decode(EscapeDnValue(name), ",+;<>\"=") != name)
        std::abort();
    // A domain's base gives the domain back, whatever its labels hold
    // (empty labels are dropped on the way).
    const std::string base = DomainToBaseDn(name);
    std::string labels;
    for (size_t start = 0; start <= name.size();) {
        size_t end = name.find('.', start);
        if (end == std::string::npos)
            end = name.size();
        if (end > start)
            labels += (labels.empty() ? "" : ".") + name.substr(start, end - start);
        start = end + 1;
    }
    if (BaseDnToDomain(base) != labels)
        std::abort();
    (void)BaseDnToDomain(name);
    return 0;
}
