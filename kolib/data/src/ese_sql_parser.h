// The storage engine's SQL dialect: tokens, the parsed statement and the
// parser. Parse errors are ko::ese::sql_error with the dialect's messages.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace ko::ese {

class sql_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum token_kind : int32_t {
    tk_none = 0,
    tk_identifier = 1,
    tk_number = 2,
    tk_string = 3,
    tk_star = 4,
    tk_parameter = 5,
    tk_comma = 6,
    tk_open = 7,
    tk_close = 8,
    tk_equal = 10,
    tk_less = 11,
    tk_less_equal = 12,
    tk_greater = 13,
    tk_greater_equal = 14,
    tk_select = 15,
    tk_from = 16,
    tk_where = 17,
    tk_insert = 18,
    tk_into = 19,
    tk_values = 20,
    tk_update = 21,
    tk_upsert = 22,
    tk_set = 23,
    tk_delete = 24,
    tk_create = 25,
    tk_table = 26,
    tk_index = 27,
    tk_unique = 28,
    tk_bool = 31,
    tk_int8 = 32,
    tk_int16 = 33,
    tk_int32 = 34,
    tk_int64 = 35,
    tk_float32 = 36,
    tk_float64 = 37,
    tk_datetime = 38,
    tk_guid = 39,
    tk_text = 40,
    tk_blob = 41,
    tk_null = 42,
};

struct token {
    int32_t kind = tk_none;
    const char* first = nullptr;
    const char* end = nullptr;
    int32_t parameter = -1;  // the marker's number among the statement's "?" markers

    // Identifiers, numbers and strings: NUL-terminated inside the statement's copy.
    const char* text() const noexcept { return first; }
};

struct column_definition {
    token name;
    token type;
    uint32_t maxLength = 0;
    bool nullable = false;
};

struct index_definition {
    token column;
    bool unique = false;
    bool ascending = true;
};

struct parsed_statement {
    int32_t kind = tk_none;
    token first;
    std::vector<token> tables;
    std::vector<token> columns;
    std::vector<token> values;
    std::vector<column_definition> columnDefinitions;
    std::vector<index_definition> indexDefinitions;
    token whereColumn;
    token whereOperator;
    token whereValue;
    int32_t parameterCount = 0;
};

// Parses the statement's own copy of the text, writing a NUL after every
// identifier, number and string inside it; the tokens point into `text`.
parsed_statement parse_sql(std::string& text);

}  // namespace ko::ese
