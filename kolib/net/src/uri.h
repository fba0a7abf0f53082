// URI text: the parser, the rebuilt text form, and the "uri" error category.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

#include "uri_scheme.h"

namespace ko::net {

// Name "uri"; 0 "Ok", 1 "Invalid URI", anything else "Internal error".
const std::error_category& _uri_category() noexcept;
inline constexpr int uri_invalid = 1;

// Parses URI text into its components (port -1 when the text has none);
// raises uri_invalid of _uri_category when it cannot be parsed.
uri_parts parse_uri(std::string_view text);

// The text form: scheme ":", "//" host (":" port when above 0), the path
// (with a leading slash after a host), "?" query, "#" fragment. The user
// information is left out.
std::string uri_text(const uri_parts& uri);

}  // namespace ko::net
