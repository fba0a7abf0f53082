// Security statuses of the networking layers (the numbers callers compare
// with), and the catch-all of operations whose raised code is their result.
#pragma once

#include <cstdint>
#include <exception>
#include <system_error>

#include "kocore/error.h"

namespace ko::sec {

inline constexpr HRESULT E_OK = 0;
inline constexpr HRESULT I_CONTINUE_NEEDED = 0x00090312;
inline constexpr HRESULT I_COMPLETE_NEEDED = 0x00090313;
inline constexpr HRESULT I_COMPLETE_AND_CONTINUE = 0x00090314;
inline constexpr HRESULT I_CONTEXT_EXPIRED = 0x00090317;  // the peer's close notification
inline constexpr HRESULT I_INCOMPLETE_CREDENTIALS = 0x00090320;
inline constexpr HRESULT I_RENEGOTIATE = 0x00090321;
inline constexpr HRESULT E_INSUFFICIENT_MEMORY = static_cast<HRESULT>(0x80090300);
inline constexpr HRESULT E_INVALID_HANDLE = static_cast<HRESULT>(0x80090301);
inline constexpr HRESULT E_UNSUPPORTED_FUNCTION = static_cast<HRESULT>(0x80090302);
inline constexpr HRESULT E_TARGET_UNKNOWN = static_cast<HRESULT>(0x80090303);
inline constexpr HRESULT E_INTERNAL_ERROR = static_cast<HRESULT>(0x80090304);
inline constexpr HRESULT E_SECPKG_NOT_FOUND = static_cast<HRESULT>(0x80090305);
inline constexpr HRESULT E_INVALID_TOKEN = static_cast<HRESULT>(0x80090308);
inline constexpr HRESULT E_LOGON_DENIED = static_cast<HRESULT>(0x8009030C);
inline constexpr HRESULT E_NO_CREDENTIALS = static_cast<HRESULT>(0x8009030E);
inline constexpr HRESULT E_BAD_PKGID = static_cast<HRESULT>(0x80090316);
inline constexpr HRESULT E_INCOMPLETE_MESSAGE = static_cast<HRESULT>(0x80090318);
inline constexpr HRESULT E_BUFFER_TOO_SMALL = static_cast<HRESULT>(0x80090321);
inline constexpr HRESULT E_WRONG_PRINCIPAL = static_cast<HRESULT>(0x80090322);
inline constexpr HRESULT E_UNTRUSTED_ROOT = static_cast<HRESULT>(0x80090325);
inline constexpr HRESULT E_ILLEGAL_MESSAGE = static_cast<HRESULT>(0x80090326);
inline constexpr HRESULT E_CERT_UNKNOWN = static_cast<HRESULT>(0x80090327);
inline constexpr HRESULT E_CERT_EXPIRED = static_cast<HRESULT>(0x80090328);
inline constexpr HRESULT E_ALGORITHM_MISMATCH = static_cast<HRESULT>(0x80090331);
inline constexpr HRESULT E_DECRYPT_FAILURE = static_cast<HRESULT>(0x80090330);
inline constexpr HRESULT E_BAD_BINDINGS = static_cast<HRESULT>(0x80090346);
inline constexpr HRESULT E_APPLICATION_PROTOCOL_MISMATCH = static_cast<HRESULT>(0x80090367);

}  // namespace ko::sec

namespace ko::net {

// Raises a status, a Windows error or a Windows Sockets code as a system error
// of the library's system category.
[[noreturn]] inline void throw_status(HRESULT status) { ko::throw_system_error(status); }

// The result a caught exception gives an operation whose raised codes are its
// result: a raised Windows or Windows Sockets number becomes its HRESULT form,
// a raised status stays as it is; everything is recorded in the thread's
// error record.
inline HRESULT result_of_exception(std::exception_ptr failure, Ko::IError** error = nullptr) noexcept
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::system_error& e) {
        if (&e.code().category() == &ko::win32_category()) {
            const HRESULT code = e.code().value();
            if (code > 0 && code <= 0xFFFF)
                return Vu::SetError(static_cast<HRESULT>(0x80070000u | static_cast<std::uint32_t>(code)), error);
            Vu::SetErrorFromException(failure, error);
            return code;
        }
    } catch (...) {
    }
    return Vu::SetErrorFromException(failure, error);
}

template <class Body>
HRESULT guarded(Body&& body) noexcept
{
    try {
        return body();
    } catch (...) {
        return result_of_exception(std::current_exception());
    }
}

}  // namespace ko::net
