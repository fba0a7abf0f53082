#include "utility/last_error.h"

#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "utility/translator.h"

thread_local CString OSPLastError;

namespace {

// One argument a printf format consumes: its position (0 when the format
// takes its arguments in order) and its type as the callee reads it.
struct FormatArgument {
    int position;
    std::string type;
    bool operator==(const FormatArgument&) const = default;
};

bool ReadNumber(const char*& p, int& value)
{
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return false;
    value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        if (value < 100000)
            value = value * 10 + (*p - '0');
        ++p;
    }
    return true;
}

// "n$" after a '%' or a '*': an explicit argument position.
int ReadPosition(const char*& p)
{
    const char* start = p;
    int position = 0;
    if (ReadNumber(p, position) && *p == '$' && position > 0) {
        ++p;
        return position;
    }
    p = start;
    return 0;
}

// The argument list a format consumes, in order; nullopt for a format whose
// conversions printf would not read safely (unknown conversion, %n, a format
// ending inside a conversion).
std::optional<std::vector<FormatArgument>> ParseFormatArguments(const char* format)
{
    std::vector<FormatArgument> arguments;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        const int position = ReadPosition(p);
        while (*p != '\0' && std::strchr("-+ #0'I", *p) != nullptr)
            ++p;
        if (*p == '*') {
            ++p;
            arguments.push_back({ReadPosition(p), "int"});
        } else {
            int ignored;
            ReadNumber(p, ignored);
        }
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                ++p;
                arguments.push_back({ReadPosition(p), "int"});
            } else {
                int ignored;
                ReadNumber(p, ignored);
            }
        }
        std::string length;
        if ((p[0] == 'h' && p[1] == 'h') || (p[0] == 'l' && p[1] == 'l')) {
            length.assign(p, 2);
            p += 2;
        } else if (*p != '\0' && std::strchr("hlLqjzZt", *p) != nullptr) {
            length.assign(p, 1);
            ++p;
        }
        // Lengths that name the same argument type.
        if (length == "hh" || length == "h")
            length.clear();
        else if (length == "q" || length == "L")
            length = *p != '\0' && std::strchr("eEfFgGaA", *p) != nullptr ? "L" : "ll";
        else if (length == "Z")
            length = "z";

        const char conversion = *p;
        if (conversion == '\0')
            return std::nullopt;
        std::string type;
        if (std::strchr("diouxX", conversion) != nullptr)
            type = "int" + length;
        else if (std::strchr("eEfFgGaA", conversion) != nullptr)
            type = length == "L" ? "long double" : "double";
        else if (conversion == 'c')
            type = length == "l" ? "wint_t" : "int";
        else if (conversion == 'C')
            type = "wint_t";
        else if (conversion == 's')
            type = length == "l" ? "wchar_t*" : "char*";
        else if (conversion == 'S')
            type = "wchar_t*";
        else if (conversion == 'p')
            type = "void*";
        else if (conversion == 'm')
            continue;  // reads errno, takes no argument
        else
            return std::nullopt;  // %n writes through an argument; anything else is unknown
        arguments.push_back({position, type});
    }
    return arguments;
}

}  // namespace

BOOL OSPFormatConversionsMatch(const char* english, const char* translated)
{
    if (english == nullptr || translated == nullptr)
        return FALSE;
    const auto englishArguments = ParseFormatArguments(english);
    const auto translatedArguments = ParseFormatArguments(translated);
    if (!englishArguments || !translatedArguments)
        return FALSE;
    return *englishArguments == *translatedArguments ? TRUE : FALSE;
}

CString OSPTranslateFormat(const char* format)
{
    if (format == nullptr)
        return CString();
    CString translated = OSPTranslate(format);
    if (translated == format)
        return translated;
    // A translation that would read other arguments than the English format
    // passes is never used as a format.
    return OSPFormatConversionsMatch(format, translated) ? translated : CString(format);
}

void OSPSetLastErrorFormattedV(const char* format, va_list args)
{
    if (format == nullptr) {
        OSPLastError.Empty();
        return;
    }
    const CString translated = OSPTranslateFormat(format);
    // Formatted aside: an argument may be the current last-error text itself.
    CString message;
    message.FormatV(translated, args);
    OSPLastError = message;
}

void OSPSetLastErrorFormatted(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    OSPSetLastErrorFormattedV(format, args);
    va_end(args);
}
