#include "utility/string_functions_build.h"

#include <cstdarg>

CString OSPFormat(const char* format, ...)
{
    CString result;
    va_list args;
    va_start(args, format);
    result.FormatV(format, args);
    va_end(args);
    return result;
}

void OSPAppendFormat(CString& text, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    text.AppendFormatV(format, args);
    va_end(args);
}

int OSPAppendFormatIfNotEmpty(CString& text, const char* format, ...)
{
    const int lengthBefore = text.GetLength();
    if (lengthBefore > 0) {
        va_list args;
        va_start(args, format);
        text.AppendFormatV(format, args);
        va_end(args);
    }
    return lengthBefore;
}

void OSPAppendFormatWithSeparator(CString& text, const char* separator, const char* format, ...)
{
    if (!text.IsEmpty() && separator)
        text += separator;
    va_list args;
    va_start(args, format);
    text.AppendFormatV(format, args);
    va_end(args);
}

void OSPPrependFormat(CString& text, const char* format, ...)
{
    CString front;
    va_list args;
    va_start(args, format);
    front.FormatV(format, args);
    va_end(args);
    text = front + text;
}

CString OSPJoinStrings(const CStringArray& array, const char* separator, const char* emptyText)
{
    if (array.GetSize() == 0)
        return CString(emptyText);
    CString result;
    for (INT_PTR i = 0; i < array.GetSize(); ++i) {
        if (!result.IsEmpty() && separator)
            result += separator;
        result += array[i];
    }
    return result;
}

CString OSPInt64ToText(int64_t value, int radix)
{
    if (radix < 2 || radix > 36)
        return CString();
    const bool negative = radix == 10 && value < 0;
    // Negating through the unsigned type is defined also for INT64_MIN.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    char digits[65];
    int count = 0;
    do {
        const auto digit = static_cast<int>(magnitude % static_cast<uint64_t>(radix));
        digits[count++] = static_cast<char>(digit < 10 ? '0' + digit : 'A' + digit - 10);
        magnitude /= static_cast<uint64_t>(radix);
    } while (magnitude != 0);
    CString result;
    if (negative)
        result += '-';
    while (count > 0)
        result += digits[--count];
    return result;
}
