#include <cmath>
#include "databases/record_text.h"

#include <strings.h>

#include <cstdint>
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

namespace {

// The length of the text in a field of the width: up to its first NUL.
size_t FieldLength(const char* field, size_t width)
{
    const void* end = std::memchr(field, 0, width);
    return end ? static_cast<size_t>(static_cast<const char*>(end) - field) : width;
}

constexpr uint64_t kEachByte = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// Whether any of the eight bytes is below n (n at most 0x80).
constexpr bool AnyByteBelow(uint64_t word, unsigned n) { return ((word - kEachByte * n) & ~word & kHighBits) != 0; }

uint64_t WordAt(const char* bytes)
{
    uint64_t word;
    std::memcpy(&word, bytes, sizeof(word));
    return word;
}

bool IsTextByteSound(unsigned char c) { return c >= 0x20 || c == '\t' || c == '\n' || c == '\r'; }

bool IsUidByteSound(unsigned char c) { return c >= 0x20 && c <= 0x7E; }

}  // namespace

// Every record of a scan passes these, so they look at the text eight bytes
// at a time, byte by byte only where a word holds a byte they must judge.
BOOL KRMFieldIsSoundText(const char* field, size_t width)
{
    const size_t length = FieldLength(field, width);
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        if (!AnyByteBelow(WordAt(field + i), 0x20))
            continue;
        for (size_t k = i; k < i + 8; ++k)
            if (!IsTextByteSound(static_cast<unsigned char>(field[k])))
                return FALSE;
    }
    for (; i < length; ++i)
        if (!IsTextByteSound(static_cast<unsigned char>(field[i])))
            return FALSE;
    return TRUE;
}

BOOL KRMFieldIsSoundUid(const char* field, size_t width, BOOL required)
{
    const size_t length = FieldLength(field, width);
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        const uint64_t word = WordAt(field + i);
        if (AnyByteBelow(word, 0x20) || (word & kHighBits) != 0 || AnyByteBelow(word ^ (kEachByte * 0x7F), 1))
            return FALSE;
    }
    for (; i < length; ++i)
        if (!IsUidByteSound(static_cast<unsigned char>(field[i])))
            return FALSE;
    return length > 0 || !required;
}

BOOL KRMDateIsSound(double date)
{
    // OLE dates of the years 100 to 9999, or 0 for none.
    return std::isfinite(date) && date > -657435.0 && date < 2958466.0;
}
