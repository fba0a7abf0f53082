/*
 * Parses JSON text in a single forward pass without recursion. Reader takes one token per turn of
 * its loop and keeps the containers still open on a stack, whose top entry decides whether a
 * string is a key or a value. Finished values are attached to that top entry, and the pass stops
 * at the first complete top-level value, leaving later text unread. Malformed input leaves through
 * throw_json_error, and the handles free whatever was built so far.
 */
#include "json_reader.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <string>
#include <vector>

#include "json_category.h"

namespace ko::json {
namespace {

using Vu::Json::Value;

bool IsSpace(char c) noexcept
{
    // Codes 9 to 13 are tab, line feed, vertical tab, form feed and carriage return.
    return (c >= 9 && c <= 13) || c == ' ';
}

bool IsDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

int HexValue(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Appends one code point in one to four bytes. U+20AC, for example, takes the three-byte branch:
// 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C give E2 82 AC. Surrogates must be replaced or joined by the
// caller, since nothing here filters them.
void AppendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Numbers are read the same whatever locale the program has set.
locale_t ClassicLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

// Stores the new object through the handle's raw slot, so the handle takes over the reference from
// Create without adding one. A null result becomes std::bad_alloc, which spares the parsing code a
// check at each call.
Ko::Handle<Value> NewValue(Ko::Json::ValueType type)
{
    Ko::Handle<Value> value;
    *value.ReleaseAndGetAddressOf() = Value::Create(type);
    if (!value)
        throw std::bad_alloc();
    return value;
}

class Reader {
public:
    explicit Reader(std::string_view text) noexcept : m_text(text) {}

    Ko::Handle<Value> Run()
    {
        // Each turn consumes at least one byte or leaves the loop, so the pass ends for any input.
        while (true) {
            while (m_pos < m_text.size() && IsSpace(m_text[m_pos]))
                ++m_pos;
            // The end between tokens: with containers still open the
            // unfinished value is dropped.
            if (m_pos == m_text.size())
                return {};
            const char c = m_text[m_pos];
            if (c == '"') {
                std::string text = ReadString();
                // The same token is a key or a value depending on the innermost container. A key
                // waits in the stack entry until Attach joins it with its value.
                if (KeyExpected()) {
                    m_open.back().key = std::move(text);
                    m_open.back().expectKey = false;
                } else {
                    Ko::Handle<Value> value = NewValue(Ko::Json::ValueTypeString);
                    value->Text() = std::move(text);
                    if (Complete(value))
                        return m_root;
                }
            } else if (c == '+' || c == '-' || IsDigit(c)) {
                RefuseAtKey();
                Ko::Handle<Value> value = NewValue(Ko::Json::ValueTypeNumber);
                value->Assign(ReadNumber());
                if (Complete(value))
                    return m_root;
            } else if (c == 't' || c == 'T' || c == 'f' || c == 'F' || c == 'n' || c == 'N') {
                RefuseAtKey();
                if (Complete(ReadLiteral(c)))
                    return m_root;
            } else if (c == '[' || c == '{') {
                RefuseAtKey();
                // Checked before the push, so 512 containers may be open at once and the next
                // opening bracket is refused.
                if (m_open.size() >= Vu::Json::kMaxDepth)
                    throw_json_error(json_parse_error);
                ++m_pos;
                Ko::Handle<Value> container =
                    NewValue(c == '[' ? Ko::Json::ValueTypeArray : Ko::Json::ValueTypeObject);
                // The container joins its parent while still empty and is filled later through the
                // shared object. This has to come before the push, because Attach works on the top
                // of the stack, which would then be the container itself.
                if (!m_open.empty())
                    Attach(container);
                // An object starts out waiting for a key, which is also what lets an empty {}
                // close.
                m_open.push_back(Open{container, c == '{', {}});
            } else if (c == ']' || c == '}') {
                const Ko::Json::ValueType kind = c == ']' ? Ko::Json::ValueTypeArray : Ko::Json::ValueTypeObject;
                // A key whose value never came is no member either.
                if (m_open.empty() || m_open.back().container->GetType() != kind ||
                    (kind == Ko::Json::ValueTypeObject && !m_open.back().expectKey))
                    throw_json_error(json_parse_error);
                ++m_pos;
                // The handle is moved out before pop_back destroys the entry, because for the
                // outermost container it is what keeps the tree alive.
                Ko::Handle<Value> closed = std::move(m_open.back().container);
                m_open.pop_back();
                if (m_open.empty()) {
                    m_root = std::move(closed);
                    return m_root;
                }
            } else if (c == ',') {
                // Commas are skipped without being counted: values are told apart by their own
                // tokens.
                ++m_pos;
            } else if (c == ':') {
                // A colon is refused where a key is still due, as in {:1}. Once the key has been
                // read, expectKey is false and the colon is passed over.
                if (m_open.empty() || KeyExpected())
                    throw_json_error(json_parse_error);
                ++m_pos;
            } else {
                throw_json_error(json_invalid_token);
            }
        }
    }

private:
    struct Open {
        Ko::Handle<Value> container;
        bool expectKey;  // objects only
        std::string key;
    };

    // True only when the innermost container is an object that has no pending key. At the top
    // level and inside arrays it is false, so strings there are values.
    bool KeyExpected() const noexcept
    {
        return !m_open.empty() && m_open.back().container->GetType() == Ko::Json::ValueTypeObject &&
               m_open.back().expectKey;
    }
    // Called before each token that is not a string, so that {1:2} fails at the 1.
    void RefuseAtKey() const
    {
        if (KeyExpected())
            throw_json_error(json_parse_error);
    }

    // Adds a value (or a container just opened) to the innermost container.
    void Attach(const Ko::Handle<Value>& value)
    {
        Open& open = m_open.back();
        if (open.container->GetType() == Ko::Json::ValueTypeArray) {
            open.container->Elements().emplace_back(value.Get());
        } else {
            // Members are appended without looking for an equal key, so {"a":1,"a":2} keeps both
            // in text order, and a search by name then meets the first.
            open.container->Members().push_back(Value::Member{std::move(open.key), Ko::Handle<Ko::Json::IValue>(value.Get())});
            // A moved-from string has an unspecified content, so it is cleared before the entry
            // waits for its next key.
            open.key.clear();
            open.expectKey = true;
        }
    }

    // True when the value is a finished top-level value.
    bool Complete(const Ko::Handle<Value>& value)
    {
        // Inside a container the value is only one more item, and parsing goes on until the
        // outermost bracket closes.
        if (!m_open.empty()) {
            Attach(value);
            return false;
        }
        // A bare scalar at the top level is wrapped, so the text 5 gives the same tree as [5].
        m_root = NewValue(Ko::Json::ValueTypeArray);
        m_root->Elements().emplace_back(value.Get());
        return true;
    }

    // Expects m_pos on the opening quote and leaves it just past the closing one. The result holds
    // the unescaped bytes.
    std::string ReadString()
    {
        ++m_pos;  // the opening quote
        std::string text;
        while (true) {
            if (m_pos >= m_text.size())
                throw_json_error(json_parse_error);  // the text ends inside the string
            const char c = m_text[m_pos++];
            if (c == '"')
                return text;
            if (c != '\\') {
                text += c;  // control characters and other bytes as they are
                continue;
            }
            if (m_pos >= m_text.size())
                throw_json_error(json_parse_error);
            const char escaped = m_text[m_pos++];
            switch (escaped) {
            case 'b': text += '\b'; break;
            case 'f': text += '\f'; break;
            case 'n': text += '\n'; break;
            case 'r': text += '\r'; break;
            case 't': text += '\t'; break;
            case 'u': AppendEscapedUnit(text); break;
            // Also serves the escaped quote, backslash and slash, which stand for themselves.
            default: text += escaped; break;  // the backslash is dropped
            }
        }
    }

    // Reads exactly four hex digits, most significant first: 20AC builds up as 2, 0x20, 0x20A,
    // 0x20AC. Four digits fill the 16 bits, so nothing is shifted out.
    char16_t ReadCodeUnit()
    {
        char16_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            if (m_pos >= m_text.size())
                throw_json_error(json_parse_error);
            const int digit = HexValue(m_text[m_pos++]);
            if (digit < 0)
                throw_json_error(json_invalid_token);
            unit = static_cast<char16_t>(unit << 4 | digit);
        }
        return unit;
    }

    // A high surrogate escape followed by a low one is one character; a
    // surrogate without its partner becomes U+FFFD.
    void AppendEscapedUnit(std::string& text)
    {
        const char16_t unit = ReadCodeUnit();
        // The six bytes are a backslash, the u and four digits. Testing the length first keeps
        // both index reads inside the text.
        if (unit >= 0xD800 && unit <= 0xDBFF && m_pos + 6 <= m_text.size() && m_text[m_pos] == '\\' &&
            m_text[m_pos + 1] == 'u') {
            const size_t saved = m_pos;
            m_pos += 2;
            const char16_t low = ReadCodeUnit();
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each half carries ten bits. D83D followed by DE00 gives 0x10000 + (0x3D << 10) +
                // 0x200 = 0x1F600.
                AppendUtf8(text, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (low - 0xDC00));
                return;
            }
            // Going back matters when the second escape is itself the first half of a valid pair:
            // D800, D83D, DE00 become U+FFFD and then U+1F600.
            m_pos = saved;  // the next escape is read on its own
        }
        AppendUtf8(text, unit >= 0xD800 && unit <= 0xDFFF ? char32_t(0xFFFD) : char32_t(unit));
    }

