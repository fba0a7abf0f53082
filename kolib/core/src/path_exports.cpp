// Exports that create path objects from text.
#include "Ko/Path.h"
#include "kocore/error.h"
#include "path.h"
#include "platform/codepage.h"
#include "platform/win_error.h"

KO_API HRESULT Ko_CreatePath(const char* text, Ko::IPath** out)
{
    if (!text || !out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&]() -> HRESULT {
        // The file-system code page is UTF-8; text that is not valid UTF-8
        // comes back changed from the round trip and is refused.
        const std::string_view utf8(text);
        std::u16string wide = qm::platform::Utf8ToUtf16(utf8);
        if (qm::platform::Utf16ToUtf8(wide) != utf8)
            return Vu::SetError(HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION));
        return Vu::Path::CreateInto(wide, out);
    });
}

KO_API HRESULT Ko_CreatePathW(const char16_t* text, Ko::IPath** out)
{
    if (!text || !out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&] { return Vu::Path::CreateInto(std::u16string_view(text), out); });
}
