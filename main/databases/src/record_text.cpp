#include <cmath>
#include "databases/record_text.h"

#include <strings.h>

#include <bit>
#include <cstdint>
#include <cstring>

CString KRMFieldText(const char* field, size_t width)
{
    CString text;
    KRMFieldTextInto(field, width, text);
    return text;
}

void KRMFieldTextInto(const char* field, size_t width, CString& text)
{
    if (field == nullptr || width == 0) {
        text.Empty();
        return;
    }
    const void* end = std::memchr(field, 0, width);
    const size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - field) : width;
    text.str().assign(field, length);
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

constexpr uint64_t kEachByte = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// Not zero when a byte of the word is below n (n at most 0x80).
constexpr uint64_t BytesBelow(uint64_t word, unsigned n) { return (word - kEachByte * n) & ~word & kHighBits; }

uint64_t WordAt(const char* bytes)
{
    uint64_t word;
    std::memcpy(&word, bytes, sizeof(word));
    return word;
}

bool IsTextByteSound(unsigned char c) { return c >= 0x20 || c == '\t' || c == '\n' || c == '\r'; }

bool IsUidByteSound(unsigned char c) { return c >= 0x20 && c <= 0x7E; }

// Whether every byte of the field up to its first NUL passes; eight at a
// time where the word holds no byte below 0x20 (a NUL among them) and
// none that wordBad marks, byte by byte in the word that does. The word
// with the NUL is judged whole too, its bytes from the NUL on taken as
// `sound`, a byte that passes.
template <class ByteSound, class WordBad>
bool FieldBytesPass(const char* field, size_t width, size_t& length, ByteSound byteSound, WordBad wordBad,
                    unsigned char sound)
{
    size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= width; i += 8) {
            const uint64_t word = WordAt(field + i);
            if (BytesBelow(word, 0x20) == 0 && !wordBad(word))
                continue;
            // The lowest byte marked below 1 is the first NUL exactly (a
            // mark above it may be the borrow's).
            const uint64_t nul = BytesBelow(word, 1);
            if (nul != 0) {
                const unsigned before = static_cast<unsigned>(__builtin_ctzll(nul)) / 8;
                const uint64_t kept = before == 0 ? 0 : ~uint64_t(0) >> (64 - 8 * before);
                const uint64_t judged = (word & kept) | (kEachByte * sound & ~kept);
                if (BytesBelow(judged, 0x20) == 0 && !wordBad(judged)) {
                    length = i + before;
                    return true;
                }
            }
            break;  // a byte to judge
        }
    }
    for (; i < width; ++i) {
        const unsigned char c = static_cast<unsigned char>(field[i]);
        if (c == 0)
            break;
        if (!byteSound(c))
            return false;
    }
    length = i;
    return true;
}

}  // namespace

// Every record of a scan passes these.
BOOL KRMFieldIsSoundText(const char* field, size_t width)
{
    size_t length = 0;
    return FieldBytesPass(field, width, length, IsTextByteSound, [](uint64_t) { return false; }, 'A') ? TRUE : FALSE;
}

BOOL KRMFieldIsSoundUid(const char* field, size_t width, BOOL required)
{
    size_t length = 0;
    const auto wordBad = [](uint64_t word) {
        return (word & kHighBits) != 0 || BytesBelow(word ^ (kEachByte * 0x7F), 1) != 0;
    };
    if (!FieldBytesPass(field, width, length, IsUidByteSound, wordBad, '0'))
        return FALSE;
    return length > 0 || !required;
}

BOOL KRMFieldIsPlainUid(const char* field, size_t width)
{
    size_t length = 0;
    // A word of digits and dots alone has no high bit, no byte below '.',
    // none above '9' (then adding 0x46 sets a high bit) and no '/'.
    const auto wordBad = [](uint64_t word) {
        return (word & kHighBits) != 0 || BytesBelow(word, '.') != 0 ||
               ((word + kEachByte * 0x46) & kHighBits) != 0 || BytesBelow(word ^ (kEachByte * '/'), 1) != 0;
    };
    const auto byteSound = [](unsigned char c) { return c == '.' || (c >= '0' && c <= '9'); };
    return FieldBytesPass(field, width, length, byteSound, wordBad, '0') && length > 0 ? TRUE : FALSE;
}

BOOL KRMDateIsSound(double date)
{
    // OLE dates of the years 100 to 9999, or 0 for none.
    return std::isfinite(date) && date > -657435.0 && date < 2958466.0;
}
