// Errors of the shared library: result codes, the categories that explain a
// code, the error object, and the thread's error record exports.
#pragma once

#include <cstddef>

#include "Ko/Handle.h"
#include "Ko/String.h"

namespace Ko {

// Says which table explains a recorded code.
enum ErrorCategory : UINT {
    ErrorCategoryPlain = 0,             // any number; exceptions of other kinds
    ErrorCategorySystem = 0x10000,      // a Windows error code or an HRESULT
    ErrorCategoryDicom = 0x20000,       // a DICOM error number
    ErrorCategoryDimse = 0x20001,       // a DIMSE status word
    ErrorCategoryAssociation = 0x20002  // an association or service failure number
};

// A snapshot of a thread's error record.
struct IError : IUnknown {
    static constexpr GUID IID = {0x60888365, 0x1709, 0x4D8A, {0xB4, 0x8B, 0x9E, 0x1B, 0xC9, 0x34, 0x9A, 0xE5}};
    using BaseInterface = IUnknown;

    virtual HRESULT GetCode() = 0;
    // Always 0; out receives a new library string that the caller frees.
    virtual HRESULT GetMessage(KoString** out) = 0;
    virtual UINT GetCategory() = 0;
    // The inner error that caused this one, when there is one.
    virtual HRESULT GetDetail(IError** out) = 0;

protected:
    ~IError() = default;
};

}  // namespace Ko

// Records code with the system category (clearing exception and detail); with
// out, a snapshot is stored there. Returns the code.
KO_API HRESULT Ko_SetError(HRESULT code, Ko::IError** out);

// Records code, category and an optional inner error; with out, a snapshot.
// Returns E_FAIL whatever code was recorded.
KO_API HRESULT Ko_SetErrorEx(HRESULT code, UINT category, Ko::IError* detail, Ko::IError** out);

// A snapshot of the calling thread's record (code 0 when nothing was recorded).
KO_API HRESULT Ko_GetError(Ko::IError** out);

namespace Ko {

// Holder of an error object; default construction takes a snapshot of the
// calling thread's error record (empty when no record exists).
class Error : public Handle<IError> {
public:
    Error() noexcept { Ko_GetError(ReleaseAndGetAddressOf()); }
    Error(std::nullptr_t) noexcept {}
    explicit Error(IError* error) noexcept : Handle<IError>(error) {}
};

}  // namespace Ko