    // Finds the extent of the number by hand and lets strtod_l convert only that part, so forms
    // that strtod_l would accept, such as hexadecimal or "inf", never reach it. An exponent too
    // large for a double, as in 1e999, gives infinity.
    double ReadNumber()
    {
        if (m_text[m_pos] == '+')
            ++m_pos;  // dropped; "-" is kept
        const size_t start = m_pos;
        // A "+" may be the text's last byte.
        if (m_pos < m_text.size() && m_text[m_pos] == '-')
            ++m_pos;
        const auto digits = [&] {
            while (m_pos < m_text.size() && IsDigit(m_text[m_pos]))
                ++m_pos;
        };
        digits();
        if (m_pos < m_text.size() && m_text[m_pos] == '.') {
            ++m_pos;
            digits();
        }
        if (m_pos < m_text.size() && (m_text[m_pos] == 'e' || m_text[m_pos] == 'E')) {
            ++m_pos;
            if (m_pos < m_text.size() && (m_text[m_pos] == '+' || m_text[m_pos] == '-'))
                ++m_pos;
            digits();
        }
        // The text is a view without a terminating NUL, which strtod_l needs, hence the copy.
        const std::string number(m_text.substr(start, m_pos - start));
        return strtod_l(number.c_str(), nullptr, ClassicLocale());
    }

