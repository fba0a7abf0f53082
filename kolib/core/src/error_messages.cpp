// Message texts of recorded codes, by category, and the Windows error category.
#include <cstdio>

#include "kocore/dicom_error_category.h"
#include "kocore/error.h"
#include "kocore/strings.h"
#include "platform/com.h"
#include "platform/win_error.h"

namespace {

struct HresultText {
    HRESULT code;
    const char* text;
};

// HRESULTs outside the Win32 facility that the library itself returns.
constexpr HresultText kHresultTexts[] = {
    {E_NOTIMPL, "Not implemented\r\n"},
    {E_NOINTERFACE, "No such interface supported\r\n"},
    {E_POINTER, "Invalid pointer\r\n"},
    {E_ABORT, "Operation aborted\r\n"},
    {E_FAIL, "Unspecified error\r\n"},
    {E_UNEXPECTED, "Catastrophic failure\r\n"},
    {E_BOUNDS, "The operation attempted to access data outside the valid range\r\n"},
    {STG_E_INVALIDFUNCTION, "Unable to perform requested operation.\r\n"},
    {STG_E_INVALIDPOINTER, "Invalid pointer error.\r\n"},
};

// Takes plain Win32 codes as well as HRESULTs: 5 is used as it stands, and 0x80070005 is cut to
// its low 16 bits, again 5.
std::string SystemText(HRESULT code)
{
    DWORD win32 = static_cast<DWORD>(code);
    if (code < 0) {
        // Must come before the facility test, which would turn codes such as E_NOTIMPL
        // (0x80004001) into "unknown error".
        for (const HresultText& entry : kHresultTexts)
            if (entry.code == code)
                return entry.text;
        if ((static_cast<DWORD>(code) & 0xFFFF0000u) != 0x80070000u)
            return "unknown error";
        win32 = static_cast<DWORD>(code) & 0xFFFFu;
    }
    std::string text = qm::platform::FormatSystemMessage(win32);
    // A placeholder text that starts this way is replaced, so codes without a message read the
    // same on both paths.
    if (text.rfind("Unknown error (", 0) == 0)
        return "unknown error";
    return text;
}

class Win32Category : public std::error_category {
public:
    const char* name() const noexcept override { return "system"; }
    std::string message(int code) const override { return SystemText(code); }
};

}  // namespace

namespace Vu {

std::string ErrorMessageText(HRESULT code, UINT category)
{
    switch (category) {
    case Ko::ErrorCategorySystem:
        return SystemText(code);
    case Ko::ErrorCategoryDicom:
        return ko::dicom::dicom_error_text(code);
    case Ko::ErrorCategoryDimse:
        return ko::dicom::dimse_status_text(code);
    case Ko::ErrorCategoryAssociation:
        return ko::dicom::association_error_text(code);
    // Any other category has no texts of its own: 0 is "Success", the rest are shown in signed
    // decimal, such as "Error -5".
    default: {
        if (code == 0)
            return "Success";
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "Error %d", static_cast<int>(code));
        return buffer;
    }
    }
}

// Building the text may throw, and this function is noexcept, so an exception becomes a recorded
// E_OUTOFMEMORY and a null result.
KoString* FormatErrorMessage(HRESULT code, UINT category) noexcept
{
    try {
        return NewString(ErrorMessageText(code, category));
    } catch (...) {
        SetError(E_OUTOFMEMORY);
        return nullptr;
    }
}

}  // namespace Vu

namespace ko {

// One object for the whole process, since error codes compare their categories by address.
const std::error_category& win32_category() noexcept
{
    static const Win32Category category;
    return category;
}

// The HRESULT is stored unreduced, so a handler gets it back from code().value().
void throw_system_error(HRESULT code)
{
    throw std::system_error(static_cast<int>(code), win32_category());
}

}  // namespace ko
