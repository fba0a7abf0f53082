// The library's own list of DICOM peers: named server definitions (property
// sets) kept together in "Servers.config" in the common data folder.
#pragma once

#include "Ko/Collection.h"
#include "Ko/Export.h"
#include "Ko/Handle.h"
#include "Ko/PropertySet.h"
#include "Ko/String.h"

#include <string>

namespace Ko::Dicom::Services {

struct IServer : IUnknown {
    static constexpr GUID IID = {0xE2EE0A21, 0x1F6B, 0x411E, {0x8A, 0x5D, 0x48, 0xCA, 0x4E, 0x80, 0x8A, 0x57}};
    using BaseInterface = IUnknown;

    // The definition's name (empty without a property set).
    virtual HRESULT GetName(KoString** out) = 0;

protected:
    ~IServer() = default;
};

struct IServerStore : IUnknown {
    static constexpr GUID IID = {0x0B237018, 0xAD7E, 0x4DEC, {0xA5, 0x5A, 0xE6, 0x3A, 0x97, 0xEE, 0xE9, 0xF0}};
    using BaseInterface = IUnknown;

    // Exact, case-sensitive name; 1 with out untouched when there is none.
    virtual HRESULT Find(KoString* name, IServer** out) = 0;
    virtual UINT GetCount() = 0;
    // E_BOUNDS at or past the count.
    virtual HRESULT GetAt(UINT index, IServer** out) = 0;
    // A new definition of that name; the store is not changed.
    virtual HRESULT CreateServer(KoString* name, IServer** out) = 0;
    // Replaces the definition of the same name or appends it; not saved.
    virtual HRESULT Add(IServer* server) = 0;
    // 0 whether or not one was found.
    virtual HRESULT Remove(KoString* name) = 0;
    // Writes every definition to the file.
    virtual HRESULT Save() = 0;

protected:
    ~IServerStore() = default;
};

}  // namespace Ko::Dicom::Services

// The store over "Servers.config" (created, empty, when missing; an
// unreadable file is kept aside as "Servers.config.bad-<time>" and the store
// opens empty).
KO_API HRESULT Ko_OpenDicomServerStore(Ko::Dicom::Services::IServerStore** out);
// A definition over the given set, shared, not copied.
KO_API HRESULT Ko_CreateDicomServer(Ko::IPropertySet* properties, Ko::Dicom::Services::IServer** out);

namespace Ko::Dicom::Services {

class Server : public Handle<IServer> {
public:
    using Handle<IServer>::Handle;

    std::string GetName() const
    {
        KoString* name = nullptr;
        std::string text;
        if (m_pointer && SUCCEEDED(m_pointer->GetName(&name)) && name)
            text.assign(name->data, name->length);
        Ko_FreeString(name);
        return text;
    }
    // The definition's properties (empty without a set).
    PropertySet GetProperties() const noexcept
    {
        IPropertySet* set = nullptr;
        if (m_pointer)
            m_pointer->QueryInterface(IPropertySet::IID, reinterpret_cast<void**>(&set));
        PropertySet held(set);
        if (set)
            set->Release();
        return held;
    }
};

class ServerStore : public Handle<IServerStore>, public RandomAccessCollection<ServerStore, Server> {
public:
    using Handle<IServerStore>::Handle;
    // Opens the store as Ko_OpenDicomServerStore does.
    ServerStore() noexcept { Ko_OpenDicomServerStore(ReleaseAndGetAddressOf()); }
    ServerStore(std::nullptr_t) noexcept {}

    UINT GetCount() const noexcept { return m_pointer ? m_pointer->GetCount() : 0; }
    Server GetAt(UINT index) const noexcept
    {
        Server server;
        if (m_pointer)
            m_pointer->GetAt(index, server.ReleaseAndGetAddressOf());
        return server;
    }
};

}  // namespace Ko::Dicom::Services
