// Percent-encoding exports.
#include "Ko/CodePage.h"
#include "kocore/error.h"
#include "kocore/strings.h"
#include "url_encoding.h"

namespace {

// Shared body of both exports. Text must not be null even when length is 0, and the converted
// bytes are passed on with their size rather than up to a NUL.
template <class Convert>
HRESULT ConvertText(const char* text, UINT length, KoString** out, Convert convert) noexcept
{
    if (!text || !out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&] {
        const std::string converted = convert(text, length);
        // A local receives the new string, so *out keeps its old value when Ko_CreateString fails.
        KoString* result = nullptr;
        const HRESULT made = Ko_CreateString(converted.data(), static_cast<UINT>(converted.size()), &result);
        if (FAILED(made))
            return made;
        *out = result;
        return S_OK;
    });
}

}  // namespace

KO_API HRESULT Ko_UrlEncode(const char* text, UINT length, KoString** out)
{
    return ConvertText(text, length, out, ko::url_encode);
}

KO_API HRESULT Ko_UrlDecode(const char* text, UINT length, KoString** out)
{
    return ConvertText(text, length, out, ko::url_decode);
}
