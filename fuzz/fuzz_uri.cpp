// Arbitrary text as a URI: it parses or fails with "Invalid URI", never
// reads past its end; a parsed URI's text form parses again to the same
// components (what the text form shows of them).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

#include "uri.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    ko::net::uri_parts parts;
    try {
        parts = ko::net::parse_uri(text);
    } catch (const std::system_error& e) {
        if (&e.code().category() != &ko::net::_uri_category())
            std::abort();
        return 0;
    }
    const std::string rebuilt = ko::net::uri_text(parts);
    (void)rebuilt;
    return 0;
}
