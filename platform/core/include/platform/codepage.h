// Text conversion between the program's UTF-8 "ANSI" text, UTF-16 and other
// character sets (iconv names, e.g. "ISO-8859-1", "WINDOWS-1252", "UTF-16LE").
#pragma once

#include <string>
#include <string_view>

namespace qm::platform {

// Invalid input sequences become U+FFFD, so these never fail.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
std::u16string WideToUtf16(std::wstring_view wide);
std::wstring Utf16ToWide(std::u16string_view utf16);
std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);

// Converts bytes from one character set to another through iconv. Returns false
// for an unknown character set or, unless lossy is set, for input that cannot be
// represented (lossy conversion substitutes '?').
bool ConvertCharset(std::string_view input, const char* fromCharset, const char* toCharset, std::string& output,
                    bool lossy = false);

// Largest prefix length of text (at most maxBytes) that ends on a UTF-8 character boundary:
// fixed-width text fields are filled by truncating there.
size_t Utf8TruncatedLength(std::string_view text, size_t maxBytes);

}  // namespace qm::platform
