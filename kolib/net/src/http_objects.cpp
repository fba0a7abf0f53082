#include "http_objects.h"

#include <new>

#include "kocore/error.h"
#include "kocore/strings.h"
#include "security_status.h"

namespace ko::net {

const std::string* header_list::find(const std::string& name) const noexcept
{
    for (const auto& field : fields)
        if (field.first == name)
            return &field.second;
    return nullptr;
}

void header_list::merge(const std::string& name, const std::string& value)
{
    for (auto& field : fields) {
        if (field.first == name) {
            field.second = field.second.empty() ? value : field.second + "\\" + value;
            return;
        }
    }
    fields.emplace_back(name, value);
}

bool header_parameter(const std::string& value, const std::string& parameter, std::string& out)
{
    const std::size_t at = value.find(parameter);
    if (at == std::string::npos)
        return false;
    std::size_t equals = value.find('=', at + parameter.size());
    if (equals == std::string::npos)
        return false;
    std::size_t start = equals + 1;
    while (start < value.size() && (value[start] == ' ' || value[start] == '\t'))
        ++start;
    if (start >= value.size())
        return false;
    if (value[start] == '"') {
        if (start + 1 >= value.size())
            return false;
        const std::size_t close = value.find('"', start + 1);
        out = value.substr(start + 1, close == std::string::npos ? std::string::npos : close - start - 1);
        return true;
    }
    std::size_t end = value.find(';', start);
    if (end == std::string::npos)
        end = value.size();
    while (end > start && (value[end - 1] == ' ' || value[end - 1] == '\t'))
        --end;
    out = value.substr(start, end - start);
    return true;
}

}  // namespace ko::net

namespace Vu::Http {

namespace {

std::string TextOf(KoString* string) { return std::string(Vu::StringView(string)); }

HRESULT Hand(const std::string& text, KoString** out)
{
    KoString* made = nullptr;
    const HRESULT result = Ko_CreateString(text.data(), static_cast<UINT>(text.size()), &made);
    if (FAILED(result))
        return result;
    *out = made;
    return S_OK;
}

}  // namespace

template <class Base>
HRESULT HeaderFace<Base>::AddHeader(KoString* name, KoString* value)
{
    return ko::net::guarded([&] {
        headers.fields.emplace_back(TextOf(name), TextOf(value));
        return S_OK;
    });
}

template <class Base>
HRESULT HeaderFace<Base>::GetHeader(KoString* name, KoString** value)
{
    if (!value)
        return Vu::SetError(E_INVALIDARG);
    const std::string* found = headers.find(TextOf(name));
    if (!found)
        return 1;
    return Hand(*found, value);
}

template <class Base>
HRESULT HeaderFace<Base>::GetHeaderParameter(KoString* name, KoString* parameter, KoString** value)
{
    if (!value)
        return Vu::SetError(E_INVALIDARG);
    const std::string* found = headers.find(TextOf(name));
    std::string text;
    if (!found || !ko::net::header_parameter(*found, TextOf(parameter), text))
        return 1;
    return Hand(text, value);
}

template <class Base>
HRESULT HeaderFace<Base>::GetHeaderAt(UINT index, KoString** name, KoString** value)
{
    if (!name || !value)
        return Vu::SetError(E_INVALIDARG);
    if (index >= headers.fields.size())
        return Vu::SetError(static_cast<HRESULT>(0x8000000B));  // E_BOUNDS
    KoString* n = nullptr;
    const HRESULT made = Hand(headers.fields[index].first, &n);
    if (FAILED(made))
        return made;
    const HRESULT second = Hand(headers.fields[index].second, value);
    if (FAILED(second)) {
        Ko_FreeString(n);
        return second;
    }
    *name = n;
    return S_OK;
}

template class HeaderFace<Ko::Http::IContent>;
template class HeaderFace<Ko::Http::IResponse>;
template class HeaderFace<Ko::Http::IRequest>;

HRESULT Content::GetData(const BYTE** data, UINT* size)
{
    if (!size)
        return Vu::SetError(E_INVALIDARG);
    *size = static_cast<UINT>(bytes.size());
    if (!bytes.empty() && data)
        *data = bytes.data();
    return S_OK;
}

HRESULT Response::GetReasonPhrase(KoString** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return Hand(reason, out);
}

HRESULT Response::GetContent(UINT index, Ko::Http::IContent** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    if (index >= parts.size())
        return Vu::SetError(static_cast<HRESULT>(0x8000000B));
    parts[index]->AddRef();
    *out = parts[index].Get();
    return S_OK;
}

Content& Response::AddPart()
{
    Content* part = Content::Create();
    if (!part)
        throw std::bad_alloc();
    parts.emplace_back(part);
    part->Release();
    return *part;
}

}  // namespace Vu::Http
