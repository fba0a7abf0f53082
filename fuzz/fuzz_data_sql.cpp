// The storage engine's SQL dialect and the connection-text splitter fed
// arbitrary text: a parsed statement or a clear parse error, never a crash;
// every name and literal stays inside the statement's copy.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ese_connection_text.h"
#include "ese_sql_parser.h"

namespace {

void check_inside(const std::string& text, const ko::ese::token& t)
{
    if (t.kind == ko::ese::tk_none)
        return;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (t.first < first || t.end > last || t.first > t.end)
        std::abort();
    if ((t.kind == ko::ese::tk_identifier || t.kind == ko::ese::tk_number || t.kind == ko::ese::tk_string) && *t.end)
        std::abort();  // names and literals must be NUL-terminated in place
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string text = input;
    try {
        const ko::ese::parsed_statement s = ko::ese::parse_sql(text);
        for (const auto* list : {&s.tables, &s.columns, &s.values})
            for (const ko::ese::token& t : *list)
                check_inside(text, t);
        for (const auto& c : s.columnDefinitions) {
            check_inside(text, c.name);
            check_inside(text, c.type);
        }
        for (const auto& i : s.indexDefinitions)
            check_inside(text, i.column);
        check_inside(text, s.whereColumn);
        check_inside(text, s.whereOperator);
        check_inside(text, s.whereValue);
        for (const ko::ese::token& t : s.values)
            if (t.kind == ko::ese::tk_parameter && t.parameter >= s.parameterCount)
                std::abort();
    } catch (const ko::ese::sql_error& e) {
        if (!*e.what())
            std::abort();  // every refusal says why
    }
    const auto segments = ko::ese::split_connection_text(input);
    if (segments.empty() || segments.size() > 4)
        std::abort();
    (void)ko::ese::parse_open_options(segments);
    return 0;
}
