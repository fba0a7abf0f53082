/*
 * Replaces characters that have a named entity, such as the ampersand or accented letters, by that
 * entity. The text is taken as UTF-8, with stray bytes read as Latin-1, so mixed input is
 * accepted. Escaping walks the text one decoded character at a time, looks each up in the table
 * and copies what has no entry unchanged.
 */
#include "databases/character_entities.h"

#include <iterator>

namespace {

struct CharacterEntity {
    unsigned int character;
    const char* name;
};

// In character order.
const CharacterEntity kEntities[] = {
    {0x22, "quot"}, {0x26, "amp"}, {0x27, "apos"}, {0x3C, "lt"}, {0x3E, "gt"}, {0xA1, "iexcl"}, {0xA2, "cent"},
    {0xA3, "pound"}, {0xA4, "curren"}, {0xA5, "yen"}, {0xA6, "brvbar"}, {0xA7, "sect"}, {0xA8, "uml"}, {0xA9, "copy"},
    {0xAA, "ordf"}, {0xAB, "laquo"}, {0xAC, "not"}, {0xAE, "reg"}, {0xAF, "macr"}, {0xB0, "deg"}, {0xB1, "plusmn"},
    {0xB2, "sup2"}, {0xB3, "sup3"}, {0xB4, "acute"}, {0xB5, "micro"}, {0xB6, "para"}, {0xB7, "middot"},
    {0xB8, "cedil"}, {0xB9, "sup1"}, {0xBA, "ordm"}, {0xBB, "raquo"}, {0xBC, "frac14"}, {0xBD, "frac12"},
    {0xBE, "frac34"}, {0xBF, "iquest"}, {0xC0, "Agrave"}, {0xC1, "Aacute"}, {0xC2, "Acirc"}, {0xC3, "Atilde"},
    {0xC4, "Auml"}, {0xC5, "Aring"}, {0xC6, "AElig"}, {0xC7, "Ccedil"}, {0xC8, "Egrave"}, {0xC9, "Eacute"},
    {0xCA, "Ecirc"}, {0xCB, "Euml"}, {0xCC, "Igrave"}, {0xCD, "Iacute"}, {0xCE, "Icirc"}, {0xCF, "Iuml"},
    {0xD0, "ETH"}, {0xD1, "Ntilde"}, {0xD2, "Ograve"}, {0xD3, "Oacute"}, {0xD4, "Ocirc"}, {0xD5, "Otilde"},
    {0xD6, "Ouml"}, {0xD7, "times"}, {0xD8, "Oslash"}, {0xD9, "Ugrave"}, {0xDA, "Uacute"}, {0xDB, "Ucirc"},
    {0xDC, "Uuml"}, {0xDD, "Yacute"}, {0xDE, "THORN"}, {0xDF, "szlig"}, {0xE0, "agrave"}, {0xE1, "aacute"},
    {0xE2, "acirc"}, {0xE3, "atilde"}, {0xE4, "auml"}, {0xE5, "aring"}, {0xE6, "aelig"}, {0xE7, "ccedil"},
    {0xE8, "egrave"}, {0xE9, "eacute"}, {0xEA, "ecirc"}, {0xEB, "euml"}, {0xEC, "igrave"}, {0xED, "iacute"},
    {0xEE, "icirc"}, {0xEF, "iuml"}, {0xF0, "eth"}, {0xF1, "ntilde"}, {0xF2, "ograve"}, {0xF3, "oacute"},
    {0xF4, "ocirc"}, {0xF5, "otilde"}, {0xF6, "ouml"}, {0xF7, "divide"}, {0xF8, "oslash"}, {0xF9, "ugrave"},
    {0xFA, "uacute"}, {0xFB, "ucirc"}, {0xFC, "uuml"}, {0xFD, "yacute"}, {0xFE, "thorn"}, {0xFF, "yuml"},
};
// Fails the build when the table and the count declared for it drift apart.
static_assert(std::size(kEntities) == kCharacterEntityCount);

// The Latin-1 character a UTF-8 sequence at text stands for, and its length;
// false for a sequence of a character beyond U+00FF.
bool DecodeLatin1(const unsigned char* text, unsigned int& character, int& length)
{
    const unsigned char lead = text[0];
    if (lead < 0x80) {
        character = lead;
        length = 1;
        return true;
    }
    // These two lead bytes cover U+0080 to U+00FF. For C3 A9 the lead gives 3, shifted to 0xC0,
    // and the second byte adds 0x29, which makes 0xE9, "eacute".
    if ((lead == 0xC2 || lead == 0xC3) && (text[1] & 0xC0) == 0x80) {
        character = ((lead & 0x1Fu) << 6) | (text[1] & 0x3Fu);
        length = 2;
        return true;
    }
    // Stays 0 for bytes that cannot start a wider sequence, which then fall through to the Latin-1
    // case.
    int expected = 0;
    if (lead >= 0xC4 && lead <= 0xDF)
        expected = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        expected = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        expected = 4;
    int i = 1;
    // The terminating zero is no continuation byte, so a sequence cut off by the end of the text
    // stops the scan there.
    while (i < expected && (text[i] & 0xC0) == 0x80)
        ++i;
    // Only a complete sequence is kept whole. E2 82 at the end of the text lacks its third byte,
    // so E2 is taken alone as U+00E2.
    if (expected > 0 && i == expected) {
        length = expected;
        return false;  // a wider character: copied as it is
    }
    // Not UTF-8: the byte is a Latin-1 character of its own.
    character = lead;
    length = 1;
    return true;
}

}  // namespace

// The name pointer may be null when only the presence matters, and it is left as it was when
// nothing is found.
bool LookupCharacterEntity(unsigned int character, const char** name)
{
    for (const CharacterEntity& entity : kEntities) {
        if (entity.character == character) {
            if (name)
                *name = entity.name;
            return true;
        }
    }
    return false;
}

// Null gives an empty string. Entities already in the text are escaped again: "&lt;" becomes
// "&amp;lt;".
CString EscapeCharacterEntities(const char* text)
{
    CString result;
    if (text == nullptr)
        return result;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        unsigned int character = 0;
        int length = 1;
        const char* name = nullptr;
        // DecodeLatin1 sets the length even when it returns false, and the copy and the advance
        // below rely on that.
        if (DecodeLatin1(p, character, length) && LookupCharacterEntity(character, &name)) {
            result += '&';
            result += name;
            result += ';';
        } else {
            result += CString(reinterpret_cast<const char*>(p), length);
        }
        // The length is at least 1 on every path, so the loop always moves on.
        p += length;
    }
    return result;
}
