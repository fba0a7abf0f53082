// The system conversions behind the code-page records, through iconv; code
// page 50220 has its own decoder and encoder over EUC-JP-MS.
#include <string_view>

#include "code_page.h"
#include "platform/codepage.h"

namespace Vu {
namespace {

// iconv's names of the Windows code pages of the records.
const char* IconvName(uint32_t codePage) noexcept
{
    // Pages that the two functions below handle themselves (65001, 1200, 1201, 50220) have no
    // entry here. A page missing from both places has no conversion, so a record with a new code
    // page needs one or the other.
    switch (codePage) {
    case 20127: return "US-ASCII";
    case 28591: return "ISO-8859-1";
    case 28592: return "ISO-8859-2";
    case 28593: return "ISO-8859-3";
    case 28594: return "ISO-8859-4";
    case 28595: return "ISO-8859-5";
    case 28596: return "ISO-8859-6";
    case 28597: return "ISO-8859-7";
    case 28598: return "ISO-8859-8";
    case 28599: return "ISO-8859-9";
    case 874: return "CP874";
    case 932: return "CP932";
    case 51949: return "EUC-KR";
    case 936: return "CP936";
    case 54936: return "GB18030";
    case 65000: return "UTF-7";
    default: return nullptr;
    }
}

// Pairs bytes into code units without checking surrogates. An odd last byte gives one U+FFFD, so
// three bytes make two units; the reserve counts that extra unit.
void DecodeUtf16Bytes(std::string_view bytes, bool bigEndian, std::u16string& out)
{
    out.reserve(bytes.size() / 2 + 1);
    size_t i = 0;
    // Written as i + 1 < size because size - 1 would wrap around for empty input.
    for (; i + 1 < bytes.size(); i += 2) {
        // Read as unsigned char, so bytes from 0x80 up are not sign-extended into the other half.
        // Bytes 30 42 give 0x3042 big-endian and 0x4230 little-endian.
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        out.push_back(static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
    }
    if (i < bytes.size())
        out.push_back(u'\uFFFD');  // half a code unit
}

void EncodeUtf16Bytes(std::u16string_view text, bool bigEndian, std::string& out)
{
    out.reserve(text.size() * 2);
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        out.push_back(bigEndian ? high : low);
        out.push_back(bigEndian ? low : high);
    }
}

}  // namespace

bool DecodeCodePage(uint32_t codePage, std::string_view bytes, std::u16string& out)
{
    out.clear();
    switch (codePage) {
    case 65001:
        out = qm::platform::Utf8ToUtf16(bytes);
        return true;
    case 1200:
    case 1201:
        DecodeUtf16Bytes(bytes, codePage == 1201, out);
        return true;
    case 50220:
        out = DecodeIso2022Jp(bytes);
        return true;
    default:
        break;
    }
    const char* name = IconvName(codePage);
    if (!name)
        return false;
    // iconv writes UTF-8 into a local string, which then becomes UTF-16. A failed conversion
    // therefore leaves out empty, as cleared above.
    std::string utf8;
    if (!qm::platform::ConvertCharset(bytes, name, "UTF-8", utf8, true))
        return false;
    out = qm::platform::Utf8ToUtf16(utf8);
    return true;
}

bool EncodeCodePage(uint32_t codePage, std::u16string_view text, std::string& out)
{
    out.clear();
    switch (codePage) {
    case 65001:
        out = qm::platform::Utf16ToUtf8(text);
        return true;
    case 1200:
    case 1201:
        EncodeUtf16Bytes(text, codePage == 1201, out);
        return true;
    case 50220:
        out = EncodeIso2022Jp(text);
        return true;
    default:
        break;
    }
    // The rest goes the way of DecodeCodePage in reverse, with UTF-8 again between UTF-16 and the
    // set.
    const char* name = IconvName(codePage);
    if (!name)
        return false;
    // Characters the set lacks become "?", as the system's default character.
    return qm::platform::ConvertCharset(qm::platform::Utf16ToUtf8(text), "UTF-8", name, out, true);
}

}  // namespace Vu
