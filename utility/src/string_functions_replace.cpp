#include "utility/string_functions_replace.h"

#include <cstring>
#include <string>

#include "utility/string_functions_classify.h"

namespace ascii = qm::utility::ascii;

namespace {

std::string ReplaceAllIn(const std::string& text, const char* search, const char* replacement)
{
    if (!search || !*search)
        return text;
    const size_t searchLength = std::strlen(search);
    const std::string_view with = replacement ? replacement : "";
    std::string result;
    size_t from = 0;
    for (size_t at = text.find(search, 0, searchLength); at != std::string::npos;
         at = text.find(search, from, searchLength)) {
        result.append(text, from, at - from);
        result.append(with);
        from = at + searchLength;
    }
    result.append(text, from, std::string::npos);
    return result;
}

// Removing the leftmost occurrence again and again. The text in front of a
// removal is unchanged and held no occurrence, so a new one can start at
// most searchLength - 1 bytes before the removal point: searching on from
// there gives the same result as searching from the start each time.
void RemoveAllIn(std::string& text, const char* search)
{
    if (!search || !*search)
        return;
    const size_t searchLength = std::strlen(search);
    size_t from = 0;
    for (size_t at = text.find(search, from, searchLength); at != std::string::npos;
         at = text.find(search, from, searchLength)) {
        text.erase(at, searchLength);
        from = at >= searchLength - 1 ? at - (searchLength - 1) : 0;
    }
}

bool InSet(char c, const char* set)
{
    return c != '\0' && set && std::strchr(set, c) != nullptr;
}

template <class Keep>
void KeepOnly(CString& text, Keep keep)
{
    std::string& bytes = text.str();
    std::string kept;
    kept.reserve(bytes.size());
    for (char c : bytes)
        if (keep(c))
            kept.push_back(c);
    bytes.swap(kept);
}

char LetterToDigit(char c, BOOL oneToNine, BOOL replaceOthers, char replacement)
{
    if (ascii::IsDigit(c))
        return c;
    if (ascii::IsAlpha(c)) {
        const int position = ascii::ToUpper(c) - 'A';
        return static_cast<char>(oneToNine ? '1' + position % 9 : '0' + position % 10);
    }
    return replaceOthers ? replacement : c;
}

}  // namespace

CString OSPReplaceAllCopy(const char* text, const char* search, const char* replacement)
{
    return CString(ReplaceAllIn(text ? text : "", search, replacement));
}

void OSPReplaceAll(CString* text, const char* search, const char* replacement)
{
    if (text)
        text->str() = ReplaceAllIn(text->str(), search, replacement);
}

CString OSPRemoveAllCopy(const char* text, const char* search)
{
    std::string result = text ? text : "";
    RemoveAllIn(result, search);
    return CString(std::move(result));
}

void OSPRemoveAll(CString* text, const char* search)
{
    if (text)
        RemoveAllIn(text->str(), search);
}

void OSPRemoveCharacters(CString& text, const char* characterSet)
{
    KeepOnly(text, [characterSet](char c) { return !InSet(c, characterSet); });
}

void OSPRemoveCharactersFromBuffer(char* buffer, int length, const char* characterSet)
{
    if (!buffer || length <= 0)
        return;
    int kept = 0;
    for (int i = 0; i < length; ++i)
        if (!InSet(buffer[i], characterSet))
            buffer[kept++] = buffer[i];
    std::memset(buffer + kept, 0, static_cast<size_t>(length - kept));
}

void OSPKeepDigits(CString& text)
{
    KeepOnly(text, ascii::IsDigit);
}

void OSPKeepAlphanumeric(CString& text)
{
    KeepOnly(text, ascii::IsAlnum);
}

void OSPKeepAlphanumericAndWildcards(CString& text)
{
    KeepOnly(text, [](char c) { return ascii::IsAlnum(c) || c == '*' || c == '?'; });
}

void OSPReplaceChar(CString& text, char character, char replacement)
{
    for (char& c : text.str())
        if (c == character)
            c = replacement;
}

void OSPReplaceCharInBuffer(char* buffer, char character, char replacement)
{
    if (!buffer || character == '\0')
        return;
    for (char* p = buffer; *p; ++p)
        if (*p == character)
            *p = replacement;
}

CString OSPWhitespaceToSpaces(const char* text)
{
    CString result(text);
    for (char& c : result.str())
        if (c == '\t' || c == '\n' || c == '\r' || c == '\v')
            c = ' ';
    return result;
}

void OSPReplaceCharsNotInSet(CString& text, const char* characterSet, char replacement)
{
    for (char& c : text.str())
        if (!InSet(c, characterSet))
            c = replacement;
}

void OSPReplaceCharsNotInSetInBuffer(char* buffer, int length, const char* characterSet,
                                     char replacement)
{
    if (!buffer)
        return;
    for (int i = 0; i < length; ++i)
        if (!InSet(buffer[i], characterSet))
            buffer[i] = replacement;
}

void OSPLettersToDigits(CString& text, BOOL oneToNine, BOOL replaceOthers, char replacement)
{
    for (char& c : text.str())
        c = LetterToDigit(c, oneToNine, replaceOthers, replacement);
}

void OSPLettersToDigitsInBuffer(char* buffer, int length, BOOL oneToNine, BOOL replaceOthers,
                                char replacement)
{
    if (!buffer)
        return;
    for (int i = 0; i < length; ++i)
        buffer[i] = LetterToDigit(buffer[i], oneToNine, replaceOthers, replacement);
}
