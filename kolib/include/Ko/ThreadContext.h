// The context of a callback running on a thread-pool thread.
#pragma once

#include "Ko/Unknown.h"

namespace Ko {

struct IThreadContext : IUnknown {
    static constexpr GUID IID = {0xB1AB4F15, 0x122F, 0x4CF9, {0xB8, 0xF8, 0x4E, 0xC5, 0x69, 0x31, 0xB5, 0x2A}};
    using BaseInterface = IUnknown;

    // Tells the pool, once, that this callback may run long (so that other
    // queued callbacks do not wait behind it).
    virtual void MayRunLong() = 0;

protected:
    ~IThreadContext() = default;
};

}  // namespace Ko
