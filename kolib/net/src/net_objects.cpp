// URIs, endpoints and their exports.
#include "net_objects.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <new>

#include <fmt/format.h>

#include "endpoint.h"
#include "kocore/cloneable.h"
#include "kocore/strings.h"
#include "platform/winsock_error.h"
#include "security_status.h"
#include "uri.h"

namespace {

// Leaves the caller's pointer untouched when the string cannot be made.
HRESULT MakeString(const std::string& text, KoString** out)
{
    KoString* made = nullptr;
    const HRESULT result = Ko_CreateString(text.data(), static_cast<UINT>(text.size()), &made);
    if (FAILED(result))
        return result;
    *out = made;
    return S_OK;
}

std::string NetObjectTextOf(KoString* string) { return std::string(Vu::StringView(string)); }

// getnameinfo into a 260-byte host buffer, once more into 1025 bytes when
// the first is too small; empty texts when it cannot.
void NameInfo(const Vu::SocketAddress& address, int flags, std::string& host, std::string& service)
{
    // The sizes of the IPv4 and IPv6 socket addresses. For another family the length is 0,
    // getnameinfo fails and both texts stay as the caller passed them.
    const socklen_t length = address.base.sa_family == AF_INET ? 16 : address.base.sa_family == AF_INET6 ? 28 : 0;
    char serviceBuffer[32] = {};
    char small[260] = {};
    int result = getnameinfo(&address.base, length, small, sizeof small, serviceBuffer, sizeof serviceBuffer, flags);
    if (result == EAI_OVERFLOW) {
        char large[1025] = {};
        result = getnameinfo(&address.base, length, large, sizeof large, serviceBuffer, sizeof serviceBuffer, flags);
        if (result == 0) {
            host = large;
            service = serviceBuffer;
        }
        return;
    }
    if (result == 0) {
        host = small;
        service = serviceBuffer;
    }
}

// Tells whether a service text is a decimal number from 1 to 4294967295: "8080" is, while "http",
// "0" and an empty text are not.
bool IsNumber(const std::string& text)
{
    if (text.empty())
        return false;
    unsigned long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned long>(c - '0');
        // Checked after each digit, so a long run of digits returns before the value can wrap in
        // 64 bits.
        if (value > 0xFFFFFFFF)
            return false;
    }
    return value != 0;
}

}  // namespace

namespace Vu::Net {

// Copies just the bytes that belong to the family; any other family leaves the address all zero,
// which ToString later reports as not found.
Endpoint* Endpoint::Create(const Vu::SocketAddress& address) noexcept
{
    Vu::SocketAddress copy{};
    if (address.base.sa_family == AF_INET)
        std::memcpy(&copy, &address, 16);
    else if (address.base.sa_family == AF_INET6)
        std::memcpy(&copy, &address, 28);
    return new Endpoint(copy);
}

HRESULT Endpoint::QueryInterface(const GUID& iid, void** out)
{
    // Asking for ClassId yields the concrete object instead of an interface. The reference added
    // here is the caller's to release.
    if (out && Ko::SameId(iid, ClassId)) {
        AddRef();
        *out = this;
        return S_OK;
    }
    return QueryObject(iid, out, true);
}

HRESULT Endpoint::GetAddress(BYTE* out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    // The caller's buffer must have room for 16 bytes, the size of an IPv4 socket address.
    std::memcpy(out, &m_address, 16);
    return S_OK;
}

// The numeric flag wins when both flags are set; with neither, the text is the host alone, without
// a port. Without the numeric flag getnameinfo may ask a name server, so the call can block.
HRESULT Endpoint::ToString(UINT flags, KoString** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return ko::net::guarded([&] {
        std::string host;
        std::string service;
        std::string text;
        if (flags & Ko::Net::EndpointNumeric) {
            NameInfo(m_address, NI_NUMERICHOST | NI_NUMERICSERV, host, service);
            text = !host.empty() && !service.empty() ? host + ":" + service : host;
        } else if (flags & Ko::Net::EndpointNames) {
            NameInfo(m_address, 0, host, service);
            if (!host.empty() && !service.empty())
                text = IsNumber(service) ? host + ":" + service : service + "://" + host;
            else
                text = host;
        } else {
            NameInfo(m_address, 0, host, service);
            text = host;
        }
        // When the lookup gave no host, the text is built from the raw address bytes, whichever
        // flags were passed, and includes the port.
        if (text.empty()) {
            if (m_address.base.sa_family == AF_INET) {
                const auto* b = reinterpret_cast<const unsigned char*>(&m_address.v4.sin_addr);
                text = fmt::format("{}.{}.{}.{}:{}", b[0], b[1], b[2], b[3], ntohs(m_address.v4.sin_port));
            } else if (m_address.base.sa_family == AF_INET6) {
                const auto* b = reinterpret_cast<const unsigned char*>(&m_address.v6.sin6_addr);
                unsigned g[8];
                // The address is in network order, so the first byte of each pair is the high one:
                // 0x20 and 0x01 give 0x2001. Runs of zero groups are written out, not shortened to
                // "::".
                for (int i = 0; i < 8; ++i)
                    g[i] = static_cast<unsigned>(b[2 * i] << 8 | b[2 * i + 1]);
                text = fmt::format("[{:x}:{:x}:{:x}:{:x}:{:x}:{:x}:{:x}:{:x}]:{}", g[0], g[1], g[2], g[3], g[4], g[5],
                                   g[6], g[7], ntohs(m_address.v6.sin6_port));
            }
        }
        if (text.empty())
            return Vu::SetError(static_cast<HRESULT>(0x80070490));  // ERROR_NOT_FOUND
        return MakeString(text, out);
    });
}

Uri* Uri::Create(ko::net::uri_parts parts) noexcept
{
    try {
        // The text has to be built before the parts are moved from. It is kept beside them, so
        // ToString and CompareTo need not assemble it again.
        std::string text = ko::net::uri_text(parts);
        return new Uri(std::move(parts), std::move(text));
    } catch (const std::bad_alloc&) {
        Vu::SetError(E_OUTOFMEMORY);
        return nullptr;
    }
}

HRESULT Uri::QueryInterface(const GUID& iid, void** out)
{
    if (out && Ko::SameId(iid, ClassId)) {
        AddRef();
        *out = this;
        return S_OK;
    }
    return QueryObject(iid, out, true);
}

// An absent component is not an error: the result is 1 (S_FALSE), which passes a FAILED check,
// with a null string. Callers must therefore test the pointer.
HRESULT Uri::Text(const std::string& component, KoString** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    if (component.empty()) {
        *out = nullptr;
        return 1;
    }
    return MakeString(component, out);
}

HRESULT Uri::GetPort(INT* out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = m_parts.port;
    return S_OK;
}

HRESULT Uri::ToString(KoString** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return MakeString(m_text, out);
}

HRESULT Uri::GetEndpoint(Ko::Net::IEndpoint** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    // Resolves anew on each call, as nothing is kept in the object.
    return ko::net::guarded([&] {
        Vu::SocketAddress address{};
        ko::net::resolve_uri_endpoint(m_parts, address);
        *out = Endpoint::Create(address);
        return S_OK;
    });
}

HRESULT Uri::Clone(Ko::Net::IUri** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return ko::net::guarded([&] {
        *out = Uri::Create(m_parts);
        return S_OK;
    });
}

HRESULT Uri::Clone(const GUID& iid, void** out) { return Vu::CloneAsInterface<Ko::Net::IUri>(*this, iid, out); }

// Orders URIs by their whole text without regard to case, so paths that differ only in case
// compare equal. A null or an object that is not a URI gives 0x7FFFFFFF, which reads as "greater"
// and never as equal.
LONG Uri::CompareTo(IUnknown* other)
{
    if (!other)
        return 0x7FFFFFFF;
    // An object of this same class is compared through its stored text directly; another
    // implementation of IUri has to go through its ToString.
    Uri* theirs = nullptr;
    if (FAILED(other->QueryInterface(ClassId, reinterpret_cast<void**>(&theirs))) || !theirs) {
        Ko::Net::IUri* uri = nullptr;
        if (FAILED(other->QueryInterface(Ko::Net::IUri::IID, reinterpret_cast<void**>(&uri))) || !uri)
            return 0x7FFFFFFF;
        KoString* text = nullptr;
        const HRESULT got = uri->ToString(&text);
        uri->Release();
        if (FAILED(got))
            return 0x7FFFFFFF;
        // Copied first so that the KoString can be freed before the comparison returns.
        const std::string otherText = NetObjectTextOf(text);
        Ko_FreeString(text);
        return strcasecmp(m_text.c_str(), otherText.c_str());
    }
    // The comparison must come before the Release, which may drop the last reference to the text
    // being read.
    const LONG result = strcasecmp(m_text.c_str(), theirs->m_text.c_str());
    theirs->Release();
    return result;
}

}  // namespace Vu::Net

