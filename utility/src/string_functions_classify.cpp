#include "utility/string_functions_classify.h"

#include <cstring>

namespace ascii = qm::utility::ascii;

namespace {

template <class Test>
BOOL AnyChar(const char* text, Test test)
{
    if (!text)
        return FALSE;
    for (const char* p = text; *p; ++p)
        if (test(*p))
            return TRUE;
    return FALSE;
}

// Not null and every character passes; the empty text passes.
template <class Test>
BOOL EveryChar(const char* text, Test test)
{
    if (!text)
        return FALSE;
    for (const char* p = text; *p; ++p)
        if (!test(*p))
            return FALSE;
    return TRUE;
}

bool SameChar(char a, char b, BOOL caseSensitive)
{
    return caseSensitive ? a == b : ascii::ToUpper(a) == ascii::ToUpper(b);
}

bool SameBytes(const char* a, const char* b, size_t length, BOOL caseSensitive)
{
    for (size_t i = 0; i < length; ++i)
        if (!SameChar(a[i], b[i], caseSensitive))
            return false;
    return true;
}

}  // namespace

BOOL OSPIsEmptyText(const char* text)
{
    return !text || !*text;
}

BOOL OSPHasText(const char* text)
{
    return text && *text;
}

BOOL OSPIsCharInSet(char character, const char* set)
{
    return character != '\0' && set && *set && std::strchr(set, character) != nullptr;
}

BOOL OSPAreAllCharsInSet(const char* text, const char* set)
{
    if (!text)
        return TRUE;
    return EveryChar(text, [set](char c) { return OSPIsCharInSet(c, set); });
}

int OSPFindChar(char character, const char* text)
{
    if (!text || character == '\0')
        return -1;
    const char* at = std::strchr(text, character);
    return at ? static_cast<int>(at - text) : -1;
}

BOOL OSPContainsChar(const char* text, char character)
{
    return OSPFindChar(character, text) >= 0;
}

BOOL OSPContainsSpace(const char* text)
{
    return OSPContainsChar(text, ' ');
}

BOOL OSPHasLowerCase(const char* text)
{
    return AnyChar(text, ascii::IsLower);
}

BOOL OSPHasUpperCase(const char* text)
{
    return AnyChar(text, ascii::IsUpper);
}

BOOL OSPHasDigit(const char* text)
{
    return AnyChar(text, ascii::IsDigit);
}

BOOL OSPHasPunctuation(const char* text)
{
    return AnyChar(text, ascii::IsPunct);
}

BOOL OSPIsAllSpaces(const char* text)
{
    return EveryChar(text, [](char c) { return c == ' '; });
}

BOOL OSPIsAllDigits(const char* text)
{
    return EveryChar(text, ascii::IsDigit);
}

BOOL OSPIsAllPunctuationOrSpaces(const char* text)
{
    return EveryChar(text, [](char c) { return c == ' ' || ascii::IsPunct(c); });
}

BOOL OSPIsDigitsOrInSet(const char* text, const char* set)
{
    if (!text)
        return TRUE;
    return EveryChar(text, [set](char c) { return ascii::IsDigit(c) || OSPIsCharInSet(c, set); });
}

BOOL OSPStartsWithChar(const char* text, char character)
{
    return text && *text && *text == character;
}

BOOL OSPStartsWith(const char* text, const char* prefix)
{
    return OSPStartsWithCase(text, prefix, TRUE);
}

BOOL OSPStartsWithCase(const char* text, const char* prefix, BOOL caseSensitive)
{
    if (OSPIsEmptyText(text) || OSPIsEmptyText(prefix))
        return FALSE;
    const size_t prefixLength = std::strlen(prefix);
    return std::strlen(text) >= prefixLength && SameBytes(text, prefix, prefixLength, caseSensitive);
}

BOOL OSPEndsWith(const char* text, const char* suffix)
{
    return OSPEndsWithCase(text, suffix, TRUE);
}

BOOL OSPEndsWithCase(const char* text, const char* suffix, BOOL caseSensitive)
{
    if (OSPIsEmptyText(text) || OSPIsEmptyText(suffix))
        return FALSE;
    const size_t textLength = std::strlen(text);
    const size_t suffixLength = std::strlen(suffix);
    return textLength >= suffixLength &&
           SameBytes(text + textLength - suffixLength, suffix, suffixLength, caseSensitive);
}

BOOL OSPEndsWithChar(const char* text, char character)
{
    return text && *text && text[std::strlen(text) - 1] == character;
}

BOOL OSPEndsWithPunctuation(const char* text)
{
    return text && *text && ascii::IsPunct(text[std::strlen(text) - 1]);
}
