// The identifier exports.
#include "Ko/Identifiers.h"
#include "identifiers.h"
#include "kocore/error.h"
#include "kocore/strings.h"
#include "uid.h"

// *out receives the new string; when the string cannot be made, *out is set to null and the result
// is E_OUTOFMEMORY.
KO_API HRESULT Ko_MakeUniqueId(KoString** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&] {
        *out = Vu::NewString(std::string_view(Vu::MakeRandomName()));
        return *out ? S_OK : E_OUTOFMEMORY;
    });
}

KO_API HRESULT Ko_CreateDicomUid(KoString* root, KoString** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&] {
        // A null root leaves this disengaged, which reaches MakeDicomUid as a request for the
        // organisation root.
        std::optional<std::string_view> rootText;
        if (root)
            rootText = Vu::StringView(root);
        *out = Vu::NewString(std::string_view(Vu::CreateDicomUid(rootText)));
        return *out ? S_OK : E_OUTOFMEMORY;
    });
}