KO_API HRESULT Ko_CreateUri(KoString* text, Ko::Net::IUri** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return ko::net::guarded([&] {
        *out = Vu::Net::Uri::Create(ko::net::parse_uri(Vu::StringView(text)));
        return S_OK;
    });
}

KO_API HRESULT Ko_CreateUriFromParts(KoString* scheme, KoString* host, INT port, KoString* path, KoString* query,
                                     KoString* fragment, Ko::Net::IUri** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    // The parts are taken as given, without passing through parse_uri.
    return ko::net::guarded([&] {
        ko::net::uri_parts parts;
        parts.scheme = NetObjectTextOf(scheme);
        parts.host = NetObjectTextOf(host);
        // Zero and negative ports are both stored as 0, so -1 becomes 0 while 8080 stays.
        parts.port = port > 0 ? port : 0;
        parts.path = NetObjectTextOf(path);
        parts.query = NetObjectTextOf(query);
        parts.fragment = NetObjectTextOf(fragment);
        *out = Vu::Net::Uri::Create(std::move(parts));
        return S_OK;
    });
}

KO_API HRESULT Ko_ResolveAddress(KoString* host, INT port, Ko::Net::IEndpoint** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return ko::net::guarded([&] {
        // The resolver takes the service as text, so port 80 is passed as "80". The temporary host
        // string lives until the full expression ends, which keeps its c_str() valid during the
        // call.
        const std::string service = fmt::format("{}", port);
        const Vu::SocketAddress address = Vu::ResolveIPv4(NetObjectTextOf(host).c_str(), service.c_str());
        *out = Vu::Net::Endpoint::Create(address);
        return S_OK;
    });
}

// The family decides how much is read, so the caller must supply 16 readable bytes for IPv4 and 28
// for IPv6. The endpoint keeps its own copy, and the caller's buffer may go away afterwards.
KO_API HRESULT Ko_MakeEndpoint(const sockaddr* address, Ko::Net::IEndpoint** out)
{
    if (!out || !address)
        return Vu::SetError(E_INVALIDARG);
    Vu::SocketAddress copy{};
    if (address->sa_family == AF_INET)
        std::memcpy(&copy, address, 16);
    else if (address->sa_family == AF_INET6)
        std::memcpy(&copy, address, 28);
    *out = Vu::Net::Endpoint::Create(copy);
    return S_OK;
}
