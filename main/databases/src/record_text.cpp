#include <cmath>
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

BOOL KRMFieldIsSoundText(const char* field, size_t width)
{
    for (size_t i = 0; i < width && field[i] != 0; ++i) {
        const unsigned char c = static_cast<unsigned char>(field[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return FALSE;
    }
    return TRUE;
}

BOOL KRMFieldIsSoundUid(const char* field, size_t width, BOOL required)
{
    size_t length = 0;
    while (length < width && field[length] != 0) {
        const unsigned char c = static_cast<unsigned char>(field[length]);
        if (c < 0x20 || c > 0x7E)
            return FALSE;
        ++length;
    }
    return length > 0 || !required;
}

BOOL KRMDateIsSound(double date)
{
    // OLE dates of the years 100 to 9999, or 0 for none.
    return std::isfinite(date) && date > -657435.0 && date < 2958466.0;
}
