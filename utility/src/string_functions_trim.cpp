#include "utility/string_functions_trim.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "utility/string_functions_classify.h"

namespace ascii = qm::utility::ascii;

namespace {

void TrimWhiteSpace(std::string& text)
{
    size_t end = text.size();
    while (end > 0 && ascii::IsSpace(text[end - 1]))
        --end;
    size_t begin = 0;
    while (begin < end && ascii::IsSpace(text[begin]))
        ++begin;
    text = text.substr(begin, end - begin);
}

bool IsUtf8Continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

int Utf8SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF7)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// The longest prefix of at most `maxBytes` bytes that does not end inside a
// UTF-8 sequence. Bytes that are not UTF-8 are cut where asked.
size_t CharacterBoundaryAtOrBefore(const std::string& text, size_t maxBytes)
{
    if (maxBytes >= text.size() || !IsUtf8Continuation(text[maxBytes]))
        return std::min(maxBytes, text.size());
    size_t lead = maxBytes;
    while (lead > 0 && IsUtf8Continuation(text[lead]) && maxBytes - lead < 3)
        --lead;
    const auto leadByte = static_cast<unsigned char>(text[lead]);
    if (leadByte >= 0xC0 && lead + static_cast<size_t>(Utf8SequenceLength(leadByte)) > maxBytes)
        return lead;
    return maxBytes;
}

}  // namespace

CString& OSPTrim(CString& text)
{
    TrimWhiteSpace(text.str());
    return text;
}

void OSPTrimBuffer(char* buffer, int bufferSize)
{
    if (!buffer || bufferSize <= 0)
        return;
    std::string text(buffer, strnlen(buffer, static_cast<size_t>(bufferSize)));
    TrimWhiteSpace(text);
    const size_t keep = std::min(text.size(), static_cast<size_t>(bufferSize - 1));
    std::memcpy(buffer, text.data(), keep);
    buffer[keep] = '\0';
}

void OSPStripQuotes(CString& text)
{
    std::string& bytes = text.str();
    if (!bytes.empty() && bytes.front() == '"')
        bytes.erase(0, 1);
    if (!bytes.empty() && bytes.back() == '"')
        bytes.pop_back();
}

void OSPStripChar(CString& text, char character)
{
    std::string& bytes = text.str();
    size_t end = bytes.size();
    while (end > 0 && bytes[end - 1] == character)
        --end;
    size_t begin = 0;
    while (begin < end && bytes[begin] == character)
        ++begin;
    bytes = bytes.substr(begin, end - begin);
}

void OSPToTitleCase(CString& text)
{
    OSPTrim(text);
    std::string& bytes = text.str();
    if (bytes.size() < 2)
        return;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const bool startsWord = i == 0 || bytes[i - 1] == ' ';
        bytes[i] = startsWord ? ascii::ToUpper(bytes[i]) : ascii::ToLower(bytes[i]);
    }
}

CString OSPTruncateText(const char* text, int maxLength, BOOL addEllipsis)
{
    std::string bytes = text ? text : "";
    const size_t limit = maxLength > 0 ? static_cast<size_t>(maxLength) : 0;
    if (bytes.size() <= limit)
        return CString(std::move(bytes));
    bytes.resize(CharacterBoundaryAtOrBefore(bytes, limit));
    if (addEllipsis)
        bytes += "...";
    return CString(std::move(bytes));
}

CString OSPTruncateWords(const char* text, int maxWords, const char* separators, BOOL addEllipsis)
{
    const std::string_view seps = separators ? separators : "";
    std::string_view rest = text ? text : "";
    std::string result;
    std::string pendingSeparator;
    int wordsLeft = maxWords;
    while (!rest.empty() && wordsLeft > 0) {
        const size_t at = seps.empty() ? std::string_view::npos : rest.find_first_of(seps);
        if (at == std::string_view::npos) {
            if (!result.empty())
                result += pendingSeparator;
            result += rest;
            rest = {};
        } else {
            result += pendingSeparator;
            result += rest.substr(0, at);
            pendingSeparator.assign(1, rest[at]);
            rest.remove_prefix(at + 1);
            --wordsLeft;
        }
    }
    if (addEllipsis && !rest.empty())
        result += " ...";
    return CString(std::move(result));
}

CString OSPFirstLineWithEllipsis(const char* text)
{
    const std::string_view whole = text ? text : "";
    const size_t lineFeed = whole.find('\n');
    if (lineFeed == std::string_view::npos)
        return CString(whole);
    std::string_view line = whole.substr(0, lineFeed);
    const size_t carriageReturn = line.find('\r');
    if (carriageReturn != std::string_view::npos)
        line = line.substr(0, carriageReturn);
    std::string result(line);
    result += " ...";
    return CString(std::move(result));
}
