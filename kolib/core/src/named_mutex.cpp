// Vu::Ipc::Mutex: a kernel mutex shared by name, recursive for its owner and
// abandoned when its owner ends; and the wait-result codes of the named objects.
#include <memory>

#include "kocore/error.h"
#include "kocore/object.h"
#include "named_futex_object.h"
#include "named_objects.h"
#include "platform/shared_memory.h"
#include "platform/win_error.h"
#include "time_helpers.h"

namespace Vu::Ipc {

HRESULT WaitResultCode(DWORD waitResult) noexcept
{
    switch (waitResult) {
    case WAIT_OBJECT_0:
        return S_OK;
    case WAIT_TIMEOUT:
        return S_FALSE;
    case WAIT_FAILED: {
        const DWORD error = GetLastError();
        return SetError(error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error));
    }
    default:
        // WAIT_ABANDONED: the caller owns the mutex all the same.
        return SetError(static_cast<HRESULT>(0x80070000u + waitResult));
    }
}

namespace {

class Mutex final : public Ko::Object<Mutex, Ko::IMutex> {
public:
    explicit Mutex(std::unique_ptr<qm::platform::NamedMutex> mutex) noexcept : m_mutex(std::move(mutex)) {}

    HRESULT Lock() override { return WaitResultCode(m_mutex->Wait(INFINITE)); }
    HRESULT TryLock() override { return WaitResultCode(m_mutex->Wait(0)); }
    HRESULT Unlock() override
    {
        if (m_mutex->Release())
            return S_OK;
        return SetError(HRESULT_FROM_WIN32(GetLastError()));
    }

private:
    std::unique_ptr<qm::platform::NamedMutex> m_mutex;
};

}  // namespace

Ko::IMutex* CreateMutex(std::string_view name)
{
    const std::string objectName = name.empty() ? PrivateObjectName("mutex") : std::string(name);
    if (ObjectInUse(FutexObjectName(objectName))) {
        SetLastError(ERROR_INVALID_HANDLE);
        RaiseLastError();
    }
    auto mutex = std::make_unique<qm::platform::NamedMutex>();
    if (!mutex->Open(objectName.c_str()))
        RaiseLastError();
    auto* object = new Mutex(std::move(mutex));
    if (!object)
        throw std::bad_alloc();
    return object;
}

}  // namespace Vu::Ipc
