// Vu::Net::Uri and Vu::Net::Endpoint: the immutable URI and endpoint objects.
#pragma once

#include "Ko/Net.h"
#include "identifiers.h"
#include "kocore/object.h"
#include "uri_scheme.h"

namespace Vu::Net {

class Endpoint final : public Ko::Object<Endpoint, Ko::Net::IEndpoint> {
public:
    static constexpr GUID ClassId = {0x33216319, 0x9E56, 0x4603, {0xB9, 0x15, 0xF5, 0xA8, 0xA4, 0xAA, 0xD8, 0x91}};

    // A copy of the address (16 bytes of IPv4, 28 of IPv6, nothing of other
    // families); null with E_OUTOFMEMORY recorded.
    static Endpoint* Create(const Vu::SocketAddress& address) noexcept;

    HRESULT QueryInterface(const GUID& iid, void** out) override;
    HRESULT GetAddress(BYTE* out) override;
    HRESULT ToString(UINT flags, KoString** out) override;

    const Vu::SocketAddress& Address() const noexcept { return m_address; }

private:
    explicit Endpoint(const Vu::SocketAddress& address) noexcept : m_address(address) {}
    Vu::SocketAddress m_address;
};

class Uri final : public Ko::Object<Uri, Ko::Net::IUri, Ko::ICloneable, Ko::IComparable> {
public:
    static constexpr GUID ClassId = {0x07A0680D, 0xF625, 0x4215, {0xB3, 0xF0, 0x44, 0x54, 0x53, 0x18, 0x21, 0x99}};

    static Uri* Create(ko::net::uri_parts parts) noexcept;

    HRESULT QueryInterface(const GUID& iid, void** out) override;
    HRESULT GetScheme(KoString** out) override { return Text(m_parts.scheme, out); }
    HRESULT GetHost(KoString** out) override { return Text(m_parts.host, out); }
    HRESULT GetPort(INT* out) override;
    HRESULT GetPath(KoString** out) override { return Text(m_parts.path, out); }
    HRESULT GetQuery(KoString** out) override { return Text(m_parts.query, out); }
    HRESULT GetFragment(KoString** out) override { return Text(m_parts.fragment, out); }
    HRESULT ToString(KoString** out) override;
    HRESULT GetEndpoint(Ko::Net::IEndpoint** out) override;
    HRESULT Clone(Ko::Net::IUri** out) override;
    HRESULT Clone(const GUID& iid, void** out) override;
    LONG CompareTo(IUnknown* other) override;

    const ko::net::uri_parts& Parts() const noexcept { return m_parts; }
    const std::string& Text() const noexcept { return m_text; }

private:
    Uri(ko::net::uri_parts parts, std::string text) noexcept : m_parts(std::move(parts)), m_text(std::move(text)) {}
    static HRESULT Text(const std::string& component, KoString** out);

    ko::net::uri_parts m_parts;
    std::string m_text;
};

}  // namespace Vu::Net
