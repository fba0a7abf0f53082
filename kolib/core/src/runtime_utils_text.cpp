/*
 * Converts bytes to and from base64, turns UTF-16 into UTF-8 and copies embedded resources into
 * byte arrays. The functions stand alone and share no state; the two base64 directions use the
 * same 64-character alphabet, and only the encoder writes padding. Null text and a resource that
 * is not found give an empty result, not an error.
 */
#include <cstring>

#include "platform/codepage.h"
#include "platform/resources.h"
#include "runtime_utils.h"

namespace Vu {
namespace {

// The 6-bit value of a base64 character, or -1 outside the alphabet.
int Base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

}  // namespace

Bytes Base64Decode(const char* text, size_t length)
{
    Bytes out;
    if (!text)
        return out;
    // Rounded up to whole groups, so the loop does not reallocate: 7 characters reserve 6 bytes
    // and decode to 5.
    out.reserve(length / 4 * 3 + 3);
    uint32_t group = 0;
    int count = 0;
    for (size_t i = 0; i < length; ++i) {
        const int value = Base64Value(static_cast<unsigned char>(text[i]));
        if (value < 0)
            break;  // "=", white space and every other byte end the data
        // Four 6-bit values fill 24 bits, which are split into three bytes; the casts to uint8_t
        // drop the higher bits.
        group = group << 6 | static_cast<uint32_t>(value);
        if (++count == 4) {
            out.push_back(static_cast<uint8_t>(group >> 16));
            out.push_back(static_cast<uint8_t>(group >> 8));
            out.push_back(static_cast<uint8_t>(group));
            group = 0;
            count = 0;
        }
    }
    // A short last group still holds whole bytes. Two characters carry 12 bits, of which the low 4
    // are dropped: "TQ" gives 19 << 6 | 16 = 1232, and 1232 >> 4 = 77, "M". Three carry 18 bits
    // and lose 2. A single left-over character has too few bits for a byte and is ignored.
    if (count == 2) {
        out.push_back(static_cast<uint8_t>(group >> 4));
    } else if (count == 3) {
        out.push_back(static_cast<uint8_t>(group >> 10));
        out.push_back(static_cast<uint8_t>(group >> 2));
    }
    return out;
}

std::string Base64Encode(const uint8_t* bytes, size_t length)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const uint32_t group = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
        text += alphabet[group >> 18];
        text += alphabet[(group >> 12) & 63];
        text += alphabet[(group >> 6) & 63];
        text += alphabet[group & 63];
    }
    // One or two bytes remain here, or none. They are placed at the top of the 24-bit group, so
    // the missing ones count as zero bits.
    if (length - i == 1) {
        const uint32_t group = uint32_t{bytes[i]} << 16;
        text += alphabet[group >> 18];
        text += alphabet[(group >> 12) & 63];
        text += "==";
    } else if (length - i == 2) {
        const uint32_t group = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8;
        text += alphabet[group >> 18];
        text += alphabet[(group >> 12) & 63];
        text += alphabet[(group >> 6) & 63];
        text += '=';
    }
    return text;
}

std::string ToUtf8(const char16_t* text, ptrdiff_t length)
{
    if (!text || length == 0)
        return {};
    // A negative length means NUL-terminated text; the NUL itself is not converted.
    if (length < 0)
        length = static_cast<ptrdiff_t>(std::char_traits<char16_t>::length(text));
    return qm::platform::Utf16ToUtf8(std::u16string_view(text, static_cast<size_t>(length)));
}

Bytes LoadResourceBytes(const char* module, UINT id, const char* type)
{
    // Without a module name the lookup is by type and id alone. An empty result can mean either a
    // missing resource or one of no bytes.
    const auto found = module ? qm::platform::FindResource(module, type, id) : qm::platform::FindResource(type, id);
    if (!found)
        return {};
    return Bytes(found->begin(), found->end());
}

}  // namespace Vu
