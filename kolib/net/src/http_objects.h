// Vu::Http::Response and Vu::Http::Content: what the response reader fills
// and callers read through Ko::Http::IResponse and Ko::Http::IContent.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Ko/Http.h"
#include "kocore/object.h"

namespace ko::net {

struct header_list {
    std::vector<std::pair<std::string, std::string>> fields;

    const std::string* find(const std::string& name) const noexcept;
    // As the reader stores a field: a repeated name gets "\" and the value appended.
    void merge(const std::string& name, const std::string& value);
};

// The parameter's value inside a field value; false when absent.
bool header_parameter(const std::string& value, const std::string& parameter, std::string& out);

}  // namespace ko::net

namespace Vu::Http {

// The IHttpHeaders operations over one header list, shared by both objects.
template <class Base>
class HeaderFace : public Base {
public:
    HRESULT AddHeader(KoString* name, KoString* value) override;
    HRESULT GetHeader(KoString* name, KoString** value) override;
    HRESULT GetHeaderParameter(KoString* name, KoString* parameter, KoString** value) override;
    HRESULT GetHeaderCount() override { return static_cast<HRESULT>(headers.fields.size()); }
    HRESULT GetHeaderAt(UINT index, KoString** name, KoString** value) override;

    ko::net::header_list headers;
};

class Content final : public Ko::Object<Content, HeaderFace<Ko::Http::IContent>> {
public:
    static Content* Create() noexcept { return new Content(); }
    HRESULT GetData(const BYTE** data, UINT* size) override;

    std::vector<std::uint8_t> bytes;

private:
    Content() noexcept = default;
};

class Response final : public Ko::Object<Response, HeaderFace<Ko::Http::IResponse>> {
public:
    static Response* Create() noexcept { return new Response(); }

    HRESULT GetStatusCode() override { return static_cast<HRESULT>(status); }
    HRESULT GetReasonPhrase(KoString** out) override;
    HRESULT GetContentCount() override { return static_cast<HRESULT>(parts.size()); }
    HRESULT GetContent(UINT index, Ko::Http::IContent** out) override;

    // A new, empty body part at the end (raises when it cannot be allocated).
    Content& AddPart();

    int version = 0;
    int status = 0;
    std::string reason;
    std::vector<Ko::Handle<Content>> parts;

private:
    Response() noexcept = default;
};

}  // namespace Vu::Http
