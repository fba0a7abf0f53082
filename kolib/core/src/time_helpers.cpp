#include "time_helpers.h"

#include <ctime>

#include "kocore/error.h"
#include "platform/win_error.h"

namespace Vu {

namespace {
// 100-ns intervals from 1601-01-01 to 1970-01-01.
constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ull;
}  // namespace

uint64_t SystemTimeAsFileTime() noexcept
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return kUnixEpochAsFileTime + static_cast<uint64_t>(now.tv_sec) * 10000000ull +
           static_cast<uint64_t>(now.tv_nsec) / 100;
}

void RaiseLastError()
{
    const DWORD error = GetLastError();
    // A failure must never be reported as success, even when no code was left.
    ko::throw_system_error(error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error));
}

void RaiseErrno(int err)
{
    qm::platform::SetLastErrorFromErrno(err);
    RaiseLastError();
}

void RaiseWin32(uint32_t error)
{
    SetLastError(error);
    RaiseLastError();
}

}  // namespace Vu
