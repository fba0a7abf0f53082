// The "json" error category of the parser's failures.
#pragma once

#include <system_error>

namespace ko::json {

enum json_error : int {
    json_ok = 0,
    json_parse_error = 1,
    json_invalid_token = 2,
    json_invalid_cast = 3,
};

// One instance per process, made on first use.
const std::error_category& json_category() noexcept;

[[noreturn]] void throw_json_error(json_error code);

}  // namespace ko::json
