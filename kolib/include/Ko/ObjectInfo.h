// Ko::IObjectInfo: what a created object tells about itself (its class
// name, its kind, a description and the factory that made it).
#pragma once

#include "Ko/ClientString.h"
#include "Ko/Factory.h"
#include "Ko/Handle.h"
#include "Ko/String.h"
#include "platform/win_messages.h"

namespace Ko {

struct IObjectInfo : IUnknown {
    static constexpr GUID IID = {0x8A2D4A1A, 0x85C5, 0x4DB1, {0xBF, 0x86, 0x86, 0x85, 0x0B, 0x0A, 0x8E, 0x15}};
    using BaseInterface = IUnknown;

    // The object's class name (its configuration file is named after it).
    virtual HRESULT GetName(KoString** out) = 0;
    virtual HRESULT GetKindName(KoString** out) = 0;
    virtual HRESULT GetDescription(KoString** out) = 0;
    // E_NOTIMPL for objects that no factory made.
    virtual HRESULT GetFactory(IFactory** out) = 0;

protected:
    ~IObjectInfo() = default;
};

// An object whose settings the user edits in a dialog of its own, over the
// owner window given; the dialog's result is answered.
struct IObjectConfiguration : IUnknown {
    static constexpr GUID IID = {0xF87608BA, 0x04FF, 0x4D5C, {0x84, 0x4E, 0xC9, 0xE8, 0xAA, 0x0E, 0x20, 0x0F}};
    using BaseInterface = IUnknown;

    virtual HRESULT Configure(HWND owner) = 0;

protected:
    ~IObjectConfiguration() = default;
};

// Holder of an object's information.
class ObjectInfo : public Handle<IObjectInfo> {
public:
    using Handle<IObjectInfo>::Handle;

    String GetName() const noexcept { return Text(&IObjectInfo::GetName); }
    String GetKindName() const noexcept { return Text(&IObjectInfo::GetKindName); }
    String GetDescription() const noexcept { return Text(&IObjectInfo::GetDescription); }
    Factory GetFactory() const noexcept
    {
        Factory factory;
        if (Held())
            m_pointer->GetFactory(factory.ReleaseAndGetAddressOf());
        return factory;
    }

private:
    bool Held() const noexcept
    {
        if (m_pointer)
            return true;
        Ko_SetError(E_POINTER, nullptr);
        return false;
    }
    String Text(HRESULT (IObjectInfo::*operation)(KoString**)) const noexcept
    {
        String text;
        if (Held())
            (m_pointer->*operation)(text.ReleaseAndGetAddressOf());
        return text;
    }
};

}  // namespace Ko
