// Time and error helpers shared by the runtime: the system time as a Windows
// file time, and raising the thread's last system error.
#pragma once

#include <cstdint>

namespace Vu {

// 100-ns intervals since 1601-01-01 UTC (GetSystemTimeAsFileTime).
uint64_t SystemTimeAsFileTime() noexcept;

// Raises the calling thread's last system error (GetLastError) as a system
// error; the export that catches it records it and returns its HRESULT form.
[[noreturn]] void RaiseLastError();
// The same after storing errno's system-error form as the last error.
[[noreturn]] void RaiseErrno(int err);
// The same after storing the system error code as the last error.
[[noreturn]] void RaiseWin32(uint32_t error);

}  // namespace Vu
