/*
 * Turns one SQL statement into a parsed_statement in two passes: tokenize() cuts the whole text
 * into tokens, then parser walks them with one method per kind of statement. Tokens are pointers
 * into the caller's string, not copies, and names and literals are terminated in place. The string
 * is therefore changed by parsing, and it must stay alive and unmoved as long as the result is
 * used. Errors in either pass raise sql_error, with a message naming the clause or token at fault.
 * Only the grammar is checked here, not whether tables or columns exist.
 */
#include "ese_sql_parser.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace ko::ese {
namespace {

struct keyword {
    // Has to be lower case, because same_word() folds only the scanned text.
    const char* word;
    int32_t kind;
};

// Spellings may share a kind: "int" reads as int32 and "float" as float64.
const keyword Keywords[] = {
    {"select", tk_select}, {"from", tk_from},       {"where", tk_where},     {"insert", tk_insert},
    {"into", tk_into},     {"values", tk_values},   {"update", tk_update},   {"upsert", tk_upsert},
    {"set", tk_set},       {"delete", tk_delete},   {"create", tk_create},   {"table", tk_table},
    {"index", tk_index},   {"unique", tk_unique},   {"bool", tk_bool},       {"int8", tk_int8},
    {"int16", tk_int16},   {"int32", tk_int32},     {"int", tk_int32},       {"int64", tk_int64},
    {"float32", tk_float32}, {"float64", tk_float64}, {"float", tk_float64}, {"datetime", tk_datetime},
    {"guid", tk_guid},     {"text", tk_text},       {"blob", tk_blob},       {"null", tk_null},
};

bool ascii_letter(char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool ascii_alnum(char c) noexcept
{
    return ascii_letter(c) || (c >= '0' && c <= '9');
}
bool same_word(const char* first, size_t length, const char* word) noexcept
{
    // Equal lengths are settled first, so "int" does not match "int32" and word[i] stays inside
    // the word.
    if (std::strlen(word) != length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        char c = first[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}

// Runs to the end of the text before the grammar sees any of it, so an invalid character raises
// even behind a complete statement.
std::vector<token> tokenize(std::string& text)
{
    std::vector<token> tokens;
    char* p = text.data();
    char* const end = p + text.size();
    int32_t parameters = 0;
    while (p < end) {
        const char c = *p;
        // The cast matters: isspace is undefined for the negative values that a char above 127 can
        // have.
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++p;
            continue;
        }
        token t;
        if (c == '\'') {
            // There is no escape for a quote: 'it''s' gives two string tokens, it and s.
            char* close = std::find(p + 1, end, '\'');
            if (close == end)
                throw sql_error("Unexpected end of line");
            t = {tk_string, p + 1, close, -1};
            p = close + 1;
        } else if (c == '(' || c == ')' || c == '*' || c == ',' || c == '=' || c == '?') {
            const int32_t kind = c == '(' ? tk_open : c == ')' ? tk_close : c == '*' ? tk_star : c == ',' ? tk_comma
                                 : c == '=' ? tk_equal : tk_parameter;
            // Parameters are numbered from 0 in text order; other tokens carry -1.
            t = {kind, p, p + 1, kind == tk_parameter ? parameters++ : -1};
            ++p;
        } else if (c == '<' || c == '>') {
            // The "=" joins only when it follows directly: "<=" is one token, "< =" two.
            const bool orEqual = p + 1 < end && p[1] == '=';
            t = {c == '<' ? (orEqual ? tk_less_equal : tk_less) : (orEqual ? tk_greater_equal : tk_greater), p,
                 p + (orEqual ? 2 : 1), -1};
            p += orEqual ? 2 : 1;
        } else if (c == '[') {
            // Spaces inside the brackets are trimmed at both ends, so "[ order id ]" names "order
            // id". Keywords are not looked up, which lets [select] name a column. Without a
            // closing bracket the name runs to the end of the text.
            char* q = p + 1;
            while (q < end && std::isspace(static_cast<unsigned char>(*q)))
                ++q;
            char* found = std::find(q, end, ']');
            char* close = found == end ? nullptr : found;
            char* last = found;
            while (last > q && std::isspace(static_cast<unsigned char>(last[-1])))
                --last;
            t = {tk_identifier, q, last, -1};
            p = close ? close + 1 : end;
        } else if (c >= '0' && c <= '9') {
            char* after = p;
            // strtod only finds where the number ends; its value is dropped. "1e-5" is one token,
            // while "-5" raises, as no token starts with a minus sign.
            std::strtod(p, &after);
            if (after <= p)
                after = p + 1;
            if (after > end)
                after = end;
            t = {tk_number, p, after, -1};
            p = after;
        } else if (ascii_letter(c)) {
            char* q = p;
            while (q < end && ascii_alnum(*q))
                ++q;
            const size_t length = static_cast<size_t>(q - p);
            t = {tk_identifier, p, q, -1};
            // "sys.objects" becomes one identifier, dot included; a plain "sys" goes through the
            // keyword table like other words.
            if (same_word(p, length, "sys") && q < end && *q == '.') {
                ++q;
                while (q < end && ascii_alnum(*q))
                    ++q;
                t.end = q;
            } else {
                for (const keyword& k : Keywords)
                    if (same_word(p, length, k.word))
                        t.kind = k.kind;
            }
            p = q;
        } else {
            throw sql_error(std::string("Invalid token: '") + c + "'");
        }
        // Texts are not terminated yet, because a token's end is often the first character of the
        // next. In "a=1" the NUL behind a replaces the "=", which by then must have been read; its
        // token still holds the kind.
        tokens.push_back(t);
    }
    // Names and literals become NUL-terminated texts inside the copy.
    for (const token& t : tokens)
        if (t.kind == tk_identifier || t.kind == tk_number || t.kind == tk_string)
            *const_cast<char*>(t.end) = '\0';
    return tokens;
}

// Recursive descent over the token list. m_position is the next unread token, and the methods fill
// m_statement as they advance. An object serves for one run, since run() moves the result out.
class parser {
public:
    explicit parser(std::vector<token> tokens) : m_tokens(std::move(tokens)) {}

    parsed_statement run()
    {
        if (m_tokens.empty())
            throw sql_error("Invalid statement");
        m_statement.first = m_tokens[0];
        m_statement.kind = m_tokens[0].kind;
        m_position = 1;
        switch (m_statement.kind) {
        case tk_select: select(); break;
        case tk_insert: insert(); break;
        case tk_update:
        case tk_upsert: update(); break;
        case tk_delete: erase(); break;
        case tk_create: create(); break;
        default: throw sql_error("Invalid statement");
        }
        // Counts over the whole list, including tokens the grammar passed over, so the count
        // agrees with the numbers tokenize() gave out.
        for (const token& t : m_tokens)
            if (t.kind == tk_parameter)
                ++m_statement.parameterCount;
        return std::move(m_statement);
    }

private:
    bool more() const noexcept { return m_position < m_tokens.size(); }
    // Gives tk_none past the end, so callers can test the next kind without checking the length.
    int32_t peek(size_t ahead = 0) const noexcept
    {
        return m_position + ahead < m_tokens.size() ? m_tokens[m_position + ahead].kind : tk_none;
    }
    // Has no end check of its own; callers look at the kind with peek() first.
    const token& take() { return m_tokens[m_position++]; }
    bool accept(int32_t kind)
    {
        if (peek() != kind)
            return false;
        ++m_position;
        return true;
    }
    void expect(int32_t kind, const char* message)
    {
        if (!accept(kind))
            throw sql_error(message);
    }
    static bool is_value(int32_t kind) noexcept
    {
        return kind == tk_number || kind == tk_string || kind == tk_parameter || kind == tk_null;
    }

    // ident { [","] ident }
    void identifiers(std::vector<token>& out, const char* message)
    {
        if (peek() != tk_identifier)
            throw sql_error(message);
        out.push_back(take());
        for (;;) {
            if (peek() == tk_identifier) {
                out.push_back(take());
            } else if (peek() == tk_comma && peek(1) == tk_identifier) {
                // The comma is consumed only with a name behind it. In "a, from" it stays unread,
                // and the caller's expect() raises with its own message.
                ++m_position;
                out.push_back(take());
            } else {
                return;
            }
        }
    }
    void tables()
    {
        if (peek() != tk_identifier)
            throw sql_error("Invalid table");
        m_statement.tables.push_back(take());
        // Commas are required here, unlike in identifiers(): "a b" stops after a.
        while (accept(tk_comma)) {
            if (peek() != tk_identifier)
                throw sql_error("Invalid table");
            m_statement.tables.push_back(take());
        }
    }
    // [ "where" ident op where-value ]; true when a WHERE clause was read.
    bool where()
    {
        if (!accept(tk_where))
            return false;
        if (peek() != tk_identifier)
            throw sql_error("Invalid where clause");
        m_statement.whereColumn = take();
        const int32_t op = peek();
        if (op != tk_equal && op != tk_less && op != tk_less_equal && op != tk_greater && op != tk_greater_equal)
            throw sql_error("Invalid where clause");
        m_statement.whereOperator = take();
        const int32_t value = peek();
        // null is not accepted as a value here. "a <> 1" fails at this point too, because "<>" is
        // read as the two tokens "<" and ">".
        if (value != tk_number && value != tk_string && value != tk_parameter)
            throw sql_error("Invalid where clause");
        m_statement.whereValue = take();
        return true;
    }
    void finish(const char* message)
    {
        // Leftover tokens raise only when no WHERE clause was read; where() itself raises for a
        // malformed one.
        if (!where() && more())
            throw sql_error(message);
    }

    // Takes a single table: in "select * from a, b" the comma is left over and raises in finish().
    // A "*" leaves the column list empty.
    void select()
    {
        if (!more())
            throw sql_error("Invalid select clause");
        if (!accept(tk_star))
            identifiers(m_statement.columns, "Invalid select clause");
        expect(tk_from, "Invalid select statement");
        if (peek() != tk_identifier)
            throw sql_error("Invalid select statement");
        m_statement.tables.push_back(take());
        finish("Invalid select statement");
    }

    void insert()
    {
        expect(tk_into, "Invalid insert statement");
        tables();
        // The column list is optional; leaving it out and writing "(*)" both leave columns empty.
        if (accept(tk_open)) {
            if (!accept(tk_star))
                identifiers(m_statement.columns, "Invalid insert statement");
            expect(tk_close, "Invalid insert statement");
        }
        expect(tk_values, "Invalid insert statement");
        expect(tk_open, "Invalid insert statement");
        bool any = false;
        // Commas between values are optional, so "(1 2)" and "(1, 2)" both give two. "()" and
        // "(1,)" raise, as a value must come first and must follow each comma. The number of
        // values is not compared with the columns here.
        for (;;) {
            if (!more())
                throw sql_error("Invalid values clause");
            const int32_t kind = peek();
            if (is_value(kind)) {
                m_statement.values.push_back(take());
                any = true;
            } else if (kind == tk_comma && any && is_value(peek(1))) {
                ++m_position;
            } else if (kind == tk_close && any) {
                ++m_position;
                return;  // what follows the values is ignored
            } else {
                throw sql_error("Invalid value");
            }
        }
    }

    void update()
    {
        tables();
        expect(tk_set, "Invalid update statement");
        if (!more())
            throw sql_error("Invalid set clause");
        // Each round adds one column and one value, so columns[i] belongs to values[i]. The comma
        // between pairs is optional, and the list ends at the first token that cannot begin
        // another pair. A trailing comma is left over and raises in finish().
        for (bool first = true;; first = false) {
            if (!first) {
                if (peek() == tk_comma && peek(1) == tk_identifier)
                    ++m_position;
                else if (peek() != tk_identifier)
                    break;
            }
            if (peek() != tk_identifier)
                throw sql_error("Invalid set clause");
            m_statement.columns.push_back(take());
            expect(tk_equal, "Invalid set clause");
            if (!more())
                throw sql_error("Invalid set clause");
            if (!is_value(peek()))
                throw sql_error("Invalid value");
            m_statement.values.push_back(take());
        }
        finish("Invalid update statement");
    }

    void erase()
    {
        expect(tk_from, "Invalid delete statement");
        tables();
        finish("Invalid delete statement");
    }

    void create()
    {
        expect(tk_table, "Invalid create statement");
        if (peek() != tk_identifier)
            throw sql_error("Invalid create statement");
        m_statement.tables.push_back(take());
        expect(tk_open, "Invalid create statement");
        for (;;) {
            column_definition definition;
            if (peek() != tk_identifier)
                throw sql_error("Invalid column definition");
            definition.name = take();
            const int32_t type = peek();
            // Relies on the type keywords being numbered in one run from tk_bool to tk_blob; a new
            // type has to go inside that range.
            if (type < tk_bool || type > tk_blob)
                throw sql_error("Invalid column definition");
            definition.type = take();
            // Only text and blob take a length, as in "text(40)"; without one maxLength keeps its
            // default. In "int32(4)" the parenthesis is left unread and raises below.
            if ((type == tk_text || type == tk_blob) && accept(tk_open)) {
                if (peek() != tk_number)
                    throw sql_error("Invalid column definition");
                definition.maxLength = length_of(take());
                expect(tk_close, "Invalid column definition");
            }
            definition.nullable = accept(tk_null);
            m_statement.columnDefinitions.push_back(definition);
            if (accept(tk_comma))
                continue;
            expect(tk_close, "Invalid column definition");
            break;
        }
        // Index definitions are optional and follow the column list, each repeating its keyword:
        // "create table t (a int32, b text) index (a unique), index (b)". Each names one column,
        // which is not compared with the table's columns here.
        if (!more())
            return;
        if (peek() != tk_index)
            throw sql_error("Invalid create statement");
        for (;;) {
            index_definition definition;
            expect(tk_index, "Invalid index definition");
            expect(tk_open, "Invalid index definition");
            if (peek() != tk_identifier)
                throw sql_error("Invalid index definition");
            definition.column = take();
            definition.unique = accept(tk_unique);
            expect(tk_close, "Invalid index definition");
            m_statement.indexDefinitions.push_back(definition);
            if (!accept(tk_comma))
                break;
        }
        if (more())
            throw sql_error("Invalid create statement");
    }

    // A decimal unsigned 32-bit length.
    static uint32_t length_of(const token& t)
    {
        // The value is at most 4294967295 before each step, so ten times that plus a digit fits in
        // 64 bits. 4294967295 passes and 4294967296 raises; so does "1.5", which is a number token
        // but not all digits.
        uint64_t value = 0;
        for (const char* p = t.first; p < t.end && *p; ++p) {
            if (*p < '0' || *p > '9')
                throw sql_error("Invalid column definition");
            value = value * 10 + static_cast<uint64_t>(*p - '0');
            if (value > 0xFFFFFFFFull)
                throw sql_error("Invalid column definition");
        }
        return static_cast<uint32_t>(value);
    }

    std::vector<token> m_tokens;
    size_t m_position = 0;
    parsed_statement m_statement;
};

}  // namespace

// The caller hands over a working copy: after the call terminators have replaced some delimiters,
// so the same string cannot be parsed again.
parsed_statement parse_sql(std::string& text)
{
    return parser(tokenize(text)).run();
}

}  // namespace ko::ese