    Ko::Handle<Value> ReadLiteral(char first)
    {
        // Setting bit 0x20 turns an ASCII capital into its small letter and leaves small letters
        // alone.
        const char lower = static_cast<char>(first | 0x20);
        const std::string_view word = lower == 't' ? "true" : lower == 'f' ? "false" : "null";
        // Near the end of the text substr returns fewer characters, which then differ from the
        // word, so a cut-off "tru" is refused without reading past the end.
        if (m_text.substr(m_pos, word.size()) != word)
            throw_json_error(json_invalid_token);
        m_pos += word.size();
        if (lower == 'n')
            return NewValue(Ko::Json::ValueTypeNull);
        Ko::Handle<Value> value = NewValue(Ko::Json::ValueTypeBool);
        // The comparison has type bool, which selects the Assign overload that sets the flag and
        // not the one for numbers.
        value->Assign(lower == 't');
        return value;
    }

    // A view only: the caller's text must stay alive and unchanged until Run returns.
    std::string_view m_text;
    size_t m_pos = 0;
    // The containers not yet closed, outermost first. Its size is the current nesting depth.
    std::vector<Open> m_open;
    Ko::Handle<Value> m_root;
};

}  // namespace

Ko::Handle<Vu::Json::Value> read(std::string_view text)
{
    return Reader(text).Run();
}

}  // namespace ko::json
