// Server definitions and the store that keeps them in "Servers.config".
#pragma once

#include <string>
#include <string_view>

#include "Ko/Certificate.h"
#include "Ko/DicomAssociation.h"
#include "Ko/DicomServers.h"
#include "Ko/ObjectInfo.h"
#include "Ko/PropertyStore.h"
#include "kocore/object.h"
#include "kodicom/implementation_identity.h"

namespace Vu::Dicom::Services {

// Endpoint kinds of a definition's "Uri".
inline constexpr int kEndpointNone = 0;
inline constexpr int kEndpointDicom = 1;
inline constexpr int kEndpointDicomTls = 2;
inline constexpr int kEndpointHttp = 3;
inline constexpr int kEndpointHttps = 4;

// The certificate a "dicoms" definition presents for its "Cert" text: the
// first whose subject is exactly that text, else the first whose subject
// contains it; empty when none does (or the text is empty).
Ko::Handle<Ko::ICertificate> FindPresentedCertificate(Ko::ICertificateStore* store, std::string_view wanted);

class Server final
    : public Ko::Object<Server, Ko::Dicom::Services::IServer, Ko::IObjectInfo, Ko::IObjectConfiguration> {
public:
    // How the store and the services recognise a definition.
    static constexpr GUID ClassId = {0x98F2D541, 0x9DC3, 0x4B8A, {0x87, 0x51, 0xC5, 0x6E, 0x9B, 0xE0, 0xD0, 0x82}};

    explicit Server(Ko::IPropertySet* set) noexcept : m_set(set) {}
    // The library's own server behind any of its interfaces; empty otherwise.
    static Ko::Handle<Server> From(IUnknown* object) noexcept;

    HRESULT GetName(KoString** out) override;
    HRESULT GetKindName(KoString** out) override { return GetName(out); }
    HRESULT GetDescription(KoString** out) override;
    HRESULT GetFactory(Ko::IFactory** out) override;
    // The server editor over the definition; on OK the edited settings
    // become the definition's and it is stored in "Servers.config". S_OK
    // when nothing was confirmed or the store took it; the store's failure
    // otherwise, so that an unsaved edit does not pass for a saved one.
    HRESULT Configure(HWND owner) override;
    // The configuration, the property set and the class identity first,
    // then the object's own.
    HRESULT QueryInterface(const GUID& iid, void** out) override;

    Ko::IPropertySet* Properties() const noexcept { return m_set.Get(); }
    int GetEndpointKind() const;
    // The definition's association (kinds 1 and 2), its request filled from
    // the definition; empty for other kinds. Raises the failures of making it.
    Ko::Handle<Ko::Dicom::IAssociation> CreateAssociation() const;
    // Adds the presentation contexts the named profile lists to the request.
    void ApplyProfile(Ko::Dicom::IAssociationData& request, std::string_view profile) const;

private:
    Ko::Handle<Ko::IPropertySet> m_set;
};

class ServerStore final : public Ko::Object<ServerStore, Ko::Dicom::Services::IServerStore> {
public:
    // Opens the file of the common data folder; raises out-of-memory only.
    static Ko::Handle<ServerStore> Open();
    // Opens a given file (tests and fuzzing).
    static Ko::Handle<ServerStore> OpenFile(Ko::IPath* file);

    HRESULT Find(KoString* name, Ko::Dicom::Services::IServer** out) override;
    UINT GetCount() override;
    HRESULT GetAt(UINT index, Ko::Dicom::Services::IServer** out) override;
    HRESULT CreateServer(KoString* name, Ko::Dicom::Services::IServer** out) override;
    HRESULT Add(Ko::Dicom::Services::IServer* server) override;
    HRESULT Remove(KoString* name) override;
    HRESULT Save() override;

private:
    ServerStore() noexcept = default;
    Ko::Handle<Ko::IPropertyStore> m_store;
    Ko::PropertySet m_root{nullptr};
};

}  // namespace Vu::Dicom::Services
