// Semaphores and events between processes: a 32-bit word in a named shared
// memory block, waited on with process-shared futexes. A block starts
// zero-filled; the first process to attach stores the creation parameters,
// later ones use what is there (as opening an existing kernel object does).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/shared_memory.h"
#include "platform/win_types.h"

namespace Vu::Ipc {

class FutexObject {
public:
    enum Kind : uint32_t { kSemaphore = 0x4D455353, kEvent = 0x544E5645 };

    // Opens or creates the block of the name for this kind; false with the
    // last error set (ERROR_INVALID_HANDLE when the name belongs to another
    // kind of object).
    bool Open(Kind kind, std::string_view name, uint32_t parameter);

    // The parameter of the creator: maximum count, or 1 for manual reset.
    uint32_t Parameter() const noexcept;

    // Semaphore: take one permit; WAIT_OBJECT_0 or WAIT_TIMEOUT.
    DWORD Acquire(DWORD milliseconds) noexcept;
    // Semaphore: one more permit unless at the maximum (then FALSE).
    bool ReleaseOne() noexcept;

    // Event: WAIT_OBJECT_0 or WAIT_TIMEOUT; an automatic-reset event is
    // taken by the one waiter it releases.
    DWORD WaitEvent(DWORD milliseconds) noexcept;
    void SetEvent() noexcept;
    void ResetEvent() noexcept;

private:
    struct State {
        std::atomic<uint32_t> setup;  // 0 new, 1 being set up, 2 ready
        uint32_t kind;
        uint32_t parameter;
        std::atomic<uint32_t> word;  // semaphore: free permits; event: bit 0 set, above it a set counter
    };
    static_assert(std::atomic<uint32_t>::is_always_lock_free);

    qm::platform::SharedMemoryRegion m_region;
    State* m_state = nullptr;
};

// The name of an unnamed object: unique to this process and call.
std::string PrivateObjectName(const char* kind);

// The region files of the two name spaces, so that a name held by one kind
// of object is refused to the other.
std::string MutexObjectName(std::string_view name);
std::string FutexObjectName(std::string_view name);
// True while some process has the region of that file attached.
bool ObjectInUse(const std::string& objectName) noexcept;

}  // namespace Vu::Ipc
