// HTTP header fields, responses and body parts.
#pragma once

#include "Ko/Credentials.h"
#include "Ko/Error.h"
#include "Ko/Handle.h"
#include "Ko/Net.h"
#include "Ko/String.h"

namespace Ko::Http {

// An ordered list of (name, value) fields; names compare byte for byte.
struct IHttpHeaders : IUnknown {
    static constexpr GUID IID = {0xB5F5123B, 0xBBB8, 0x4015, {0x91, 0xBE, 0x58, 0xBB, 0xC5, 0x3F, 0x22, 0xF9}};
    using BaseInterface = IUnknown;

    virtual HRESULT AddHeader(KoString* name, KoString* value) = 0;
    // 1 when absent.
    virtual HRESULT GetHeader(KoString* name, KoString** value) = 0;
    // A parameter ("boundary" in "multipart/mixed; boundary=abc"); 1 when absent.
    virtual HRESULT GetHeaderParameter(KoString* name, KoString* parameter, KoString** value) = 0;
    // The count itself.
    virtual HRESULT GetHeaderCount() = 0;
    // E_BOUNDS past the end.
    virtual HRESULT GetHeaderAt(UINT index, KoString** name, KoString** value) = 0;

protected:
    ~IHttpHeaders() = default;
};

struct IContent : IHttpHeaders {
    static constexpr GUID IID = {0x7FD4E8DE, 0xCF20, 0x4BD4, {0xB8, 0x61, 0xA8, 0x90, 0xDE, 0x30, 0x6A, 0x6E}};
    using BaseInterface = IHttpHeaders;

    // Size always set; the address only when there are bytes.
    virtual HRESULT GetData(const BYTE** data, UINT* size) = 0;

protected:
    ~IContent() = default;
};

struct IResponse : IHttpHeaders {
    static constexpr GUID IID = {0x765E1E93, 0x437D, 0x4594, {0x9B, 0xB2, 0x02, 0xBF, 0xA4, 0x51, 0xDE, 0x49}};
    using BaseInterface = IHttpHeaders;

    virtual HRESULT GetStatusCode() = 0;
    virtual HRESULT GetReasonPhrase(KoString** out) = 0;
    virtual HRESULT GetContentCount() = 0;
    virtual HRESULT GetContent(UINT index, IContent** out) = 0;

protected:
    ~IResponse() = default;
};

// One connection to one host and the message being built on it; also a
// Ko::Net::ISocket (its connect, close and handle).
struct IRequest : IHttpHeaders {
    static constexpr GUID IID = {0xB3236B90, 0x90F7, 0x41F7, {0x8A, 0x52, 0xC1, 0x11, 0xA6, 0x08, 0x56, 0xA3}};
    using BaseInterface = IHttpHeaders;

    virtual HRESULT GetUri(Net::IUri** out) = 0;
    // 1 when none are set.
    virtual HRESULT GetCredentials(ICredentials** out) = 0;
    // Null drops them; network, integrated or OAuth credentials only.
    virtual HRESULT SetCredentials(IUnknown* credentials) = 0;
    // A body part with a copy of the bytes, its type and its length.
    virtual HRESULT AddContent(KoString* contentType, const void* data, UINT size, IContent** out) = 0;
    // With readAll false it returns after the head; ReadContent brings the body.
    virtual HRESULT Send(KoString* method, KoString* target, BOOL readAll, IResponse** out) = 0;
    // The next body part of the pending response (none at its end).
    virtual HRESULT ReadContent(IContent** out) = 0;
    // Hands the connection back to the session, or shuts it without one.
    virtual HRESULT Close() = 0;

protected:
    ~IRequest() = default;
};

// Hands out requests and keeps idle connections and cookies per host name.
struct ISession : IUnknown {
    static constexpr GUID IID = {0x3377E87E, 0x9F9D, 0x434B, {0x8F, 0xA6, 0x1C, 0xAE, 0x65, 0x69, 0xC8, 0xEA}};
    using BaseInterface = IUnknown;

    virtual HRESULT CreateRequest(Net::IUri* uri, IRequest** out) = 0;
    // Shuts every idle connection and forgets every cookie; not while others use it.
    virtual HRESULT Reset() = 0;

protected:
    ~ISession() = default;
};

using Content = Handle<IContent>;

}  // namespace Ko::Http

// A session whose requests carry the user-agent text (none gives an empty one).
KO_API HRESULT Ko_CreateHttpSession(KoString* userAgent, Ko::Http::ISession** out);
// A request on a private session with an empty user-agent text.
KO_API HRESULT Ko_CreateHttpRequest(Ko::Net::IUri* uri, Ko::Http::IRequest** out);
