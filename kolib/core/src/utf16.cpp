/*
 * Converts UTF-16 to UTF-8 in two passes: Utf8LengthOfUtf16 measures, then Utf16ToUtf8 writes into
 * the caller's buffer. Both decode through Next, so they agree on the length. An unpaired
 * surrogate becomes U+FFFD, which takes three bytes.
 */
#include "kocore/utf16.h"

namespace Vu {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The code point starting at text[i]; advances i past it.
char32_t Next(const char16_t* text, std::size_t units, std::size_t& i) noexcept
{
    const char16_t u = text[i++];
    if (IsHigh(u)) {
        if (i < units && IsLow(text[i])) {
            const char16_t low = text[i++];
            // For D83D DE00 this is 0x10000 + 0xF400 + 0x200 = 0x1F600.
            return 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
        }
        // The unit after a lone high surrogate is not consumed, so the next call decodes it by
        // itself.
        return kReplacement;
    }
    if (IsLow(u))
        return kReplacement;
    return u;
}

// These limits must match the branches of Utf16ToUtf8, or the measured length would differ from
// the bytes written.
std::size_t EncodedLength(char32_t c) noexcept
{
    if (c < 0x80)
        return 1;
    if (c < 0x800)
        return 2;
    if (c < 0x10000)
        return 3;
    return 4;
}

}  // namespace

std::size_t Utf8LengthOfUtf16(const char16_t* text, std::size_t units) noexcept
{
    std::size_t length = 0;
    for (std::size_t i = 0; i < units;)
        length += EncodedLength(Next(text, units, i));
    return length;
}

// The buffer needs room for Utf8LengthOfUtf16 bytes; nothing is checked here and no NUL is
// appended.
void Utf16ToUtf8(const char16_t* text, std::size_t units, char* out) noexcept
{
    for (std::size_t i = 0; i < units;) {
        const char32_t c = Next(text, units, i);
        if (c < 0x80) {
            *out++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *out++ = static_cast<char>(0xC0 | (c >> 6));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *out++ = static_cast<char>(0xE0 | (c >> 12));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *out++ = static_cast<char>(0xF0 | (c >> 18));
            *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
}

}  // namespace Vu
