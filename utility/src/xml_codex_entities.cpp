/*
 * Turns arbitrary bytes into text that XML can hold, and arbitrary strings into names.
 * ReadCharacter decodes one character at a time and reports how many bytes it used; Encode and
 * MakeLiteralText advance by that amount. Encode escapes markup and writes doubtful characters as
 * numeric references, while MakeLiteralText only repairs the text, for places where a reference
 * would not be recognized. MakeName works on single bytes and does not use the decoder.
 */
#include "utility/xml_codex_entities.h"

#include <cstdint>
#include <ctime>

#include "utility/string_functions_classify.h"

namespace {

namespace ascii = qm::utility::ascii;

constexpr char32_t kReplacement = 0xFFFD;

// Windows-1252 characters of the bytes 0x80 to 0x9F; the five bytes it leaves
// undefined keep their C1 code.
const char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// When valid is false, length is 1 and code is the byte's legacy reading, so the source byte
// itself must not be copied to the output.
struct Character {
    char32_t code;
    size_t length;  // bytes taken from the text
    bool valid;     // a well-formed UTF-8 character (or ASCII)
};

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The character at position: well-formed UTF-8 (no overlong forms, no
// surrogates), or one byte read as Windows-1252.
Character ReadCharacter(std::string_view text, size_t position)
{
    // Does no bounds check: position must lie inside the text, and byte(1) onwards may be read
    // only once left >= length is known.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[position + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return {lead, 1, true};
    const size_t left = text.size() - position;
    size_t length = 0;
    char32_t code = 0;
    // The second byte alone rules out the bad ranges. After 0xE0 a value below 0xA0 would be
    // overlong, after 0xED one above 0x9F would be a surrogate, and after 0xF4 one above 0x8F
    // would pass 0x10FFFF.
    unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    }
    // The length test comes before byte(1), so a character cut off at the end of the text is never
    // read past it.
    bool valid = length != 0 && left >= length && byte(1) >= low && byte(1) <= high;
    for (size_t i = 1; valid && i < length; ++i) {
        valid = IsContinuation(byte(i));
        // Each step adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends as 0x20AC.
        code = (code << 6) | (byte(i) & 0x3F);
    }
    if (valid)
        return {code, length, true};
    // Only the lead byte is consumed, so the next one gets a fresh reading: E2 followed by 'A'
    // gives U+00E2 and then 'A'.
    const char32_t legacy = lead < 0xA0 ? kWindows1252High[lead - 0x80] : lead;
    return {legacy, 1, false};
}

// Characters that XML 1.0 cannot hold at all, not even as references.
bool IsForbidden(char32_t code)
{
    if (code < 0x20)
        return code != '\t' && code != '\n' && code != '\r';
    // Surrogates need no test here because ReadCharacter never returns one.
    return code == 0xFFFE || code == 0xFFFF;
}

void AppendUtf8(CString& text, char32_t code)
{
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

void AppendReference(CString& text, char32_t code)
{
    text.AppendFormat("&#%lu;", static_cast<unsigned long>(code));
}

CString Encode(std::string_view text, bool encodeSpaces, bool inAttribute)
{
    CString encoded;
    for (size_t i = 0; i < text.size();) {
        const Character character = ReadCharacter(text, i);
        const char32_t code = character.code;
        // A malformed byte has a code of 0x80 or more, so it cannot reach the markup cases.
        switch (code) {
        case '"':
            encoded += "&quot;";
            break;
        case '&':
            encoded += "&amp;";
            break;
        case '\'':
            encoded += "&apos;";
            break;
        case '<':
            encoded += "&lt;";
            break;
        case '>':
            encoded += "&gt;";
            break;
        case ' ':
            encoded += encodeSpaces ? "&#32;" : " ";
            break;
        case '\r':
            // A parser would turn a literal carriage return into a line feed.
            AppendReference(encoded, code);
            break;
        case '\t':
        case '\n':
            // A parser turns a literal tab or line feed in an attribute value into a space; a
            // reference survives.
            if (inAttribute)
                AppendReference(encoded, code);
            else
                encoded += static_cast<char>(code);
            break;
        default:
            // Forbidden codes are tested first, since even a reference to one is ill-formed. The
            // lone byte 0x80 becomes "&#8364;" and a well-formed U+00E9 becomes "&#233;", while a
            // well-formed U+20AC is copied as its three bytes.
            if (IsForbidden(code))
                AppendReference(encoded, kReplacement);
            else if (!character.valid || (code >= 0xA1 && code <= 0xFF && code != 0xAD))
                AppendReference(encoded, code);
            else
                encoded.Append(text.data() + i, static_cast<int>(character.length));
            break;
        }
        i += character.length;
    }
    return encoded;
}

}  // namespace

CString EncodeEntities(const char* text, BOOL encodeSpaces)
{
    // A null pointer encodes as empty text, and the input ends at its first NUL, unlike the
    // string_view in EncodeContent.
    return Encode(text ? text : "", encodeSpaces != FALSE, false);
}

namespace qm::utility::xml {

CString EncodeContent(std::string_view text, bool inAttribute)
{
    return Encode(text, false, inAttribute);
}

// Leaves markup characters as they are, so the caller must deal with any sequence that would end
// the surrounding construct.
CString MakeLiteralText(std::string_view text)
{
    CString literal;
    for (size_t i = 0; i < text.size();) {
        const Character character = ReadCharacter(text, i);
        if (IsForbidden(character.code))
            AppendUtf8(literal, kReplacement);
        else if (!character.valid)
            AppendUtf8(literal, character.code);
        else
            literal.Append(text.data() + i, static_cast<int>(character.length));
        i += character.length;
    }
    return literal;
}

CString MakeName(const char* text)
{
    CString name(text);
    name.Trim();
    if (name.IsEmpty()) {
        // Blank input gets a name from the clock in seconds, so the result varies between calls
        // and cannot serve as a lookup key.
        name.Format("_%08lX", static_cast<unsigned long>(static_cast<uint32_t>(std::time(nullptr))));
        return name;
    }
    // Runs before the replacement loop so that a leading digit is kept behind an underscore: "3D
    // view" becomes "_3D_view".
    const char first = name[0];
    if (first != ':' && first != '_' && !ascii::IsAlpha(first))
        name.Insert(0, '_');
    for (char& c : name.str()) {
        if (c != '-' && c != '.' && c != ':' && c != '_' && !ascii::IsAlnum(c))
            c = '_';
    }
    return name;
}

}  // namespace qm::utility::xml
