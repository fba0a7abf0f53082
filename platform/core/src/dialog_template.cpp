/*
 * Decodes the bytes of an extended dialog template into a DialogTemplate with its items.
 * ReadDialogTemplateEx checks the signature, then pulls the fields through a Reader in their
 * stored order, so the order of the calls is the format itself. The Reader remembers a failure and
 * answers later reads with zeros or empty values, which lets the function check once after the
 * header and once per item. Any failure gives no template at all.
 */
#include "platform/dialog_template.h"

namespace qm::platform {
namespace {

// A cursor over the template bytes that fails for good at the first read
// beyond the end, so that a template is either read whole or not at all.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    bool Ok() const { return m_ok; }
    size_t Position() const { return m_position; }

    uint8_t Byte()
    {
        if (!Need(1))
            return 0;
        return m_bytes[m_position++];
    }
    uint16_t Word()
    {
        if (!Need(2))
            return 0;
        // Put together low byte first, whatever the machine's own order: bytes 34 12 give 0x1234.
        const uint16_t value = static_cast<uint16_t>(m_bytes[m_position] | (m_bytes[m_position + 1] << 8));
        m_position += 2;
        return value;
    }
    uint32_t Dword()
    {
        // Two statements, because both reads move the cursor and operands within one expression
        // have no fixed order.
        const uint32_t low = Word();
        const uint32_t high = Word();
        return low | (high << 16);
    }
    int16_t Short() { return static_cast<int16_t>(Word()); }

    std::u16string String()
    {
        std::u16string text;
        for (;;) {
            const uint16_t unit = Word();
            // A failed read also returns 0, so text without a terminator ends the loop at the end
            // of the bytes.
            if (!m_ok || unit == 0)
                return text;
            text.push_back(static_cast<char16_t>(unit));
        }
    }
    DialogTemplateName NameOrOrdinal()
    {
        DialogTemplateName field;
        if (!Need(2))
            return field;
        // The word 0xFFFF announces an ordinal in the next word: FF FF 80 00 gives 0x80. Anything
        // else starts a text, and a lone zero word is an empty name.
        if (m_bytes[m_position] == 0xFF && m_bytes[m_position + 1] == 0xFF) {
            m_position += 2;
            field.ordinal = Word();
            // An ordinal 0 would read back as a name; no template has one.
            if (field.ordinal == 0)
                m_ok = false;
            return field;
        }
        field.name = String();
        return field;
    }
    void Bytes(std::vector<uint8_t>& out, size_t count)
    {
        if (!Need(count))
            return;
        out.assign(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_position),
                   m_bytes.begin() + static_cast<std::ptrdiff_t>(m_position + count));
        m_position += count;
    }
    // Items start at multiples of 4 from the template's start.
    void Align()
    {
        // Rounds up to a multiple of 4: 30 becomes 32, and 32 stays.
        const size_t aligned = (m_position + 3) & ~size_t{3};
        if (aligned > m_bytes.size()) {
            m_ok = false;
            return;
        }
        m_position = aligned;
    }

private:
    bool Need(size_t count)
    {
        // The position never passes the size, so the subtraction cannot wrap, while adding a large
        // count to the position could.
        if (!m_ok || count > m_bytes.size() - m_position) {
            m_ok = false;
            return false;
        }
        return true;
    }

    std::span<const uint8_t> m_bytes;
    size_t m_position = 0;
    bool m_ok = true;
};

}  // namespace

bool IsDialogTemplateEx(std::span<const uint8_t> bytes)
{
    return bytes.size() >= 4 && bytes[0] == 1 && bytes[1] == 0 && bytes[2] == 0xFF && bytes[3] == 0xFF;
}

std::optional<DialogTemplate> ReadDialogTemplateEx(std::span<const uint8_t> bytes)
{
    if (!IsDialogTemplateEx(bytes))
        return std::nullopt;
    Reader in(bytes);
    in.Dword();  // version and signature
    DialogTemplate dialog;
    dialog.helpId = in.Dword();
    dialog.exStyle = in.Dword();
    dialog.style = in.Dword();
    const uint16_t count = in.Word();
    dialog.x = in.Short();
    dialog.y = in.Short();
    dialog.cx = in.Short();
    dialog.cy = in.Short();
    dialog.menu = in.NameOrOrdinal();
    dialog.windowClass = in.NameOrOrdinal();
    dialog.title = in.String();
    // The font fields are stored only when this style bit is set; reading them without it would
    // shift everything after them.
    if (dialog.style & kDialogSetFont) {
        dialog.hasFont = true;
        dialog.pointSize = in.Word();
        dialog.weight = in.Word();
        dialog.italic = in.Byte();
        dialog.charset = in.Byte();
        dialog.typeface = in.String();
    }
    if (!in.Ok())
        return std::nullopt;
    dialog.size = in.Position();
    dialog.items.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        // Aligned before each item rather than after, so no padding is required behind the last
        // one and `size` ends at its data.
        in.Align();
        DialogTemplateItem item;
        item.helpId = in.Dword();
        item.exStyle = in.Dword();
        item.style = in.Dword();
        item.x = in.Short();
        item.y = in.Short();
        item.cx = in.Short();
        item.cy = in.Short();
        item.id = in.Dword();
        item.windowClass = in.NameOrOrdinal();
        item.title = in.NameOrOrdinal();
        const uint16_t extra = in.Word();
        in.Bytes(item.creationData, extra);
        if (!in.Ok())
            return std::nullopt;
        dialog.size = in.Position();
        dialog.items.push_back(std::move(item));
    }
    return dialog;
}

}  // namespace qm::platform
