/*
 * Converts text between UTF-8, UTF-16, wchar_t strings and charsets known to iconv. The Unicode
 * conversions loop over an index that a decoder advances by one character, and append each code
 * point through an encoder or straight into a wide string. They report no errors: malformed input
 * becomes U+FFFD and decoding goes on behind it. ConvertCharset takes the other route, through
 * iconv, and can fail. No state is kept between calls.
 */
#include "platform/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace qm::platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at text[i]; advances i. Malformed input gives U+FFFD.
char32_t DecodeUtf8(std::string_view text, size_t& i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i++);
    if (b0 < 0x80)
        return b0;
    int extra;
    char32_t cp;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        return kReplacement;
    }
    // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC. A byte
    // that doesn't continue the sequence is left unread, so C3 41 yields U+FFFD followed by 'A'.
    for (int k = 0; k < extra; ++k) {
        if (i >= text.size() || (byte(i) & 0xC0) != 0x80)
            return kReplacement;
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    // Smallest code point for each count of continuation bytes. It rejects overlong forms: C0 80
    // decodes to 0, below the 0x80 that a two-byte sequence must reach.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kReplacement;
    return cp;
}

// Does no checking of its own: cp must already be a valid scalar, which DecodeUtf16 and
// ValidScalar ensure.
void EncodeUtf8(char32_t cp, std::string& out)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void EncodeUtf16(char32_t cp, std::u16string& out)
{
    if (cp >= 0x10000) {
        // The 20 bits left after the subtraction are split in two halves: U+1F600 leaves 0xF600,
        // giving D83D and DE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

char32_t DecodeUtf16(std::u16string_view text, size_t& i)
{
    const char16_t u = text[i++];
    if (u >= 0xD800 && u <= 0xDBFF) {
        // The second unit is consumed only if it completes the pair. Otherwise it is decoded on
        // its own in the next call, so a lone high surrogate doesn't swallow the character behind
        // it.
        if (i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
            return 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i++] - 0xDC00);
        return kReplacement;
    }
    if (u >= 0xDC00 && u <= 0xDFFF)
        return kReplacement;
    return u;
}

char32_t ValidScalar(wchar_t w)
{
    // The unsigned type turns a negative wchar_t into a value above 0x10FFFF, so the range test
    // catches it too.
    const auto cp = static_cast<char32_t>(w);
    return (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) ? kReplacement : cp;
}

// How many input bytes one unmappable character takes, so that lossy
// conversion puts one '?' for it.
size_t UnmappableLength(const char* charset, unsigned char lead)
{
    const std::string_view name(charset);
    const bool utf8 = name == "UTF-8" || name == "utf-8" || name == "UTF8" || name == "utf8";
    if (!utf8 || lead < 0xC0)
        return 1;
    return lead >= 0xF0 ? 4 : (lead >= 0xE0 ? 3 : 2);
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8)
{
    std::u16string out;
    // Enough for the whole result: every unit comes from at least one byte, and a surrogate pair
    // from four.
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();)
        EncodeUtf16(DecodeUtf8(utf8, i), out);
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16)
{
    std::string out;
    // Only a starting size, since one UTF-16 unit can need three UTF-8 bytes.
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size();)
        EncodeUtf8(DecodeUtf16(utf16, i), out);
    return out;
}

std::u16string WideToUtf16(std::wstring_view wide)
{
    std::u16string out;
    out.reserve(wide.size());
    for (wchar_t w : wide)
        EncodeUtf16(ValidScalar(w), out);
    return out;
}

std::wstring Utf16ToWide(std::u16string_view utf16)
{
    std::wstring out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size();)
        out.push_back(static_cast<wchar_t>(DecodeUtf16(utf16, i)));
    return out;
}

std::wstring Utf8ToWide(std::string_view utf8)
{
    std::wstring out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();)
        out.push_back(static_cast<wchar_t>(DecodeUtf8(utf8, i)));
    return out;
}

std::string WideToUtf8(std::wstring_view wide)
{
    std::string out;
    out.reserve(wide.size());
    for (wchar_t w : wide)
        EncodeUtf8(ValidScalar(w), out);
    return out;
}

// The output is cleared before the input is read, so input must not view the same string. On
// failure output is left empty.
bool ConvertCharset(std::string_view input, const char* fromCharset, const char* toCharset, std::string& output,
                    bool lossy)
{
    output.clear();
    if (!fromCharset || !toCharset)
        return false;
    iconv_t cd = iconv_open(toCharset, fromCharset);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    bool ok = true;
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        const size_t r = iconv(cd, &in, &inLeft, &out, &outLeft);
        // Kept even when iconv reports an error, because the bytes converted before the stop are
        // valid and in has already moved past them.
        output.append(buffer, sizeof buffer - outLeft);
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            // EILSEQ (unmappable or malformed) or EINVAL (truncated sequence).
            if (!lossy) {
                ok = false;
                break;
            }
            output.push_back('?');
            // The cap matters for a sequence cut off at the end: for E2 82 the length is 3 but
            // only 2 bytes remain, and inLeft would wrap around.
            const size_t skip = std::min(inLeft, UnmappableLength(fromCharset, static_cast<unsigned char>(*in)));
            in += skip;
            inLeft -= skip;
        }
    }
    if (ok) {
        // Flush any shift state (ISO 2022 encoders end in the initial state).
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        iconv(cd, nullptr, nullptr, &out, &outLeft);
        output.append(buffer, sizeof buffer - outLeft);
    }
    iconv_close(cd);
    if (!ok)
        output.clear();
    return ok;
}

size_t Utf8TruncatedLength(std::string_view text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text.size();
    // text[n] is the first byte dropped. With 61 C3 A9 and a limit of 2 it is A9, so n steps back
    // to 1 and the split character is left out whole.
    size_t n = maxBytes;
    // Step back over continuation bytes to the start of the cut character.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

}  // namespace qm::platform
