// ISO-2022-JP as code page 50220 reads and writes it: ASCII (ESC ( B, and
// ESC ( J read as ASCII), JIS X 0208 (ESC $ @, ESC $ B), JIS X 0212
// (ESC $ ( D), JIS X 0201 katakana (ESC ( I, and 8-bit bytes A1 to DF as
// DICOM's G1 katakana). The double-byte sets go through EUC-JP-MS, whose
// mapping is Microsoft's.
#include <string>
#include <string_view>

#include "code_page.h"
#include "platform/codepage.h"

namespace Vu {
namespace {

constexpr char kEsc = 0x1B;
constexpr char16_t kHalfwidthKatakana = 0xFF61;  // the character of JIS X 0201 byte 0x21 (0xA1)

enum class Set { Ascii, Katakana, Jis0208, Jis0212 };

bool GraphicByte(unsigned char b) noexcept { return b >= 0x21 && b <= 0x7E; }

// Collects EUC-JP-MS bytes of double-byte characters, converted in one go.
class DoubleByteRun {
public:
    explicit DoubleByteRun(std::u16string& out) : m_out(out) {}
    void Add(bool jis0212, unsigned char first, unsigned char second)
    {
        if (jis0212)
            m_bytes.push_back(static_cast<char>(0x8F));
        m_bytes.push_back(static_cast<char>(first | 0x80));
        m_bytes.push_back(static_cast<char>(second | 0x80));
    }
    void Flush()
    {
        if (m_bytes.empty())
            return;
        std::string utf8;
        qm::platform::ConvertCharset(m_bytes, "EUC-JP-MS", "UTF-8", utf8, true);
        m_out += qm::platform::Utf8ToUtf16(utf8);
        m_bytes.clear();
    }

private:
    std::u16string& m_out;
    std::string m_bytes;
};

// Applies a designation (the bytes after ESC) to G0; other sets' designations
// (G1 katakana, other languages) leave G0 as it is.
Set Designate(std::string_view sequence, Set current) noexcept
{
    if (sequence == "(B" || sequence == "(J")
        return Set::Ascii;
    if (sequence == "(I")
        return Set::Katakana;
    if (sequence == "$@" || sequence == "$B" || sequence == "$(B" || sequence == "$(@")
        return Set::Jis0208;
    if (sequence == "$(D")
        return Set::Jis0212;
    return current;
}

}  // namespace

std::u16string DecodeIso2022Jp(std::string_view bytes)
{
    std::u16string out;
    DoubleByteRun run(out);
    Set set = Set::Ascii;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == kEsc) {
            size_t j = i + 1;
            while (j < bytes.size() && bytes[j] >= 0x20 && bytes[j] <= 0x2F)
                ++j;
            run.Flush();
            if (j < bytes.size() && bytes[j] >= 0x30 && bytes[j] <= 0x7E) {
                set = Designate(bytes.substr(i + 1, j - i), set);
                i = j;
            } else {
                out.push_back(u'\x1B');  // not a complete sequence: an ordinary control
            }
            continue;
        }
        if (b >= 0x80) {
            run.Flush();
            out.push_back(b >= 0xA1 && b <= 0xDF ? static_cast<char16_t>(kHalfwidthKatakana + (b - 0xA1)) : u'?');
            continue;
        }
        if (set == Set::Jis0208 || set == Set::Jis0212) {
            if (GraphicByte(b) && i + 1 < bytes.size() && GraphicByte(static_cast<unsigned char>(bytes[i + 1]))) {
                run.Add(set == Set::Jis0212, b, static_cast<unsigned char>(bytes[i + 1]));
                ++i;
                continue;
            }
            run.Flush();
            out.push_back(GraphicByte(b) ? u'?' : static_cast<char16_t>(b));  // half a character, or a control
            continue;
        }
        if (set == Set::Katakana && b >= 0x21 && b <= 0x5F)
            out.push_back(static_cast<char16_t>(kHalfwidthKatakana + (b - 0x21)));
        else
            out.push_back(static_cast<char16_t>(b));
    }
    run.Flush();
    return out;
}

std::string EncodeIso2022Jp(std::u16string_view text)
{
    std::string euc;
    qm::platform::ConvertCharset(qm::platform::Utf16ToUtf8(text), "UTF-8", "EUC-JP-MS", euc, true);
    std::string out;
    Set set = Set::Ascii;
    const auto designate = [&](Set wanted, const char* sequence) {
        if (set != wanted) {
            out.push_back(kEsc);
            out += sequence;
            set = wanted;
        }
    };
    for (size_t i = 0; i < euc.size(); ++i) {
        const auto b = static_cast<unsigned char>(euc[i]);
        if (b < 0x80) {
            designate(Set::Ascii, "(B");
            out.push_back(static_cast<char>(b));
        } else if (b == 0x8E && i + 1 < euc.size()) {
            designate(Set::Katakana, "(I");
            out.push_back(static_cast<char>(euc[++i] & 0x7F));
        } else if (b == 0x8F && i + 2 < euc.size()) {
            designate(Set::Jis0212, "$(D");
            out.push_back(static_cast<char>(euc[++i] & 0x7F));
            out.push_back(static_cast<char>(euc[++i] & 0x7F));
        } else if (i + 1 < euc.size()) {
            designate(Set::Jis0208, "$B");
            out.push_back(static_cast<char>(b & 0x7F));
            out.push_back(static_cast<char>(euc[++i] & 0x7F));
        }
    }
    designate(Set::Ascii, "(B");
    return out;
}

}  // namespace Vu
