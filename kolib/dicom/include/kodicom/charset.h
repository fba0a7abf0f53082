// The specific-character-set table: the DICOM defined terms, their Windows
// code pages and the ISO 2022 escape sequences that switch between them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Vu {
struct CodePageConverter;
}

namespace ko::dicom {

enum class iso2022_kind : uint32_t {
    single = 0,         // one code, no code extensions
    extensions = 1,     // ISO 2022 with code extensions
    japanese_multi = 3  // ISO 2022 multi-byte Japanese
};

struct charset {
    uint32_t codePage;  // Windows code page number
    uint32_t iso2022;   // iso2022_kind
    const char* displayName;
    const char* charsetName;
    const char* term;  // the DICOM defined term; null for the Unicode forms DICOM does not name

    bool has_code_extensions() const noexcept { return iso2022 != 0; }

    // The converter of the platform's code pages behind this record.
    const Vu::CodePageConverter& converter() const noexcept;

    // Decodes the bytes to UTF-16: with the record's code page, or, for a
    // record with code extensions, run by run between escape sequences, each
    // run in the set its escape selects. Writes at most `capacity` units to
    // `out` (none when out is null) and returns the number of units of the
    // whole text; 0 for empty text.
    size_t decode(const char* bytes, size_t length, char16_t* out, size_t capacity) const;
    std::u16string decode(std::string_view bytes) const;

    // UTF-16 text in the record's code page; characters the code page lacks
    // become "?".
    std::string encode(std::u16string_view text) const;
};

std::span<const charset> charsets() noexcept;

// A defined term or charset name: only letters and digits count, case folded
// ("ISO_IR 100", "ISO-IR 100" and "iso-8859-1" all find Latin 1). Null for an
// empty or unknown text.
const charset* find_charset(const char* text, size_t length) noexcept;
inline const charset* find_charset(std::string_view text) noexcept { return find_charset(text.data(), text.size()); }

const charset& ascii_charset() noexcept;          // "ISO_IR 6", every dataset's default
const charset& iso2022_ascii_charset() noexcept;  // "ISO 2022 IR 6"
const charset& utf8_charset() noexcept;           // "ISO_IR 192", the writer's fallback

// The character set that an ISO 2022 escape sequence selects. `bytes` starts
// at the ESC byte (0x1B); `consumed` receives the sequence's length. Null for
// a sequence the table lacks (consumed is then 0).
const charset* find_iso2022_escape(const char* bytes, size_t count, size_t& consumed) noexcept;

// The escape sequence (without ESC) that designates a character set; empty for
// a set that has none.
std::string_view iso2022_escape_of(const charset& set) noexcept;

}  // namespace ko::dicom
