// Library initialisation: the process-wide initialisation token.
#pragma once

#include "Ko/Handle.h"

namespace Ko {

// Facilities that Ko_Initialize starts for the whole process; other bits are ignored.
enum InitializeFlags : UINT {
    InitializeNetworking = 1,
    InitializeGraphics = 2,
};

}  // namespace Ko

// Starts the requested facilities and hands out the process-wide token (one
// reference, the caller's). While a token exists a further call adds a
// reference to it and starts only what the token has not started yet. The
// token's last release releases the graphics factories; networking stays
// started until the process ends.
KO_API HRESULT Ko_Initialize(UINT flags, IUnknown** out);

namespace Ko {

// Holder of the initialisation token; a failed initialisation leaves it empty
// with the cause in the thread's error record.
class IniToken : public Handle<IUnknown> {
public:
    IniToken() noexcept = default;
    explicit IniToken(UINT flags) noexcept { Ko_Initialize(flags, ReleaseAndGetAddressOf()); }
};

}  // namespace Ko
