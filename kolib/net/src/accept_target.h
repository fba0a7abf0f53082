// Vu::Net::IAcceptTarget: an object that takes a listening socket's next
// connection itself and runs its own first steps on it (a DICOM association
// reads the peer's A-ASSOCIATE request). Private to the library.
#pragma once

#include "Ko/Unknown.h"
#include "stream.h"

namespace Vu::Net {

class Socket;

struct IAcceptTarget : IUnknown {
    static constexpr GUID IID = {0x6E0B3F57, 0x2C1D, 0x4A8E, {0x9B, 0x41, 0x7D, 0x35, 0xC2, 0x90, 0x1E, 0x6A}};
    using BaseInterface = IUnknown;

    // Waits for one connection on `listening` and takes it; the target keeps
    // the listener until it disconnects. 0 or the failure, recorded.
    virtual HRESULT AcceptFrom(Socket* listener, const ko::net::stream_ptr& listening) = 0;

protected:
    ~IAcceptTarget() = default;
};

}  // namespace Vu::Net
