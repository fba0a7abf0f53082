// Vu::Ipc::Signal: a kernel event shared by name, with the wait that keeps
// dispatching the calling thread's messages.
#include <time.h>

#include <algorithm>
#include <atomic>
#include <memory>

#include "kocore/error.h"
#include "kocore/object.h"
#include "named_futex_object.h"
#include "named_objects.h"
#include "time_helpers.h"

namespace Vu::Ipc {
namespace {

std::atomic<MessagePump> g_messagePump{nullptr};

// How often a pumping wait looks for messages; the event itself still ends
// the wait at once.
constexpr DWORD kPumpSliceMilliseconds = 10;

// The count wraps after about 49.7 days, but unsigned subtraction still gives the right gap: from
// 0xFFFFFFF0 to 0x10 is 32 ms.
DWORD TickCount() noexcept
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<DWORD>(static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000);
}

class Signal final : public Ko::Object<Signal, Ko::ISignal, Ko::ISignal2> {
public:
    explicit Signal(std::unique_ptr<FutexObject> event) noexcept : m_event(std::move(event)) {}

    HRESULT Set() override
    {
        m_event->SetEvent();
        return S_OK;
    }
    HRESULT Reset() override
    {
        m_event->ResetEvent();
        return S_OK;
    }
    HRESULT Wait(UINT milliseconds) override { return WaitResultCode(m_event->WaitEvent(milliseconds)); }

    // Waits in short slices and runs the pump between them on the calling thread. With a pump, 25
    // ms is split into slices of about 10, 10 and 5 ms; with none installed, the first slice is
    // the whole time.
    HRESULT WaitPumpingMessages(UINT milliseconds) override
    {
        const DWORD start = TickCount();
        for (;;) {
            const DWORD elapsed = TickCount() - start;
            // The test is strict so that a timeout of 0 still looks at the event once.
            if (milliseconds != INFINITE && elapsed > milliseconds)
                return S_FALSE;
            const MessagePump pump = g_messagePump.load();
            DWORD slice = milliseconds == INFINITE ? INFINITE : milliseconds - elapsed;
            if (pump)
                slice = std::min(slice, kPumpSliceMilliseconds);
            const HRESULT waited = WaitResultCode(m_event->WaitEvent(slice));
            // S_FALSE only means that this slice ran out. Success must be returned here, because
            // an automatic-reset event has already been consumed by the wait; a failure ends the
            // loop too.
            if (waited != S_FALSE)
                return waited;
            if (pump)
                pump();
            if (milliseconds != INFINITE && TickCount() - start >= milliseconds)
                return S_FALSE;
        }
    }

private:
    std::unique_ptr<FutexObject> m_event;
};

}  // namespace

void SetMessagePump(MessagePump pump) noexcept { g_messagePump.store(pump); }

MessagePump GetMessagePump() noexcept { return g_messagePump.load(); }

Ko::ISignal* CreateSignal(std::string_view name, bool manualReset)
{
    auto event = std::make_unique<FutexObject>();
    const std::string objectName = name.empty() ? PrivateObjectName("event") : std::string(name);
    // The reset mode is stored only when the block is new; opening an existing event with the
    // other value leaves its mode unchanged.
    if (!event->Open(FutexObject::kEvent, objectName, manualReset ? 1 : 0))
        RaiseLastError();
    auto* object = new Signal(std::move(event));
    if (!object)
        throw std::bad_alloc();
    return object;
}

}  // namespace Vu::Ipc
