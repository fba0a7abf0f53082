// Synchronisation objects of the export interface: mutexes, shared mutexes,
// semaphores, signals, cancellation tokens with their event sinks, blocking
// queues and timers. Waits and tries return 0 on success and 1 (S_FALSE) for
// busy, timed out, empty, already cancelled or not advised; time-outs are
// milliseconds, 0 polls and 0xFFFFFFFF never times out.
#pragma once

#include <cstdint>

#include "Ko/DateTime.h"
#include "Ko/Error.h"
#include "Ko/Handle.h"
#include "Ko/String.h"
#include "Ko/Unknown.h"

namespace Ko {

struct IMutex : IUnknown {
    static constexpr GUID IID = {0x5D70FEF2, 0x0206, 0x4657, {0x86, 0x5F, 0x80, 0x96, 0xBE, 0x80, 0x88, 0xD0}};
    using BaseInterface = IUnknown;

    virtual HRESULT Lock() = 0;
    virtual HRESULT TryLock() = 0;
    virtual HRESULT Unlock() = 0;

protected:
    ~IMutex() = default;
};

// A reader/writer lock: the IMutex operations take the shared side.
struct ISharedMutex : IMutex {
    static constexpr GUID IID = {0x57B33C09, 0xBFD6, 0x4182, {0xA1, 0x80, 0x23, 0x98, 0x78, 0x19, 0xA5, 0x99}};
    using BaseInterface = IMutex;

    virtual HRESULT LockExclusive() = 0;
    virtual HRESULT TryLockExclusive() = 0;

protected:
    ~ISharedMutex() = default;
};

struct ISignal : IUnknown {
    static constexpr GUID IID = {0x91B1A834, 0xEAF9, 0x46E1, {0x93, 0x58, 0xD6, 0xF3, 0xB8, 0x8B, 0x37, 0x09}};
    using BaseInterface = IUnknown;

    virtual HRESULT Set() = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Wait(UINT milliseconds) = 0;

protected:
    ~ISignal() = default;
};

struct ICancellationToken : IUnknown {
    static constexpr GUID IID = {0xE9CA12AE, 0x78D5, 0x45A2, {0xBA, 0xE6, 0x32, 0x95, 0x42, 0xFE, 0x68, 0x5B}};
    using BaseInterface = IUnknown;

    // 0 and the sinks called on this thread the first time; 1 afterwards.
    virtual HRESULT Cancel() = 0;
    virtual bool IsCancelled() = 0;

protected:
    ~ICancellationToken() = default;
};

// Where event sinks subscribe.
struct IEventSource : IUnknown {
    static constexpr GUID IID = {0x2C408332, 0x101F, 0x42BA, {0xA9, 0xFE, 0xC5, 0x33, 0x3B, 0x37, 0xEA, 0xB9}};
    using BaseInterface = IUnknown;

    virtual HRESULT Advise(IUnknown* sink) = 0;
    // 1 when the sink was not advised.
    virtual HRESULT Unadvise(IUnknown* sink) = 0;

protected:
    ~IEventSource() = default;
};

// Implemented by the caller; runs on the thread that cancels, with no lock held.
struct ICancellationEvent : IUnknown {
    static constexpr GUID IID = {0x159CC0EC, 0x9AC4, 0x4FA9, {0xB5, 0x35, 0x3A, 0x6B, 0x43, 0x0A, 0x1E, 0x76}};
    using BaseInterface = IUnknown;

    virtual void OnCancelled(ICancellationToken* token) = 0;

protected:
    ~ICancellationEvent() = default;
};

// A first-in first-out queue of pointer-size items that it never interprets.
struct IConcurrentQueue : IUnknown {
    static constexpr GUID IID = {0x7BE98540, 0xB5B5, 0x4D0D, {0xBE, 0x37, 0x6C, 0x77, 0xF1, 0xDC, 0x1A, 0xFF}};
    using BaseInterface = IUnknown;

    // Waits while a bounded queue is full.
    virtual HRESULT Push(uintptr_t item) = 0;
    // Waits while the queue is empty.
    virtual HRESULT Pop(uintptr_t* item) = 0;
    // 1 with item untouched when the queue is empty.
    virtual HRESULT TryPop(uintptr_t* item) = 0;

protected:
    ~IConcurrentQueue() = default;
};

struct ITimer : IUnknown {
    static constexpr GUID IID = {0x0316B568, 0x7C11, 0x4089, {0xB5, 0x20, 0xDA, 0x83, 0xF9, 0x4B, 0xD8, 0x16}};
    using BaseInterface = IUnknown;

    // Arms (or re-arms) the timer for an absolute time; the invalid value
    // gives E_INVALIDARG.
    virtual HRESULT SetDueTime(DateTime due) = 0;
    virtual HRESULT Cancel() = 0;
    // 0 not armed (out untouched); 1 armed and still ahead; 2 armed and due.
    virtual HRESULT GetDueTime(DateTime* out) = 0;

protected:
    ~ITimer() = default;
};

// Implemented by the caller; runs on a pool thread when a timer is due.
struct ITimerEvents : IUnknown {
    static constexpr GUID IID = {0x4C1E9A31, 0x6F0B, 0x4D52, {0x9E, 0x27, 0x3B, 0x81, 0x5A, 0xC4, 0x0D, 0x62}};
    using BaseInterface = IUnknown;

