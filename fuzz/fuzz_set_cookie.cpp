// Arbitrary bytes as a server's "Set-Cookie" value: every cookie found has a
// name and a value that hold no "\" and no ";", the separators of the form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "http_request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string value(reinterpret_cast<const char*>(data), size);
    for (const ko::net::received_cookie& cookie : ko::net::parse_set_cookie(value)) {
        if (cookie.name.find('\\') != std::string::npos || cookie.value.find('\\') != std::string::npos ||
            cookie.value.find(';') != std::string::npos || cookie.name.size() > size || cookie.value.size() > size)
            std::abort();
    }
    return 0;
}
