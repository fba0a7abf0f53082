// The base interface of every library object, interface identifiers, and the
// identifiers that every object answers besides its own interfaces.
#pragma once

#include <cstring>

#include "Ko/Export.h"
#include "platform/com.h"

namespace Ko {

inline bool SameId(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

}  // namespace Ko

// IUnknown (slots QueryInterface, AddRef, Release) and the stream
// interfaces are the platform's, shared with the imaging component.

namespace Ko {

// Asked for through QueryInterface, every library object returns the address
// of its object block's object (its identity) without adding a reference.
inline constexpr GUID ObjectIdentityId = {0x72B5049C, 0x9BAE, 0x4BA2, {0xA6, 0xCB, 0x53, 0x18, 0x34, 0xC7, 0x37, 0xDA}};

// A reference that does not keep its target alive; Resolve gives a strong
// reference while the target still has one.
struct IWeakReference : IUnknown {
    static constexpr GUID IID = {0xF0546715, 0xA94F, 0x4047, {0xAA, 0xBE, 0xE4, 0xF4, 0x1C, 0x72, 0xB6, 0xD8}};
    using BaseInterface = IUnknown;

    // 0 with out set (a new strong reference); 1 with out untouched when the
    // target is gone; otherwise the target's QueryInterface failure.
    virtual HRESULT Resolve(const GUID& iid, void** out) = 0;

protected:
    ~IWeakReference() = default;
};

}  // namespace Ko
