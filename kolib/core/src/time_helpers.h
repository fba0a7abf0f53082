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

}  // namespace Vu
