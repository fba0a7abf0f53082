// The common I/O object: error code, pending-operation callbacks, input and
// output buffers, the filter stacked on it and a user slot.
#pragma once

#include <atomic>
#include <cstdint>

#include "IoBuffer.h"
#include "RefCounted.h"

namespace Orvane::Io {

class IoBase;
using CompletionCallback = void (*)(IoBase* object);

class IoBase : public RefCounted {
public:
    // Last error as a Win32 / Windows Sockets code; 0 = none.
    std::atomic<int32_t> error{0};
    // Set while an operation is pending; atomic because a second start may
    // look at it while the completion clears it on a worker.
    std::atomic<CompletionCallback> readCallback{nullptr};
    IoBuffer input;
    std::atomic<CompletionCallback> writeCallback{nullptr};
    IoBuffer output;
    IoBase* owner = nullptr;
    // While not null it stands for one reference on this object. Atomic
    // because workers read it while a stop clears it.
    std::atomic<void*> userData{nullptr};

    virtual IoBase* Lower() = 0;
    virtual bool IsOpen() = 0;
    virtual IoBase* Underlying() = 0;
    virtual IoBuffer* InputBuffer() = 0;
    virtual int ReadAsync(CompletionCallback callback) = 0;
    virtual int Read() = 0;
    virtual int WriteAsync(const IoBuffer& buffer, CompletionCallback callback) = 0;
    virtual int Write(const IoBuffer& buffer) = 0;
    virtual void Close() = 0;

    int32_t Error() const { return error.load(std::memory_order_relaxed); }
    void SetError(int32_t code) { error.store(code, std::memory_order_relaxed); }

    // Clears userData and drops the reference it stood for.
    void ClearUserData() {
        if (userData.exchange(nullptr) != nullptr) Release();
    }

protected:
    ~IoBase() override {
        input.Release();
        output.Release();
    }
};

// Base of endpoint objects.
class IoHandle : public IoBase {};

}  // namespace Orvane::Io
