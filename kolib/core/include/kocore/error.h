// The thread's error record and the recording operations behind every export.
#pragma once

#include <exception>
#include <string>
#include <system_error>
#include <utility>

#include "Ko/Error.h"

namespace Vu {

// One per thread that has touched the error model.
struct ErrorRecord {
    HRESULT code = 0;
    std::exception_ptr exception;
    UINT category = 0;
    Ko::Handle<Ko::IError> detail;
};

// The calling thread's record, created on first use; null when none can be had
// (thread ending, memory exhausted).
ErrorRecord* GetErrorRecord() noexcept;

// Records code with the system category; clears exception and detail. With
// out, a new snapshot (null when it cannot be allocated). Returns code.
HRESULT SetError(HRESULT code, Ko::IError** out = nullptr) noexcept;

// Records code, category and detail; with out, a new snapshot. Returns E_FAIL.
HRESULT SetErrorEx(HRESULT code, UINT category, Ko::IError* detail = nullptr, Ko::IError** out = nullptr) noexcept;

// Classifies and records a caught exception; returns the result code the
// entry point returns.
HRESULT SetErrorFromException(std::exception_ptr exception, Ko::IError** out = nullptr) noexcept;

// Fills a record from an exception. With keepEveryKind false, invalid-argument
// and out-of-memory errors are recorded by code alone (their message then comes
// from the code's category). Returns the result code.
HRESULT ClassifyException(ErrorRecord& record, const std::exception_ptr& exception, bool keepEveryKind) noexcept;

// The code in the calling thread's record (E_FAIL when there is no record).
HRESULT RecordedCode() noexcept;

// A new library string with the text of a code in its category.
KoString* FormatErrorMessage(HRESULT code, UINT category) noexcept;
std::string ErrorMessageText(HRESULT code, UINT category);

// Runs an entry point's body inside the catch-all: any exception becomes the
// result of SetErrorFromException.
template <class Body>
HRESULT Guarded(Body&& body) noexcept
{
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return SetErrorFromException(std::current_exception());
    }
}

// The same for entry points whose result is a value: `failed` on an exception.
template <class Result, class Body>
Result GuardedValue(Result failed, Body&& body) noexcept
{
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        SetErrorFromException(std::current_exception());
        return failed;
    }
}

}  // namespace Vu

namespace ko {

// Windows error numbers and HRESULTs as std::error_code values; caught at an
// entry point they are recorded with the system category.
const std::error_category& win32_category() noexcept;

// Raises a Windows error code or HRESULT as a system error.
[[noreturn]] void throw_system_error(HRESULT code);

}  // namespace ko
