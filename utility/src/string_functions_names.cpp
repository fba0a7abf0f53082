#include "utility/string_functions_names.h"

#include <ctime>
#include <string>
#include <string_view>

#include "utility/string_functions_classify.h"

namespace ascii = qm::utility::ascii;

namespace {

CString CurrentTimeHex(const char* format)
{
    CString result;
    result.Format(format, static_cast<unsigned long>(std::time(nullptr)));
    return result;
}

struct DecodedChar {
    uint32_t codePoint;
    size_t length;
    bool valid;  // FALSE: a byte that does not start a well-formed UTF-8 sequence
};

DecodedChar DecodeUtf8(std::string_view text, size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return {lead, 1, true};
    size_t length = 0;
    uint32_t codePoint = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07u;
    } else {
        return {lead, 1, false};
    }
    if (at + length > text.size())
        return {lead, 1, false};
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return {lead, 1, false};
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    return {codePoint, length, true};
}

size_t CharacterCount(std::string_view text)
{
    size_t count = 0;
    for (size_t at = 0; at < text.size(); at += DecodeUtf8(text, at).length)
        ++count;
    return count;
}

// The Windows-1252 code of a character, for the letters the transliteration
// knows; 0 for anything else. Latin-1 code points keep their value.
BYTE Windows1252Letter(uint32_t codePoint)
{
    if (codePoint >= 0xA0 && codePoint <= 0xFF)
        return static_cast<BYTE>(codePoint);
    switch (codePoint) {
    case 0x0192: return 131;  // f with hook
    case 0x0160: return 138;  // S with caron
    case 0x0152: return 140;  // OE
    case 0x017D: return 142;  // Z with caron
    case 0x0161: return 154;  // s with caron
    case 0x0153: return 156;  // oe
    case 0x017E: return 158;  // z with caron
    case 0x0178: return 159;  // Y with diaeresis
    default: return 0;
    }
}

bool IsBlank(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

// Blanks become '_'; '_', letters and digits stay; the rest is dropped.
std::string PlainIdentifier(std::string_view text)
{
    std::string result;
    for (char c : text) {
        if (IsBlank(c))
            result += '_';
        else if (c == '_' || ascii::IsAlnum(c))
            result += c;
    }
    return result;
}

// As PlainIdentifier, but characters it drops are transliterated; the text
// is UTF-8, so each character is first mapped to its Windows-1252 code.
// Bytes that are not UTF-8 are taken as Windows-1252 codes themselves.
std::string TransliteratedIdentifier(std::string_view text)
{
    CString result;
    for (size_t at = 0; at < text.size();) {
        const DecodedChar decoded = DecodeUtf8(text, at);
        const char c = text[at];
        at += decoded.length;
        if (decoded.codePoint < 0x80) {
            if (IsBlank(c))
                result += '_';
            else if (c == '_' || ascii::IsAlnum(c))
                result += c;
            else
                OSPAppendTransliterated(result, static_cast<BYTE>(c), 0);
        } else {
            const BYTE code = decoded.valid ? Windows1252Letter(decoded.codePoint)
                                            : static_cast<BYTE>(decoded.codePoint);
            if (code != 0)
                OSPAppendTransliterated(result, code, 0);
        }
    }
    return result.str();
}

bool InRange(BYTE code, int low, int high)
{
    return code >= low && code <= high;
}

char TransliteratedPunctuation(BYTE code)
{
    if (InRange(code, 32, 47) || InRange(code, 58, 64) || InRange(code, 91, 96) ||
        InRange(code, 123, 126))
        return static_cast<char>(code);
    switch (code) {
    case 145: case 146: case 155: return '\'';
    case 147: case 148: return '"';
    case 150: case 151: return '-';
    case 160: return ' ';
    case 161: return '!';
    case 215: return '*';
    case 247: return '/';
    default: return 0;
    }
}

char TransliteratedLetter(BYTE code)
{
    if (InRange(code, 65, 90) || InRange(code, 97, 122))
        return static_cast<char>(code);
    if (InRange(code, 192, 198)) return 'A';
    if (InRange(code, 200, 203) || code == 208) return 'E';
    if (InRange(code, 204, 207)) return 'I';
    if (InRange(code, 210, 214) || code == 216 || code == 140) return 'O';
    if (InRange(code, 217, 220)) return 'U';
    if (InRange(code, 224, 230)) return 'a';
    if (InRange(code, 232, 235) || code == 240) return 'e';
    if (InRange(code, 236, 239)) return 'i';
    if (InRange(code, 242, 246) || code == 248 || code == 156) return 'o';
    if (InRange(code, 249, 252)) return 'u';
    switch (code) {
    case 131: return 'f';
    case 138: return 'S';
    case 142: return 'Z';
    case 154: case 223: return 's';
    case 158: return 'z';
    case 159: case 221: return 'Y';
    case 199: return 'C';
    case 209: return 'N';
    case 222: return 'T';
    case 231: return 'c';
    case 241: return 'n';
    case 253: case 255: return 'y';
    default: return 0;
    }
}

}  // namespace

CString OSPMakeSafeName(const char* text, BOOL keepSpaces, BOOL keepDots)
{
    CString result(text);
    for (char& c : result.str()) {
        const bool kept = ascii::IsAlnum(c) || (keepSpaces && c == ' ') || (keepDots && c == '.');
        if (!kept)
            c = '_';
    }
    if (result.IsEmpty())
        return CurrentTimeHex("%lx");
    return result;
}

CString OSPMakeIdentifier(const char* text)
{
    const std::string_view source = text ? text : "";
    const size_t sourceCharacters = CharacterCount(source);
    auto lostTooMuch = [sourceCharacters](const std::string& made) {
        return made.size() < sourceCharacters && made.size() < 3;
    };
    std::string result = PlainIdentifier(source);
    if (lostTooMuch(result))
        result = TransliteratedIdentifier(source);
    if (lostTooMuch(result)) {
        CString hex;
        for (size_t i = 0; i < source.size() && i < 10; ++i)
            hex.AppendFormat("%02lX", static_cast<unsigned long>(static_cast<unsigned char>(source[i])));
        result = hex.str();
    }
    if (result.empty())
        return CurrentTimeHex("%lX");
    return CString(std::move(result));
}

char OSPTransliterateChar(BYTE code, BOOL allowDigits, BOOL allowLetters, BOOL allowPunctuation,
                          char replacement)
{
    if (code < 32)
        return replacement;
    if (allowPunctuation) {
        if (const char punctuation = TransliteratedPunctuation(code))
            return punctuation;
    }
    if (InRange(code, 48, 57))
        return allowDigits ? static_cast<char>(code) : replacement;
    if (allowLetters) {
        if (const char letter = TransliteratedLetter(code))
            return letter;
    }
    return replacement;
}

char OSPTransliterateAlphanumeric(BYTE code, char replacement)
{
    return OSPTransliterateChar(code, TRUE, TRUE, FALSE, replacement);
}

void OSPAppendTransliterated(CString& text, BYTE code, char replacement)
{
    const char transliterated = OSPTransliterateAlphanumeric(code, replacement);
    if (transliterated != 0)
        text += transliterated;
}
