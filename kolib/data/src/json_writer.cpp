/*
 * Turns a value tree into JSON text by recursive descent through the public interface, so nodes of
 * any implementation can be written. Write places separators and indentation and then hands over
 * to WriteScalar or WriteContainer, which calls Write again for each item. The stack of open
 * containers supplies the tab depth and tells whether a comma is due. A single flag, m_afterKey,
 * links a member's key to the value that follows it.
 */
#include "json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <stdexcept>
#include <vector>

#include "json_value.h"
#include "kocore/strings.h"

namespace ko::json {
namespace {

class Writer {
public:
    explicit Writer(bool indent) noexcept : m_indent(indent) {}

    void Root(Ko::Json::IValue* value) { Write(value); }
    std::string& Text() noexcept { return m_out; }

private:
    struct Open {
        bool isObject;
        // Only whether this is zero decides about the comma, so counting a member twice does no
        // harm.
        size_t items;  // a member counts twice: its key and its value
    };

    void Tabs(size_t depth)
    {
        if (m_indent)
            m_out.append(depth, '\t');
    }

    // The separator before an element or a member's key.
    void BeforeItem()
    {
        if (!m_open.empty() && m_open.back().items > 0) {
            m_out += ',';
            if (m_indent)
                m_out += '\n';
        }
    }

    void WriteString(std::string_view text)
    {
        m_out += '"';
        if (!text.empty() && text.front() != '\0') {
            for (const char c : text) {
                switch (c) {
                case '\b': m_out += "\\b"; break;
                case '\t': m_out += "\\t"; break;
                case '\n': m_out += "\\n"; break;
                case '\f': m_out += "\\f"; break;
                case '\r': m_out += "\\r"; break;
                case '"': m_out += "\\\""; break;
                // JSON allows a slash to be escaped or not; the reader turns both forms into the
                // same byte.
                case '/': m_out += "\\/"; break;
                case '\\': m_out += "\\\\"; break;
                // Bytes from 0x80 up, the parts of UTF-8 sequences, pass through unchanged. The
                // cast to unsigned keeps them from comparing as negative and so below 0x20.
                default:
                    // Other control bytes would make the text unreadable to
                    // strict parsers; the parser reads the escape back to the byte.
                    if (static_cast<unsigned char>(c) < 0x20) {
                        static const char digits[] = "0123456789abcdef";
                        m_out += "\\u00";
                        // The byte is below 0x20, so its upper digit is 0 or 1: 0x1F is written as
                        // 001f after the u.
                        m_out += digits[(c >> 4) & 1];
                        m_out += digits[c & 15];
                    } else {
                        m_out += c;
                    }
                    break;
                }
            }
        }
        m_out += '"';
    }

    // An element of an array, the root, or a member's value (just after its key).
    void Write(Ko::Json::IValue* value)
    {
        // The flag is read and cleared at once, or the first item inside a container that is a
        // member's value would be taken for a value after a key as well.
        const bool afterKey = m_afterKey;
        m_afterKey = false;
        // An empty slot arrives as a null pointer and is treated as the null type, so the typed
        // branches of WriteScalar never see one.
        const UINT type = value ? value->GetType() : Ko::Json::ValueTypeNull;
        const bool container = type == Ko::Json::ValueTypeArray || type == Ko::Json::ValueTypeObject;
        // After a key, the comma and the tabs have already been written in front of the key.
        // Containers are left out of the tabs here because WriteContainer writes its own.
        if (!afterKey) {
            BeforeItem();
            if (!container && !m_open.empty())
                Tabs(m_open.size());
        }
        // Counted only after BeforeItem has looked at the number, so the first item gets no comma.
        if (!m_open.empty())
            ++m_open.back().items;
        if (container)
            WriteContainer(value, type == Ko::Json::ValueTypeObject, afterKey);
        else
            WriteScalar(value, type);
    }

