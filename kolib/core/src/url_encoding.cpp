/*
 * Converts byte strings to and from percent encoding, one byte at a time and without regard to a
 * character set. url_encode and url_encoded_length share the Unreserved test, so the space
 * reserved is exactly the length written. url_decode reports no errors: a malformed escape gives
 * whatever HexValue's arithmetic yields.
 */
#include "url_encoding.h"

namespace ko {
namespace {

bool Unreserved(unsigned char ch) noexcept
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' ||
           ch == '.' || ch == '_' || ch == '~';
}

// Characters up to 0x40 count from "0", all others from "A" - 10 after upper
// casing; other characters are not refused, they give what this arithmetic gives.
unsigned HexValue(unsigned char ch) noexcept
{
    // Below "0" the unsigned subtraction wraps, so "/" gives 0xFFFFFFFF; url_decode's mask then
    // keeps the low byte of the sum.
    if (ch <= 0x40)
        return static_cast<unsigned>(ch) - 0x30;
    if (ch >= 'a' && ch <= 'z')
        ch = static_cast<unsigned char>(ch - 'a' + 'A');
    return static_cast<unsigned>(ch) - 55;
}

}  // namespace

std::string url_encode(const char* bytes, size_t count)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    if (!bytes || count == 0)
        return out;
    out.reserve(url_encoded_length(bytes, count));
    for (size_t i = 0; i < count; ++i) {
        const auto ch = static_cast<unsigned char>(bytes[i]);
        if (Unreserved(ch)) {
            out.push_back(static_cast<char>(ch));
        } else {
            out.push_back('%');
            out.push_back(kDigits[ch >> 4]);
            out.push_back(kDigits[ch & 0x0F]);
        }
    }
    return out;
}

std::string url_decode(const char* bytes, size_t count)
{
    std::string out;
    if (!bytes || count == 0 || bytes[0] == '\0')
        return out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // Two bytes must follow position i. In "%41" count - i is 3, and 4 * 16 + 1 gives 0x41,
        // "A"; in "%4" it is 2, so the "%" is copied.
        if (bytes[i] == '%' && count - i > 2) {
            const unsigned high = HexValue(static_cast<unsigned char>(bytes[i + 1]));
            const unsigned low = HexValue(static_cast<unsigned char>(bytes[i + 2]));
            out.push_back(static_cast<char>(((high << 4) + low) & 0xFF));
            i += 2;
        } else {
            out.push_back(bytes[i]);
        }
    }
    return out;
}

size_t url_encoded_length(const char* bytes, size_t count)
{
    if (!bytes)
        return 0;
    size_t length = 0;
    for (size_t i = 0; i < count; ++i)
        length += Unreserved(static_cast<unsigned char>(bytes[i])) ? 1 : 3;
    return length;
}

}  // namespace ko
