/*
 * Turns the port into the service string the IPv4 resolver is given, beside the host.
 */
#include "endpoint.h"

#include <cstdio>

namespace ko::net {

Vu::SocketAddress& resolve_uri_endpoint(const uri_parts& uri, Vu::SocketAddress& out)
{
    int32_t port = uri.port;
    if (port <= 0)
        port = default_port(uri);
    if (port <= 0) {
        out = Vu::SocketAddress{};  // family 0: no usable port
        return out;
    }
    char service[16];
    // An int32_t needs at most 11 characters and the terminator, so 16 bytes suffice.
    std::snprintf(service, sizeof service, "%d", port);
    out = Vu::ResolveIPv4(uri.host.c_str(), service);
    return out;
}

}  // namespace ko::net