    void WriteScalar(Ko::Json::IValue* value, UINT type)
    {
        switch (type) {
        case Ko::Json::ValueTypeBool: {
            BOOL flag = FALSE;
            value->GetBool(&flag);
            m_out += flag ? "true" : "false";
            break;
        }
        case Ko::Json::ValueTypeNumber: {
            double number = 0;
            value->GetNumber(&number);
            m_out += format_number(number);
            break;
        }
        case Ko::Json::ValueTypeString: {
            Vu::StringHolder text;
            value->GetString(text.ReleaseAndGetAddressOf());
            WriteString(text.View());
            break;
        }
        default:
            m_out += "null";  // a null value, or an empty slot
            break;
        }
    }

    void WriteContainer(Ko::Json::IValue* value, bool isObject, bool afterKey)
    {
        // Tested before anything is pushed, so at most 512 containers are open. This is also what
        // ends the recursion for a value that contains itself.
        if (m_open.size() >= Vu::Json::kMaxDepth)
            throw std::length_error("JSON value nested too deeply to write");
        // With indentation, a container that is a member's value starts on a line of its own below
        // the key.
        if (m_indent && afterKey)
            m_out += '\n';
        Tabs(m_open.size());
        m_out += isObject ? '{' : '[';
        if (m_indent)
            m_out += '\n';
        // Pushed after the opening bracket, which therefore sits at the parent's depth while the
        // items go one tab deeper.
        m_open.push_back(Open{isObject, 0});
        const UINT count = value->GetCount();
        for (UINT i = 0; i < count; ++i) {
            Ko::Handle<Ko::Json::IValue> item;
            if (isObject) {
                Vu::StringHolder key;
                value->GetMemberAt(i, key.ReleaseAndGetAddressOf(), item.ReleaseAndGetAddressOf());
                BeforeItem();
                Tabs(m_open.size());
                WriteString(key.View());
                m_out += m_indent ? " : " : ":";
                ++m_open.back().items;
                // Tells the Write call just below that its value belongs to the key just written.
                m_afterKey = true;
            } else {
                value->GetAt(i, item.ReleaseAndGetAddressOf());
            }
            Write(item.Get());
        }
        // Popped before the tabs are written, so the closing bracket lines up with the opening
        // one. An empty indented array comes out as its two brackets with a blank line between
        // them.
        m_open.pop_back();
        if (m_indent)
            m_out += '\n';
        Tabs(m_open.size());
        m_out += isObject ? '}' : ']';
    }

    bool m_indent;
    bool m_afterKey = false;
    std::vector<Open> m_open;
    std::string m_out;
};

locale_t WriterClassicLocale()
{
    // The check in format_number must read a point as the decimal sign even when the program's
    // locale uses a comma.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

}  // namespace

std::string format_number(double value)
{
    if (!std::isfinite(value))
        return "null";
    // Large enough for any finite double with six decimals: at most 309 digits before the point,
    // plus the sign, the point and the decimals.
    char text[400];
    double whole = 0;
    // A zero fractional part marks a whole number: 3.0 gives 3, and 1e20 gives 1e+20. The limit of
    // 9.2e18 lies just below 2 to the 63rd, so the cast to long long cannot overflow.
    if (std::modf(value, &whole) == 0) {
        // Negative zero is written as 0; numbers beyond the 64-bit range in
        // the shortest exact form rather than through a wrapped integer.
        if (std::fabs(value) < 9.2e18)
            return std::to_string(static_cast<long long>(value));
        return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
    }
    const auto fixedEnd = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6).ptr;
    std::string fixed(text, fixedEnd);
    // The fixed form is kept only if it reads back to the same double. 0.5 stays 0.500000, but
    // 1e-7 would become 0.000000 and is written as 1e-07.
    if (strtod_l(fixed.c_str(), nullptr, WriterClassicLocale()) == value)
        return fixed;
    // Six decimals would lose the value: the shortest text that reads back.
    const auto shortEnd = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, shortEnd);
}

std::string write(Ko::Json::IValue* value, bool indent)
{
    Writer writer(indent);
    writer.Root(value);
    // Text returns a reference to a member, so without the move the whole text would be copied.
    return std::move(writer.Text());
}

}  // namespace ko::json
