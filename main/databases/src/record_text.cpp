#include "databases/record_text.h"

#include <strings.h>

#include <cstring>

CString KRMFieldText(const char* field, size_t width)
{
    if (field == nullptr || width == 0)
        return CString();
    const void* end = std::memchr(field, 0, width);
    const size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - field) : width;
    return CString(field, static_cast<int>(length));
}

void KRMSetFieldText(char* field, size_t width, const char* text)
{
    if (field == nullptr || width == 0)
        return;
    std::memset(field, 0, width);
    if (text == nullptr)
        return;
    const size_t length = strnlen(text, width - 1);
    std::memcpy(field, text, length);
}

void KRMSetUidField(char* field, size_t width, const char* uid)
{
    if (field == nullptr || width == 0)
        return;
    std::memset(field, 0, width);
    if (uid == nullptr)
        return;
    std::memcpy(field, uid, strnlen(uid, width));
}

BOOL KRMFieldIsEmpty(const char* field, size_t width)
{
    return field == nullptr || width == 0 || field[0] == 0;
}

BOOL KRMFieldEqualsNoCase(const char* field, size_t width, const char* text)
{
    return KRMFieldText(field, width).CompareNoCase(text ? text : "") == 0;
}
