// Percent encoding and decoding of byte strings for URIs and HTTP requests.
#pragma once

#include <cstddef>
#include <string>

namespace ko {

// Letters, digits and "-", ".", "_", "~" stay; every other byte is "%XX"
// (upper-case hexadecimal). Null or empty input gives an empty string.
std::string url_encode(const char* bytes, size_t count);

// "%" and the two bytes after it become one byte; all else is copied, "+"
// too. A "%" without two more bytes is copied as it stands. Null input, or
// input whose first byte is NUL, gives an empty string.
std::string url_decode(const char* bytes, size_t count);

// The length url_encode would give: 1 per unreserved byte, 3 per other.
size_t url_encoded_length(const char* bytes, size_t count);

}  // namespace ko
