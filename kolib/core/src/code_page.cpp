/*
 * Maps DICOM character set terms and ISO 2022 escape sequences to code pages, and converts text
 * between those pages and UTF-16. A constant table holds the records; FindByDefinedTerm searches
 * it by term and ForEscape by escape sequence. ToNarrow encodes with the record's own page. ToWide
 * decodes the same way for a record without CodeExtensions, and otherwise cuts the text at its
 * escapes and decodes each run with the record selected for it.
 */
#include "code_page.h"

#include <array>

namespace Vu {
namespace {

using CP = CodePageConverter;
constexpr uint32_t kExt = CP::CodeExtensions;
// For pages whose decoder reads the escape sequences itself, so ToWide leaves them in the bytes it
// passes on.
constexpr uint32_t kExtInText = CP::CodeExtensions | CP::EscapesInText;

// Lookups return pointers and references into this table, so callers must not free them.
constexpr std::array<CodePageConverter, 34> kRecords = {{
    {20127, 0, "ASCII", "us-ascii", "ISO_IR 6"},
    {20127, kExt, "ASCII", "us-ascii", "ISO 2022 IR 6"},
    {28591, 0, "Latin 1", "iso-8859-1", "ISO_IR 100"},
    {28591, kExt, "Latin 1", "iso-8859-1", "ISO 2022 IR 100"},
    {28592, 0, "Latin 2", "iso-8859-2", "ISO_IR 101"},
    {28592, kExt, "Latin 2", "iso-8859-2", "ISO 2022 IR 101"},
    {28593, 0, "Latin 3", "iso-8859-3", "ISO_IR 109"},
    {28593, kExt, "Latin 3", "iso-8859-3", "ISO 2022 IR 109"},
    {28594, 0, "Latin 4", "iso-8859-4", "ISO_IR 110"},
    {28594, kExt, "Latin 4", "iso-8859-4", "ISO 2022 IR 110"},
    {28595, 0, "Cyrillic", "iso-8859-5", "ISO_IR 144"},
    {28595, kExt, "Cyrillic", "iso-8859-5", "ISO 2022 IR 144"},
    {28596, 0, "Arabic", "iso-8859-6", "ISO_IR 127"},
    {28596, kExt, "Arabic", "iso-8859-6", "ISO 2022 IR 127"},
    {28597, 0, "Greek", "iso-8859-7", "ISO_IR 126"},
    {28597, kExt, "Greek", "iso-8859-7", "ISO 2022 IR 126"},
    {28598, 0, "Hebrew", "iso-8859-8", "ISO_IR 138"},
    {28598, kExt, "Hebrew", "iso-8859-8", "ISO 2022 IR 138"},
    {28599, 0, "Latin-5", "iso-8859-9", "ISO_IR 148"},
    {28599, kExt, "Latin-5", "iso-8859-9", "ISO 2022 IR 148"},
    {874, 0, "Thai", "windows-874", "ISO_IR 166"},
    {874, kExt, "Thai", "windows-874", "ISO 2022 IR 166"},
    {932, 0, "Japanese", "shift_jis", "ISO_IR 13"},
    {932, kExtInText, "Japanese", "iso-2022-jp", "ISO 2022 IR 13"},
    {50220, kExtInText, "Japanese", "iso-2022-jp", "ISO 2022 IR 87"},
    {50220, kExtInText, "Japanese", "iso-2022-jp", "ISO 2022 IR 159"},
    {51949, kExt, "Korean", "euc-kr", "ISO 2022 IR 149"},
    {936, kExt, "Simplified Chinese", "gb2312", "ISO 2022 IR 58"},
    {936, 0, "Chinese", "gb2312", "GBK"},
    {54936, 0, "Chinese", "gb18030", "GB18030"},
    {65001, 0, "UTF-8", "utf-8", "ISO_IR 192"},
    {65000, 0, "UTF-7", "utf-7", ""},
    {1200, 0, "UTF-16", "utf-16", ""},
    {1201, 0, "UTF-16BE", "utf-16be", ""},
}};

// Index of the "ISO 2022 IR 6" record in kRecords; it has to change if a record is inserted before
// that one.
constexpr size_t kAscii2022 = 1;

// Falls back to the ASCII record for a term that is not in the table, so ForEscape can return a
// reference in every case.
const CodePageConverter& CodePageRecord(std::string_view term) noexcept
{
    const CodePageConverter* record = CodePageConverter::FindByDefinedTerm(term);
    return record ? *record : kRecords[kAscii2022];
}

constexpr char kCodePageEsc = 0x1B;

// Where the run that begins at `position` ends: the next ESC after it.
size_t NextEscape(std::string_view text, size_t position) noexcept
{
    // Starting one past position skips an ESC at position itself. A run that keeps its own escape
    // is therefore not empty, and the loop in ToWide moves forward.
    const size_t next = text.find(kCodePageEsc, position + 1);
    return next == std::string_view::npos ? text.size() : next;
}

}  // namespace

std::span<const CodePageConverter> CodePageConverter::All() noexcept { return kRecords; }

// Compares the whole term exactly, including case and spaces, and returns null when no record
// matches.
const CodePageConverter* CodePageConverter::FindByDefinedTerm(std::string_view term) noexcept
{
    if (term.empty())
        return nullptr;
    for (const CodePageConverter& record : kRecords) {
        if (term == record.definedTerm)
            return &record;
    }
    return nullptr;
}

// The text must begin with the ESC, which is not checked. length receives the bytes to step over,
// ESC included: 4 for ESC $ ( D, 3 for ESC ( B, and 0 when the text ends too early. A complete but
// unknown sequence keeps its length and selects ASCII, so it is skipped and does not show up as
// text.
const CodePageConverter& CodePageConverter::ForEscape(std::string_view text, size_t& length) noexcept
{
    // Three bytes after ESC when the first is "$" and the second "(" or ")".
    const bool three = text.size() > 2 && text[1] == '$' && (text[2] == '(' || text[2] == ')');
    const size_t needed = three ? 4 : 3;
    length = text.size() >= needed ? needed : 0;
    if (length == 0)
        return CodePageRecord("ISO 2022 IR 6");
    const std::string_view sequence = text.substr(1, needed - 1);
    if (sequence == "(B")
        return CodePageRecord("ISO 2022 IR 6");
    // All three lead to code page 50220, whose record has EscapesInText, so the sequence is left
    // for the decoder to read.
    if (sequence == "$B" || sequence == "(J" || sequence == ")I")
        return CodePageRecord("ISO 2022 IR 87");
    if (sequence == "$(D")
        return CodePageRecord("ISO 2022 IR 159");
    if (sequence == "$)A")
        return CodePageRecord("ISO 2022 IR 58");
    if (sequence == "$)C")
        return CodePageRecord("ISO 2022 IR 149");
    if (sequence.size() == 2 && sequence[0] == '-') {
        switch (sequence[1]) {
        case 'A': return CodePageRecord("ISO 2022 IR 100");
        case 'B': return CodePageRecord("ISO 2022 IR 101");
        case 'C': return CodePageRecord("ISO 2022 IR 109");
        case 'D': return CodePageRecord("ISO 2022 IR 110");
        case 'F': return CodePageRecord("ISO 2022 IR 126");
        case 'G': return CodePageRecord("ISO 2022 IR 127");
        case 'H': return CodePageRecord("ISO 2022 IR 138");
        case 'L': return CodePageRecord("ISO 2022 IR 144");
        case 'M': return CodePageRecord("ISO 2022 IR 148");
        case 'T': return CodePageRecord("ISO 2022 IR 166");
        default: break;
        }
    }
    return CodePageRecord("ISO 2022 IR 6");
}

std::string CodePageConverter::ToNarrow(const char16_t* text, int count) const
{
    if (!text || text[0] == u'\0' || count == 0)
        return {};
    std::u16string_view source;
    // A negative count means NUL-terminated text, and the terminator is converted too: "AB" gives
    // three units.
    if (count < 0)
        source = std::u16string_view(text, std::char_traits<char16_t>::length(text) + 1);
    else
        source = std::u16string_view(text, static_cast<size_t>(count));
    std::string out;
    if (!EncodeCodePage(codePage, source, out))
        return {};
    return out;
}

std::u16string CodePageConverter::ToWide(const char* text, size_t count) const
{
    if (!text || count == 0)
        return {};
    const std::string_view bytes(text, count);
    // A UTF-16 text starts with a NUL character only when its first unit is
    // zero; a big-endian "A" begins with a zero byte.
    const bool utf16 = codePage == 1200 || codePage == 1201;
    if (utf16 ? (count < 2 || (text[0] == '\0' && text[1] == '\0')) : text[0] == '\0')
        return {};
    std::u16string out;
    // Without code extensions an ESC has no special meaning here, so the whole text goes to one
    // code page.
    if (!(flags & CodeExtensions)) {
        if (!DecodeCodePage(codePage, bytes, out))
            return {};
        return out;
    }

    // Text before the first escape is decoded with this record.
    const CodePageConverter* current = this;
    size_t position = 0;
    // Selects the record of the escape sequence at `position` and steps past
    // the sequence unless that record reads the escapes itself.
    // Escapes that follow one another directly are all read as escapes, so
    // none of them ends up as text of the set before it.
    const auto selectEscape = [&] {
        for (;;) {
            size_t length = 0;
            current = &ForEscape(bytes.substr(position), length);
            // In both cases position stays on the ESC. A decoder that reads escapes needs it, and
            // a sequence cut off by the end of the text is decoded as ASCII.
            if ((current->flags & EscapesInText) || length == 0)
                return;
            position += length;
            if (position >= bytes.size() || bytes[position] != kCodePageEsc)
                return;
        }
    };
    if (bytes[0] == kCodePageEsc)
        selectEscape();
    for (;;) {
        // For AB, ESC $ ) C and some Korean bytes, AB is decoded with this record, then four bytes
        // are stepped over and the rest goes to code page 51949.
        const size_t end = NextEscape(bytes, position);
        if (end > position) {
            std::u16string run;
            // A run that cannot be decoded is left out and the others are kept, whereas a failure
            // without code extensions gives an empty result.
            if (DecodeCodePage(current->codePage, bytes.substr(position, end - position), run))
                out += run;
        }
        if (end >= bytes.size())
            break;
        position = end;
        selectEscape();
    }
    return out;
}

}  // namespace Vu
