#include "dicom_adapters/ko_error_text.h"

#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/dimse_status_text.h"
#include "utility/last_error.h"
#include "utility/translator.h"

namespace {

constexpr uint32_t kStatusTag = 0x00000900;
constexpr HRESULT kFailure = static_cast<HRESULT>(0x80004005);

}  // namespace

CString GetKoErrorText(const Ko::Error& error)
{
    if (!error)
        return CString();
    Ko::String message;
    error->GetMessage(message.ReleaseAndGetAddressOf());
    if (!message.IsEmpty())
        return qm::dicom::ToCString(message);
    CString code;
    code.Format("%d", static_cast<int>(error->GetCode()));
    return code;
}

CString GetKoLastErrorMessage()
{
    const Ko::Error error;
    if (!error || error->GetCode() == 0)
        return CString();
    return GetKoErrorText(error);
}

BOOL KoErrorTextContains(const Ko::Error& error, const char* text)
{
    CString haystack = GetKoErrorText(error);
    CString needle = text ? text : "";
    haystack.MakeUpper();
    needle.MakeUpper();
    return haystack.Find(needle) >= 0;
}

BOOL CheckDimseResponseStatus(const Ko::Dicom::Dataset& response, const Ko::Error& error)
{
    if (!response) {
        if (!error)
            return TRUE;
        OSPLastError = GetKoErrorText(error);
        return FALSE;
    }
    uint32_t status = 0xFFFF;
    int64_t value = 0;
    const Ko::Dicom::Element element = response.GetElement(kStatusTag);
    if (!!element && element.TryGetInt64(0, value))
        status = static_cast<uint32_t>(value) & 0xFFFF;
    else
        Ko_SetError(kFailure, nullptr);
    if (status == 0)
        return TRUE;
    OSPSetLastErrorFormatted("An error was reported from the server: %s", DimseStatusText(status).c_str());
    if (!!error)
        OSPLastError += GetKoErrorText(error) + " ";
    return FALSE;
}
