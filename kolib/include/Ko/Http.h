// HTTP header fields, responses and body parts.
#pragma once

#include "Ko/Error.h"
#include "Ko/Handle.h"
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

using Content = Handle<IContent>;

}  // namespace Ko::Http
