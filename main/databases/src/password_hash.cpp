/*
 * Turns passwords into salted PBKDF2-HMAC-SHA256 text that fits a fixed-width field, and checks
 * typed passwords against such fields. The text is a prefix, the iteration count, the salt and the
 * hash, the last three separated by '$'. KRMHashPassword writes this form and Parse accepts
 * nothing else. A field that Parse refuses is taken as plain text, which KRMPasswordMatches can
 * still compare and KRMUpgradePasswordField replaces with a hash.
 */
#include "databases/password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kPrefix = "$pbkdf2-sha256$";
// These sizes fix the text lengths: 16 bytes give 24 base64 characters and 32 bytes give 44.
// Changing either makes Parse refuse fields that are already stored.
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;
// A stored count outside these bounds is not ours: an attacker-made field
// must not make a login spin for hours.
constexpr unsigned long kMinimumIterations = 1000;
constexpr unsigned long kMaximumIterations = 10000000;

// A field may fill its whole width without a terminator, so the search for one stops at the width.
std::string FieldText(const char* field, size_t width)
{
    const void* end = std::memchr(field, '\0', width);
    return std::string(field, end ? static_cast<const char*>(end) - field : width);
}

std::string Base64(const unsigned char* bytes, size_t length)
{
    // The extra byte takes the terminator that EVP_EncodeBlock writes; the resize drops it again.
    // For 16 bytes that means 25 allocated and 24 kept.
    std::string out(4 * ((length + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes, static_cast<int>(length));
    out.resize(static_cast<size_t>(written));
    return out;
}

// Decodes exactly `length` bytes from canonical padded base64.
bool FromBase64(const std::string& text, unsigned char* bytes, size_t length)
{
    if (text.size() != 4 * ((length + 2) / 3))
        return false;
    unsigned char decoded[64];
    if (text.size() / 4 * 3 > sizeof(decoded))
        return false;
    const int n = EVP_DecodeBlock(decoded, reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    // EVP_DecodeBlock counts padding as decoded bytes: the 44 characters of a 32-byte hash return
    // 33. A larger result is therefore normal, and only a smaller one is refused.
    if (n < 0 || static_cast<size_t>(n) < length)
        return false;
    std::memcpy(bytes, decoded, length);
    // Canonical only: the text must be what encoding the bytes gives.
    const bool canonical = Base64(bytes, length) == text;
    OPENSSL_cleanse(decoded, sizeof(decoded));
    return canonical;
}

struct Parsed {
    unsigned long iterations = 0;
    unsigned char salt[kSaltBytes];
    unsigned char hash[kHashBytes];
};

// The parsed values count only when this returns true; a refused field may leave them partly
// filled.
bool Parse(const char* field, size_t width, Parsed& parsed)
{
    const std::string text = FieldText(field, width);
    const size_t prefix = std::strlen(kPrefix);
    if (text.compare(0, prefix, kPrefix) != 0)
        return false;
    const size_t countEnd = text.find('$', prefix);
    // The count has one to eight digits, enough for the maximum of 10000000 and too few to
    // overflow strtoul.
    if (countEnd == std::string::npos || countEnd == prefix || countEnd - prefix > 8)
        return false;
    for (size_t i = prefix; i < countEnd; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    // Refusing a leading zero leaves one spelling for each count.
    if (text[prefix] == '0')
        return false;
    parsed.iterations = std::strtoul(text.c_str() + prefix, nullptr, 10);
    if (parsed.iterations < kMinimumIterations || parsed.iterations > kMaximumIterations)
        return false;
    const size_t saltEnd = text.find('$', countEnd + 1);
    if (saltEnd == std::string::npos)
        return false;
    // The hash takes all the remaining text, so anything appended to it fails the exact length
    // test in FromBase64.
    return FromBase64(text.substr(countEnd + 1, saltEnd - countEnd - 1), parsed.salt, kSaltBytes) &&
           FromBase64(text.substr(saltEnd + 1), parsed.hash, kHashBytes);
}

bool Derive(const char* password, const unsigned char* salt, unsigned long iterations, unsigned char* out)
{
    return PKCS5_PBKDF2_HMAC(password, static_cast<int>(std::strlen(password)), salt, kSaltBytes,
                             static_cast<int>(iterations), EVP_sha256(), kHashBytes, out) == 1;
}

}  // namespace

// The field is cleared before anything else, so a FALSE result leaves it all zeros and password
// must not point into it. A null password is hashed as an empty one.
BOOL KRMHashPassword(const char* password, char* field, size_t width)
{
    std::memset(field, 0, width);
    Parsed p;
    p.iterations = kKRMPasswordHashIterations;
    if (RAND_bytes(p.salt, kSaltBytes) != 1 || !Derive(password ? password : "", p.salt, p.iterations, p.hash))
        return FALSE;
    std::string text = kPrefix + std::to_string(p.iterations) + "$" + Base64(p.salt, kSaltBytes) + "$" +
                       Base64(p.hash, kHashBytes);
    OPENSSL_cleanse(p.hash, sizeof(p.hash));
    // Equality is refused too, to keep room for a terminator. With a six-digit count the text is
    // 15 + 6 + 1 + 24 + 1 + 44 = 91 characters and needs a width of at least 92.
    if (text.size() >= width)
        return FALSE;
    std::memcpy(field, text.c_str(), text.size());
    return TRUE;
}

BOOL KRMIsHashedPassword(const char* field, size_t width)
{
    Parsed p;
    return Parse(field, width, p) ? TRUE : FALSE;
}

BOOL KRMPasswordMatches(const char* field, size_t width, const char* password)
{
    const char* typed = password ? password : "";
    Parsed p;
    // A field that parses as a hash is decided here and does not fall through to the text
    // comparison, so typing the stored text itself does not match.
    if (Parse(field, width, p)) {
        unsigned char derived[kHashBytes];
        const bool ok = Derive(typed, p.salt, p.iterations, derived) && CRYPTO_memcmp(derived, p.hash, kHashBytes) == 0;
        OPENSSL_cleanse(derived, sizeof(derived));
        return ok ? TRUE : FALSE;
    }
    // Earlier text: exact, over the whole field width so that the time
    // taken does not tell how much of it matched.
    const size_t length = std::strlen(typed);
    if (length >= width)
        return FALSE;
    // Both buffers are zero-filled, so comparing the full width also compares the lengths. A width
    // above 256 is refused before anything is copied.
    char padded[256] = {};
    if (width > sizeof(padded))
        return FALSE;
    std::memcpy(padded, typed, length);
    char stored[256] = {};
    const std::string text = FieldText(field, width);
    std::memcpy(stored, text.data(), text.size());
    const bool equal = CRYPTO_memcmp(padded, stored, width) == 0;
    OPENSSL_cleanse(padded, sizeof(padded));
    OPENSSL_cleanse(stored, sizeof(stored));
    return equal ? TRUE : FALSE;
}

// True only for a recognised hash with fewer iterations than the current setting; plain text gives
// FALSE.
BOOL KRMPasswordHashIsWeak(const char* field, size_t width)
{
    Parsed p;
    return Parse(field, width, p) && p.iterations < kKRMPasswordHashIterations ? TRUE : FALSE;
}

BOOL KRMUpgradePasswordField(char* field, size_t width)
{
    // Hashed fields, including those with a low count, and empty fields stay as they are and count
    // as success.
    if (KRMIsHashedPassword(field, width) || field[0] == '\0')
        return TRUE;
    // The copy is needed because KRMHashPassword clears the field before it reads the password.
    std::string text = FieldText(field, width);
    const BOOL ok = KRMHashPassword(text.c_str(), field, width);
    OPENSSL_cleanse(text.data(), text.size());
    return ok;
}
