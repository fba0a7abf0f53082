// Kernel objects shared between processes: the pumping wait of named
// signals, and buffers over memory-mapped files.
#pragma once

#include "Ko/Buffer.h"
#include "Ko/Path.h"
#include "Ko/Sync.h"

namespace Ko {

// Offered by named signals, for threads that own windows.
struct ISignal2 : IUnknown {
    static constexpr GUID IID = {0x8BE40D54, 0x59A2, 0x4FBB, {0xB3, 0x78, 0x8B, 0xDE, 0x76, 0x09, 0x45, 0x33}};
    using BaseInterface = IUnknown;

    // Waits for the signal while dispatching the calling thread's waiting
    // messages; 0 signalled, 1 when the time is used up.
    virtual HRESULT WaitPumpingMessages(UINT milliseconds) = 0;

protected:
    ~ISignal2() = default;
};

}  // namespace Ko

// The file (opened or created) mapped read and write for `size` bytes (0: the
// file's size); the file grows to size when it is shorter.
KO_API HRESULT Ko_CreateSharedBuffer(Ko::IPath* path, UINT size, Ko::IBuffer** out);

// The whole file mapped for reading.
KO_API HRESULT Ko_OpenSharedBuffer(Ko::IPath* path, Ko::IBuffer** out);
