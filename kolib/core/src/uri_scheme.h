// The parsed form of a URI and the default ports of URI schemes.
#pragma once

#include <cstdint>
#include <string>

namespace ko::net {

struct uri_parts {
    std::string scheme;  // as parsed; may be empty
    std::string user_info;
    std::string host;  // host name or address text
    int32_t port = 0;  // the explicit port; 0 or less means none
    std::string path;
    std::string query;
    std::string fragment;
};

// The default port of the URI's scheme, or 0 for an empty or unknown scheme.
// Schemes are told apart by ko::hash_name alone, so case and punctuation do
// not matter ("HTTPS", "h.t.t.p.s").
int32_t default_port(const uri_parts& uri) noexcept;

}  // namespace ko::net