    virtual void OnTimer(ITimer* timer) = 0;

protected:
    ~ITimerEvents() = default;
};

}  // namespace Ko

// No name: an in-process, non-recursive mutex. A name (an empty text too): a
// kernel mutex that several processes share.
KO_API HRESULT Ko_CreateMutex(KoString* name, Ko::IMutex** out);

// No name: an in-process reader/writer lock; a name: E_NOTIMPL.
KO_API HRESULT Ko_CreateSharedMutex(KoString* name, Ko::ISharedMutex** out);

// Maximum 1 gives a mutex. Above 1 without a name: an in-process semaphore
// whose permits are all free at first; with a name: a kernel semaphore
// with none free. Maximum 0: E_INVALIDARG.
KO_API HRESULT Ko_CreateSemaphore(KoString* name, UINT maximumCount, Ko::IMutex** out);

// A signal, manual-reset or automatic-reset, not signalled; named signals
// are shared kernel events.
KO_API HRESULT Ko_CreateSignal(KoString* name, BOOL manualReset, Ko::ISignal** out);

KO_API HRESULT Ko_CreateCancellationToken(Ko::ICancellationToken** out);

// Capacity 0: unbounded; otherwise Push waits while capacity items are queued.
KO_API HRESULT Ko_CreateConcurrentQueue(UINT capacity, Ko::IConcurrentQueue** out);

// A timer, not armed, that calls the sink (optional) when it is due.
KO_API HRESULT Ko_CreateTimer(Ko::ITimerEvents* events, Ko::ITimer** out);

namespace Ko {

namespace detail {

// The forwarding step of every synchronisation holder: an empty holder
// records and returns E_POINTER instead of calling through null.
template <class T, class Call>
HRESULT Forward(T* pointer, Call call) noexcept
{
    if (!pointer)
        return Ko_SetError(E_POINTER, nullptr);
    return call(pointer);
}

}  // namespace detail

// Holders of the synchronisation interfaces. They forward each operation and
// return its result code unchanged, so that 1 (timed out, empty, already
// cancelled, not advised) stays apart from 0.
class Signal : public Handle<ISignal> {
public:
    using Handle<ISignal>::Handle;

    HRESULT Set() const noexcept { return detail::Forward(m_pointer, [](ISignal* s) { return s->Set(); }); }
    HRESULT Reset() const noexcept { return detail::Forward(m_pointer, [](ISignal* s) { return s->Reset(); }); }
    HRESULT Wait(UINT milliseconds) const noexcept
    {
        return detail::Forward(m_pointer, [milliseconds](ISignal* s) { return s->Wait(milliseconds); });
    }
};

class CancellationToken : public Handle<ICancellationToken> {
public:
    using Handle<ICancellationToken>::Handle;

    HRESULT Cancel() const noexcept
    {
        return detail::Forward(m_pointer, [](ICancellationToken* t) { return t->Cancel(); });
    }
    // False for an empty holder (E_POINTER recorded).
    bool IsCancelled() const noexcept
    {
        return detail::Forward(m_pointer, [](ICancellationToken* t) { return t->IsCancelled() ? S_OK : S_FALSE; }) ==
               S_OK;
    }
};

class EventSource : public Handle<IEventSource> {
public:
    using Handle<IEventSource>::Handle;

    HRESULT Advise(IUnknown* sink) const noexcept
    {
        return detail::Forward(m_pointer, [sink](IEventSource* e) { return e->Advise(sink); });
    }
    HRESULT Unadvise(IUnknown* sink) const noexcept
    {
        return detail::Forward(m_pointer, [sink](IEventSource* e) { return e->Unadvise(sink); });
    }
};

class ConcurrentQueue : public Handle<IConcurrentQueue> {
public:
    using Handle<IConcurrentQueue>::Handle;

    HRESULT Push(uintptr_t item) const noexcept
    {
        return detail::Forward(m_pointer, [item](IConcurrentQueue* q) { return q->Push(item); });
    }
    HRESULT Pop(uintptr_t* item) const noexcept
    {
        return detail::Forward(m_pointer, [item](IConcurrentQueue* q) { return q->Pop(item); });
    }
    HRESULT TryPop(uintptr_t* item) const noexcept
    {
        return detail::Forward(m_pointer, [item](IConcurrentQueue* q) { return q->TryPop(item); });
    }
};

class TimerEvents : public Handle<ITimerEvents> {
public:
    using Handle<ITimerEvents>::Handle;

    void OnTimer(ITimer* timer) const noexcept
    {
        detail::Forward(m_pointer, [timer](ITimerEvents* e) {
            e->OnTimer(timer);
            return S_OK;
        });
    }
};

}  // namespace Ko
