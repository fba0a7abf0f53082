// The process-wide initialisation token that Ko_Initialize hands out.
#pragma once

#include "Ko/Initialize.h"
#include "kocore/object.h"

namespace Vu {

class KoIniToken final : public Ko::Object<KoIniToken, IUnknown> {
public:
    // Facilities started by this token.
    static constexpr UINT kNetworkingStarted = 1;
    static constexpr UINT kGraphicsStarted = 2;

    KoIniToken() noexcept = default;
    ~KoIniToken() override;

    UINT Started() const noexcept { return m_started; }
    void MarkStarted(UINT facility) noexcept { m_started |= facility; }

private:
    UINT m_started = 0;
};

// The process-wide token (no reference added), or null.
KoIniToken* ProcessIniToken() noexcept;

}  // namespace Vu
