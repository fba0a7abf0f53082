// The socket address of a parsed URI.
#pragma once

#include "identifiers.h"
#include "uri_scheme.h"

namespace ko::net {

// Resolves the URI's host (IPv4) with its explicit port, else its scheme's
// default port, into out and returns out. Without either port out is the
// empty address (family 0) and nothing is resolved. A host that cannot be
// resolved raises the resolver's system error.
Vu::SocketAddress& resolve_uri_endpoint(const uri_parts& uri, Vu::SocketAddress& out);

}  // namespace ko::net
