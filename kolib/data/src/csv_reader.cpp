/*
 * Reads CSV text forward, one row at a time, as trimmed fields. Create copies the text, settles
 * the column names and passes on the position where the data starts; ReadRow then moves that
 * position through NextRow, which finds the line and has Split cut it. The getters make new
 * strings from the current row. The fields are views into m_text, so that string must stay
 * unchanged once reading has begun.
 */
#include "csv_reader.h"

#include <new>

#include "kocore/strings.h"

namespace Vu {
namespace {

bool IsBlank(char c)
{
    // The range runs from 9 to 13 and so includes the carriage return, which is how the \r of a
    // \r\n line end disappears from the last field.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

HRESULT HandOutText(std::string_view text, KoString** out)
{
    return Ko_CreateString(text.data(), static_cast<UINT>(text.size()), out);
}

}  // namespace

CsvReader* CsvReader::Create(std::string_view text, const Ko::CsvOptions& options) noexcept
{
    try {
        // Everything that may throw is done before the object exists.
        std::string copy(text);
        std::vector<std::string> columns;
        size_t start = 0;
        // The flag takes precedence: with it set, options.header is not looked at.
        if (options.flags & Ko::CsvFirstLineIsHeader) {
            std::vector<std::string_view> names;
            start = NextRow(copy, 0, options.separator, options.flags, names);
            // The names are views into copy, which is moved away below; a short string's
            // characters move with it, so the columns need strings of their own.
            columns.assign(names.begin(), names.end());
        } else if (options.header) {
            for (std::string_view name : Split(StringView(options.header), options.separator))
                columns.emplace_back(name);
        }
        return new CsvReader(std::move(copy), options.separator, options.flags, std::move(columns), start);
    } catch (const std::bad_alloc&) {
        SetError(E_OUTOFMEMORY);
        return nullptr;
    }
}

CsvReader::CsvReader(std::string text, char separator, uint32_t flags, std::vector<std::string> columns,
                     size_t position) noexcept
    : m_text(std::move(text)),
      m_separator(separator),
      m_flags(flags),
      m_position(position),
      m_columns(std::move(columns))
{
}

// For the text "a,b\n\nc", position 0 gives the fields a and b and returns 4. From 4, the empty
// line gives no fields and returns 5, or with CsvSkipEmptyRows is passed over, giving c and
// returning 6, the size of the text.
size_t CsvReader::NextRow(std::string_view text, size_t position, char separator, uint32_t flags,
                          std::vector<std::string_view>& fields)
{
    fields.clear();
    while (position < text.size()) {
        const std::string_view rest = text.substr(position);
        const size_t end = rest.find('\n');
        position = end == std::string_view::npos ? text.size() : position + end + 1;
        fields = Split(rest.substr(0, end), separator);
        // A line of blanks splits into one empty field and counts as empty; a line holding just a
        // separator has two fields and does not.
        const bool empty = fields.empty() || (fields.size() == 1 && fields[0].empty());
        if (!(flags & Ko::CsvSkipEmptyRows) || !empty)
            return position;
        fields.clear();
    }
    return position;
}

// Cuts before trimming, so a tab works as separator although it is also a blank. "a," gives a and
// an empty field.
std::vector<std::string_view> CsvReader::Split(std::string_view line, char separator)
{
    std::vector<std::string_view> fields;
    if (line.empty())
        return fields;
    for (;;) {
        const size_t end = line.find(separator);
        fields.push_back(Trimmed(line.substr(0, end)));
        if (end == std::string_view::npos)
            return fields;
        line.remove_prefix(end + 1);
    }
}

HRESULT CsvReader::ReadRow()
{
    return Guarded([&] {
        if (m_position >= m_text.size())
            return S_FALSE;  // the last row's fields stay
        m_position = NextRow(m_text, m_position, m_separator, m_flags, m_fields);
        // Skipped empty rows up to the end of the text leave no row.
        const bool empty = m_fields.empty() || (m_fields.size() == 1 && m_fields[0].empty());
        // Here the fields have been cleared, unlike in the early return above, which leaves the
        // last row readable.
        return (m_flags & Ko::CsvSkipEmptyRows) && empty ? S_FALSE : S_OK;
    });
}

HRESULT CsvReader::GetColumnName(UINT index, KoString** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    if (index >= m_columns.size())
        return SetError(E_BOUNDS);
    return HandOutText(m_columns[index], out);
}

HRESULT CsvReader::GetField(UINT index, KoString** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    if (index >= m_fields.size())
        return SetError(E_BOUNDS);
    return HandOutText(m_fields[index], out);
}

// The first of several equal names wins, and a null name matches a column with an empty name. An
// unknown name gives S_FALSE with out unwritten; a known column missing from a short row gives
// E_BOUNDS through GetField.
HRESULT CsvReader::GetFieldByName(const char* name, KoString** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    const std::string_view wanted = name ? std::string_view(name) : std::string_view();
    for (size_t column = 0; column < m_columns.size(); ++column)
        if (m_columns[column] == wanted)
            return GetField(static_cast<UINT>(column), out);
    return S_FALSE;
}

}  // namespace Vu
