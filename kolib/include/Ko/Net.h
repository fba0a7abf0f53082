// URIs and network endpoints.
#pragma once

#include "Ko/Error.h"
#include "Ko/Handle.h"
#include "Ko/Path.h"
#include "Ko/String.h"
#include "Ko/Variant.h"

struct sockaddr;

namespace Ko::Net {

struct IEndpoint : IUnknown {
    static constexpr GUID IID = {0x22B7A7E7, 0xEA7A, 0x4161, {0xAA, 0xCC, 0x8F, 0xCF, 0x3C, 0xCB, 0x58, 0xD8}};
    using BaseInterface = IUnknown;

    // The first 16 bytes of the socket address (the whole IPv4 form).
    virtual HRESULT GetAddress(BYTE* out) = 0;
    // Flags: 0x1 numeric "host:port", 0x2 names ("host:port" or
    // "service://host"), neither: the host name alone.
    virtual HRESULT ToString(UINT flags, KoString** out) = 0;

protected:
    ~IEndpoint() = default;
};

inline constexpr UINT EndpointNumeric = 0x1;
inline constexpr UINT EndpointNames = 0x2;

// A parsed URI; the getters answer 1 when the component is empty.
struct IUri : IUnknown {
    static constexpr GUID IID = {0x3DC598A8, 0x1C50, 0x4FAA, {0xA5, 0x31, 0xD1, 0x2D, 0xB4, 0xF4, 0xA1, 0x6D}};
    using BaseInterface = IUnknown;

    virtual HRESULT GetScheme(KoString** out) = 0;
    virtual HRESULT GetHost(KoString** out) = 0;
    // -1 when the text named none, 0 when parts without a port built it.
    virtual HRESULT GetPort(INT* out) = 0;
    virtual HRESULT GetPath(KoString** out) = 0;
    virtual HRESULT GetQuery(KoString** out) = 0;
    virtual HRESULT GetFragment(KoString** out) = 0;
    virtual HRESULT ToString(KoString** out) = 0;
    // Host and port (or the scheme's default port) resolved to IPv4.
    virtual HRESULT GetEndpoint(IEndpoint** out) = 0;
    virtual HRESULT Clone(IUri** out) = 0;

protected:
    ~IUri() = default;
};

using Uri = Handle<IUri>;
using Endpoint = Handle<IEndpoint>;

}  // namespace Ko::Net

// A parse failure is code 1 of the "uri" category ("Invalid URI").
KO_API HRESULT Ko_CreateUri(KoString* text, Ko::Net::IUri** out);
KO_API HRESULT Ko_CreateUriFromParts(KoString* scheme, KoString* host, INT port, KoString* path, KoString* query,
                                     KoString* fragment, Ko::Net::IUri** out);
// The first IPv4 address of host and port.
KO_API HRESULT Ko_ResolveAddress(KoString* host, INT port, Ko::Net::IEndpoint** out);
KO_API HRESULT Ko_MakeEndpoint(const sockaddr* address, Ko::Net::IEndpoint** out);
