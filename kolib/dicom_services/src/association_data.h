// Vu::Dicom::AssociationData: the parameters of one A-ASSOCIATE PDU
// (request, accept or reject) with its presentation contexts in ID order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Ko/DicomAssociation.h"
#include "kocore/object.h"
#include "presentation_context.h"

namespace Vu::Dicom {

inline constexpr std::string_view DicomApplicationContext = "1.2.840.10008.3.1.1.1";

struct UserIdentity {
    std::uint8_t type = 0;  // 2 user and passcode, 3 Kerberos, 5 JSON web token
    std::uint8_t positiveResponseRequested = 0;
    std::string primary;
    std::string secondary;
};

class AssociationData final : public Ko::Object<AssociationData, Ko::Dicom::IAssociationData> {
public:
    static constexpr std::uint8_t RequestIdentityMark = 0x58;
    static constexpr std::uint8_t AcceptIdentityMark = 0x59;
    // Context IDs are one odd byte: 1 to 255.
    static constexpr std::size_t MaxContexts = 128;

    // Request parameters (type 1) start with the DICOM application context
    // name; every other field starts empty or 0. Null when out of memory.
    static AssociationData* Create(std::uint8_t pduType) noexcept;

    BYTE GetPduType() override { return pduType; }
    HRESULT GetCalledAeTitle(KoString** out) override;
    HRESULT SetCalledAeTitle(KoString* title) override;
    HRESULT GetCallingAeTitle(KoString** out) override;
    HRESULT SetCallingAeTitle(KoString* title) override;
    HRESULT GetApplicationContextName(KoString** out) override;
    HRESULT SetApplicationContextName(KoString* name) override;
    HRESULT GetMaximumLength(UINT* out) override;
    HRESULT SetMaximumLength(UINT length) override;
    HRESULT GetImplementationClassUid(KoString** out) override;
    HRESULT SetImplementationClassUid(KoString* uid) override;
    HRESULT GetImplementationVersionName(KoString** out) override;
    HRESULT SetImplementationVersionName(KoString* name) override;
    HRESULT HasUserIdentity(Ko::ICredentials** out) override;
    HRESULT SetUserIdentity(Ko::ICredentials* credentials) override;
    HRESULT AddPresentationContext(KoString* abstractSyntax, Ko::Dicom::IPresentationContext** out) override;
    HRESULT FindPresentationContext(KoString* abstractSyntax, Ko::Dicom::IPresentationContext** out) override;
    UINT GetPresentationContextCount() override { return static_cast<UINT>(contexts.size()); }
    HRESULT GetPresentationContext(UINT index, Ko::Dicom::IPresentationContext** out) override;
    HRESULT GetRejection(BYTE* result, BYTE* source, BYTE* reason) override;
    HRESULT SetAccepted() override;
    HRESULT SetRejected(BYTE result, BYTE source, BYTE reason) override;

    // The first context of the abstract syntax, or null.
    PresentationContext* FindContext(std::string_view abstract) const noexcept;
    PresentationContext* FindContext(std::uint8_t id) const noexcept;
    // The context with the ID, made (request form for request parameters,
    // accept form otherwise) and inserted in ID order when absent; its
    // transfer syntax list is emptied either way.
    PresentationContext& ResetContext(std::uint8_t id);
    // Acceptor side: AE titles and application context from the request, one
    // accept-form context per proposed one (same ID, abstract syntax,
    // syntaxes and roles, result 0).
    void PrepareResponse(const AssociationData& request);

    std::uint8_t pduType;
    std::string calledAeTitle;
    std::string callingAeTitle;
    std::string applicationContextName;
    std::uint32_t maximumLength = 0;
    std::string implementationClassUid;
    std::string implementationVersionName;
    std::uint8_t identityMark = 0;
    UserIdentity identity;
    std::uint8_t rejectResult = 0;
    std::uint8_t rejectSource = 0;
    std::uint8_t rejectReason = 0;
    std::vector<PresentationContextPtr> contexts;

private:
    explicit AssociationData(std::uint8_t type);
};

using AssociationDataPtr = Ko::Handle<AssociationData>;

}  // namespace Vu::Dicom
