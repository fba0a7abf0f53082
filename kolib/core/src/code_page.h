// Vu::CodePageConverter: the fixed records of the character sets that DICOM
// text may use, converting between them and UTF-16, including ISO 2022 code
// extensions in which escape sequences switch the set inside one text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Vu {

struct CodePageConverter {
    enum Flags : uint32_t {
        CodeExtensions = 1,  // escape sequences switch sets inside a text
        EscapesInText = 2,   // the code page interprets the escape sequences itself
    };

    uint32_t codePage;        // Windows code page identifier
    uint32_t flags;
    const char* displayName;  // shown to users
    const char* charsetName;  // used in text protocols
    const char* definedTerm;  // the DICOM defined term; empty when none selects it

    // The text in this record's code page. count -1: NUL-terminated, the NUL
    // converted too. Empty for absent text, text beginning with NUL, or text
    // that cannot be converted.
    std::string ToNarrow(const char16_t* text, int count) const;

    // UTF-16 of the bytes, following escape sequences when the record uses
    // code extensions. Empty for absent or empty text or text beginning with NUL.
    std::u16string ToWide(const char* text, size_t count) const;

    // Every record, in table order.
    static std::span<const CodePageConverter> All() noexcept;
    // The record of a defined term (exact text), or null.
    static const CodePageConverter* FindByDefinedTerm(std::string_view term) noexcept;
    // The record that the escape sequence starting at text[0] (ESC) selects,
    // and the sequence's length with its ESC; 0 when the bytes are too few.
    static const CodePageConverter& ForEscape(std::string_view text, size_t& length) noexcept;
};

// The system conversions of one code page. Undecodable bytes become "?";
// false only for a code page that has no conversion.
bool DecodeCodePage(uint32_t codePage, std::string_view bytes, std::u16string& out);
bool EncodeCodePage(uint32_t codePage, std::u16string_view text, std::string& out);

// Code page 50220: ISO-2022-JP with JIS X 0201 katakana (ESC ( I, and 8-bit
// bytes A1 to DF) and JIS X 0212 (ESC $ ( D); ESC ( J counts as ASCII.
std::u16string DecodeIso2022Jp(std::string_view bytes);
std::string EncodeIso2022Jp(std::u16string_view text);

}  // namespace Vu
