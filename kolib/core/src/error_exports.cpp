// The error-record exports: the main program records its own failures here.
#include "error_object.h"
#include "kocore/error.h"

KO_API HRESULT Ko_SetError(HRESULT code, Ko::IError** out)
{
    return Vu::SetError(code, out);
}

KO_API HRESULT Ko_SetErrorEx(HRESULT code, UINT category, Ko::IError* detail, Ko::IError** out)
{
    return Vu::SetErrorEx(code, category, detail, out);
}

KO_API HRESULT Ko_GetError(Ko::IError** out)
{
    // A null out is itself recorded as an error.
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = nullptr;
    // The result is cleared beforehand, so without a record the caller gets S_OK and null.
    if (Vu::ErrorRecord* record = Vu::GetErrorRecord())
        *out = Vu::Error::Snapshot(*record);
    return S_OK;
}
