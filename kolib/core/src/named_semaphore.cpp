// Vu::Ipc::Semaphore: a kernel semaphore shared by name.
#include <memory>

#include "kocore/error.h"
#include "kocore/object.h"
#include "named_futex_object.h"
#include "named_objects.h"
#include "time_helpers.h"

namespace Vu::Ipc {
namespace {

// Gives a counting semaphore the mutex interface: Lock takes a permit and Unlock adds one. No
// owner is recorded, so a thread may unlock without having locked, and on a new semaphore Lock
// blocks until some Unlock adds a permit.
class Semaphore final : public Ko::Object<Semaphore, Ko::IMutex> {
public:
    explicit Semaphore(std::unique_ptr<FutexObject> semaphore) noexcept : m_semaphore(std::move(semaphore)) {}

    HRESULT Lock() override { return WaitResultCode(m_semaphore->Acquire(INFINITE)); }
    // With no free permit this gives S_FALSE, which is a success code, so callers must compare
    // with S_OK.
    HRESULT TryLock() override { return WaitResultCode(m_semaphore->Acquire(0)); }
    HRESULT Unlock() override
    {
        // A release beyond the maximum is refused and ignored.
        m_semaphore->ReleaseOne();
        return S_OK;
    }

private:
    std::unique_ptr<FutexObject> m_semaphore;
};

}  // namespace

Ko::IMutex* CreateSemaphore(std::string_view name, UINT maximumCount)
{
    auto semaphore = std::make_unique<FutexObject>();
    const std::string objectName = name.empty() ? PrivateObjectName("semaphore") : std::string(name);
    // The maximum takes effect only when the block is new; later openers get the stored one.
    if (!semaphore->Open(FutexObject::kSemaphore, objectName, maximumCount))
        RaiseLastError();
    auto* object = new Semaphore(std::move(semaphore));
    if (!object)
        throw std::bad_alloc();
    return object;
}

}  // namespace Vu::Ipc
