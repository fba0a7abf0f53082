// The thread's error record and the operations that record into it.
#include <new>

#include "error_object.h"
#include "kocore/dicom_error_category.h"
#include "kocore/error.h"
#include "platform/win_error.h"

namespace Vu {
namespace {

// One record per thread, made on first use. It is freed when its thread ends
// (a thread pool's many short-lived threads must not leak one record each);
// afterwards the thread has no record and recording falls back to the
// thread's system error value.
struct RecordSlot {
    ErrorRecord* record = nullptr;
    bool ended = false;

    ~RecordSlot()
    {
        ended = true;
        ErrorRecord* dying = record;
        record = nullptr;
        delete dying;
    }
};

thread_local RecordSlot t_slot;

void StoreSnapshot(const ErrorRecord& record, Ko::IError** out) noexcept
{
    if (out)
        *out = Error::Snapshot(record);  // null when it cannot be allocated
}

}  // namespace

ErrorRecord* GetErrorRecord() noexcept
{
    RecordSlot& slot = t_slot;
    if (slot.ended)
        return nullptr;
    if (!slot.record)
        slot.record = new (std::nothrow) ErrorRecord();
    return slot.record;
}

HRESULT RecordedCode() noexcept
{
    const ErrorRecord* record = GetErrorRecord();
    return record ? record->code : E_FAIL;
}

HRESULT SetError(HRESULT code, Ko::IError** out) noexcept
{
    ErrorRecord* record = GetErrorRecord();
    if (!record) {
        SetLastError(static_cast<DWORD>(code));
        return code;
    }
    Ko::Handle<Ko::IError> oldDetail = std::move(record->detail);
    record->code = code;
    record->category = Ko::ErrorCategorySystem;
    record->exception = nullptr;
    StoreSnapshot(*record, out);
    return code;
}

HRESULT SetErrorEx(HRESULT code, UINT category, Ko::IError* detail, Ko::IError** out) noexcept
{
    ErrorRecord* record = GetErrorRecord();
    if (!record) {
        SetLastError(static_cast<DWORD>(code));
        return E_FAIL;
    }
    record->code = code;
    record->category = category;
    record->exception = nullptr;
    record->detail = detail;  // the new reference is taken before the old one goes
    StoreSnapshot(*record, out);
    return E_FAIL;
}

HRESULT ClassifyException(ErrorRecord& record, const std::exception_ptr& exception, bool keepEveryKind) noexcept
{
    record.exception = exception;
    record.category = Ko::ErrorCategoryPlain;
    record.detail = nullptr;
    try {
        std::rethrow_exception(exception);
    } catch (const std::system_error& e) {
        const std::error_category& category = e.code().category();
        record.code = e.code().value();
        if (&category == &ko::dicom::dicom_category()) {
            record.category = Ko::ErrorCategoryDicom;
        } else if (&category == &ko::dicom::dimse_category()) {
            record.category = Ko::ErrorCategoryDimse;
        } else if (&category == &ko::win32_category()) {
            record.category = Ko::ErrorCategorySystem;
        } else if (category == std::system_category() || category == std::generic_category()) {
            // errno values of the C and C++ run-times become the Windows numbers
            // the rest of the system speaks.
            record.code = static_cast<HRESULT>(qm::platform::Win32ErrorFromErrno(e.code().value()));
            record.category = Ko::ErrorCategorySystem;
        }
        return E_FAIL;
    } catch (const std::invalid_argument&) {
        record.code = E_INVALIDARG;
        record.category = Ko::ErrorCategorySystem;
        if (!keepEveryKind)
            record.exception = nullptr;
        return E_INVALIDARG;
    } catch (const std::bad_alloc&) {
        record.code = E_OUTOFMEMORY;
        record.category = Ko::ErrorCategorySystem;
        if (!keepEveryKind)
            record.exception = nullptr;
        return E_OUTOFMEMORY;
    } catch (const std::exception&) {
        record.code = E_FAIL;
        return E_FAIL;
    } catch (...) {
        record.code = E_FAIL;
        return E_FAIL;
    }
}

HRESULT SetErrorFromException(std::exception_ptr exception, Ko::IError** out) noexcept
{
    if (!exception) {
        SetErrorEx(0, Ko::ErrorCategoryPlain, nullptr, out);
        SetLastError(0);
        return S_OK;
    }
    ErrorRecord* record = GetErrorRecord();
    if (!record) {
        SetLastError(static_cast<DWORD>(E_FAIL));
        return E_FAIL;
    }
    Ko::Handle<Ko::IError> oldDetail = std::move(record->detail);
    const HRESULT result = ClassifyException(*record, exception, true);
    StoreSnapshot(*record, out);
    return result;
}

}  // namespace Vu
