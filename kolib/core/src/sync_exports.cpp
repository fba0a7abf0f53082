// Exports of the synchronisation objects: in-process without a name, kernel
// objects shared between processes with one.
#include "Ko/Sync.h"
#include "cancellation_token.h"
#include "concurrent_queue.h"
#include "kocore/error.h"
#include "kocore/strings.h"
#include "named_objects.h"
#include "sync_objects.h"
#include "timer.h"

namespace {

// Hands out a new object; null means the block could not be allocated.
template <class Interface, class Object>
HRESULT HandOut(Object* object, Interface** out) noexcept
{
    *out = object;
    // The caller's pointer has been overwritten by now, so after a failed allocation it is null
    // and not a stale value.
    return object ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

// The name pointer alone decides the kind: a non-null string of length 0 also takes the named
// path.
KO_API HRESULT Ko_CreateMutex(KoString* name, Ko::IMutex** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&] {
        if (name) {
            *out = Vu::Ipc::CreateMutex(Vu::StringView(name));
            return S_OK;
        }
        return HandOut(new Vu::Mutex(), out);
    });
}

KO_API HRESULT Ko_CreateSharedMutex(KoString* name, Ko::ISharedMutex** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    // A name is refused, not ignored; otherwise processes passing the same name would each get a
    // private lock and believe they share one.
    if (name)
        return Vu::SetError(E_NOTIMPL);
    return Vu::Guarded([&] { return HandOut(new Vu::SharedMutex(), out); });
}

// Hands out a semaphore through the mutex interface: Lock takes a permit and Unlock gives one
// back. A maximum of 0 is refused, because the first Lock would find no permit.
KO_API HRESULT Ko_CreateSemaphore(KoString* name, UINT maximumCount, Ko::IMutex** out)
{
    if (!out || maximumCount == 0)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&] {
        if (name) {
            const std::string_view text = Vu::StringView(name);
            *out = maximumCount == 1 ? Vu::Ipc::CreateMutex(text) : Vu::Ipc::CreateSemaphore(text, maximumCount);
            return S_OK;
        }
        // With one permit a mutex does the work. It brings std::mutex's rule that the locking
        // thread must also unlock, whereas a Semaphore permit can be returned from any thread.
        if (maximumCount == 1)
            return HandOut(new Vu::Mutex(), out);
        return HandOut(new Vu::Semaphore(maximumCount), out);
    });
}

// BOOL is an integer, so the comparison with FALSE makes every non-zero value, such as 2, mean
// manual reset.
KO_API HRESULT Ko_CreateSignal(KoString* name, BOOL manualReset, Ko::ISignal** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&] {
        if (name) {
            *out = Vu::Ipc::CreateSignal(Vu::StringView(name), manualReset != FALSE);
            return S_OK;
        }
        return HandOut(new Vu::Signal(manualReset != FALSE), out);
    });
}

KO_API HRESULT Ko_CreateCancellationToken(Ko::ICancellationToken** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&] { return HandOut(new Vu::CancellationToken(), out); });
}

KO_API HRESULT Ko_CreateConcurrentQueue(UINT capacity, Ko::IConcurrentQueue** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    // The queues' item stores allocate when they are built.
    return Vu::Guarded([&] {
        // Capacity 0 selects the queue that is built without a limit argument; 16 builds the
        // bounded one with 16.
        if (capacity)
            return HandOut(new Vu::BoundedConcurrentQueue(capacity), out);
        return HandOut(new Vu::ConcurrentQueue(), out);
    });
}

// A null sink is accepted: the timer can still be armed, and its delivery then does nothing. A new
// timer stays idle until SetDueTime is called.
KO_API HRESULT Ko_CreateTimer(Ko::ITimerEvents* events, Ko::ITimer** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&] { return HandOut(new Vu::Timer(events), out); });
}
