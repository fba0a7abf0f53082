// Kernel objects that several processes share by name: Vu::Ipc::Mutex,
// Vu::Ipc::Semaphore, Vu::Ipc::Signal and Vu::Ipc::SharedMemory. Creation
// raises the system error when it fails; an empty name makes an object that
// no other open can reach.
#pragma once

#include <string>
#include <string_view>

#include "Ko/Buffer.h"
#include "Ko/NamedObjects.h"

namespace Vu::Ipc {

// Wait results as result codes: WAIT_OBJECT_0 0, WAIT_TIMEOUT 1, WAIT_FAILED
// the HRESULT of the last error, any other r (WAIT_ABANDONED) 0x80070000 + r;
// failures are recorded.
HRESULT WaitResultCode(DWORD waitResult) noexcept;

// Opened or created; a new object with one reference.
Ko::IMutex* CreateMutex(std::string_view name);
// A semaphore with no free permits and that maximum (above 1).
Ko::IMutex* CreateSemaphore(std::string_view name, UINT maximumCount);
Ko::ISignal* CreateSignal(std::string_view name, bool manualReset);

// A file mapped whole or for `size` bytes; readWrite false maps it for reading.
Ko::IBuffer* CreateSharedMemory(const std::string& path, UINT size, bool readWrite);

// A named section of memory (no file), created with `size` bytes or opened
// with the size it has, mapped for writing. Size 0 is refused.
Ko::IBuffer* CreateSharedSection(std::string_view name, UINT size);

// IBuffer::Slice of shared memory: E_BOUNDS outside the view, otherwise a
// view that keeps `owner` alive.
HRESULT SliceSharedView(Ko::IBuffer* owner, BYTE* data, UINT available, UINT offset, UINT size, Ko::IBuffer** out) noexcept;

// Dispatches the messages waiting for the calling thread; installed by the
// user-interface layer, whose event loop owns the messages.
using MessagePump = void (*)();
void SetMessagePump(MessagePump pump) noexcept;
MessagePump GetMessagePump() noexcept;

}  // namespace Vu::Ipc
