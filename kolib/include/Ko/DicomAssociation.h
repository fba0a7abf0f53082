// The parameters of a DICOM association as the caller fills and reads them:
// one A-ASSOCIATE request, accept or reject (IAssociationData) and the
// presentation contexts it proposes or accepts (IPresentationContext).
// Strings in are library strings (null is the empty text); strings out are new
// library strings the caller frees.
#pragma once

#include "Ko/Buffer.h"
#include "Ko/Credentials.h"
#include "Ko/Error.h"
#include "Ko/Handle.h"
#include "Ko/String.h"

namespace Ko::Dicom {

// Item types of a context: proposed (or received in a request), accepted.
inline constexpr BYTE PresentationContextRequest = 0x20;
inline constexpr BYTE PresentationContextAccept = 0x21;

struct IPresentationContext : IUnknown {
    static constexpr GUID IID = {0x4DEF770D, 0xAF53, 0x4CA5, {0xA2, 0x0D, 0xF4, 0xB9, 0xB6, 0x49, 0x86, 0x1D}};
    using BaseInterface = IUnknown;

    virtual BYTE GetItemType() = 0;
    virtual BYTE GetId() = 0;
    // 0 accepted; else the rejection reason (1 user, 2 no reason, 3 abstract
    // syntax not supported, 4 transfer syntaxes not supported).
    virtual BYTE GetResult() = 0;
    virtual HRESULT GetAbstractSyntax(KoString** out) = 0;
    virtual UINT GetTransferSyntaxCount() = 0;
    // E_BOUNDS at or past the count.
    virtual HRESULT GetTransferSyntax(UINT index, KoString** out) = 0;
    // Known transfer syntaxes only (E_INVALIDARG otherwise); one entry each.
    virtual HRESULT AddTransferSyntax(KoString* uid) = 0;
    // The index in the list, -1 when absent, E_INVALIDARG for a bad argument.
    virtual INT FindTransferSyntax(KoString* uid) = 0;
    virtual BOOL HasRoles() = 0;
    // S_FALSE (outputs untouched) when no roles are held.
    virtual HRESULT GetRoles(BYTE* scu, BYTE* scp) = 0;
    virtual HRESULT SetRoles(BYTE scu, BYTE scp) = 0;
    virtual BOOL HasExtendedNegotiation() = 0;
    // S_FALSE when none is held; else a new buffer with a copy.
    virtual HRESULT GetExtendedNegotiation(IBuffer** out) = 0;
    // No bytes or length 0 removes the data.
    virtual HRESULT SetExtendedNegotiation(const BYTE* bytes, UINT length) = 0;
    // Keeps only the syntax at index (in proposed order) and accepts.
    virtual HRESULT AcceptTransferSyntax(UINT index) = 0;
    virtual HRESULT RejectWithReason(BYTE reason) = 0;

protected:
    ~IPresentationContext() = default;
};

using PresentationContext = Handle<IPresentationContext>;

// PDU types of the parameters.
inline constexpr BYTE AssociateRequest = 1;
inline constexpr BYTE AssociateAccept = 2;
inline constexpr BYTE AssociateReject = 3;

struct IAssociationData : IUnknown {
    static constexpr GUID IID = {0x6B52C128, 0x644B, 0x4771, {0x9F, 0xC6, 0x18, 0x71, 0x53, 0xBE, 0xCE, 0x07}};
    using BaseInterface = IUnknown;

    virtual BYTE GetPduType() = 0;
    virtual HRESULT GetCalledAeTitle(KoString** out) = 0;
    virtual HRESULT SetCalledAeTitle(KoString* title) = 0;
    virtual HRESULT GetCallingAeTitle(KoString** out) = 0;
    virtual HRESULT SetCallingAeTitle(KoString* title) = 0;
    virtual HRESULT GetApplicationContextName(KoString** out) = 0;
    virtual HRESULT SetApplicationContextName(KoString* name) = 0;
    // The maximum P-DATA-TF PDU length, 0 unlimited: ours until the peer's
    // PDU is read, the peer's afterwards.
    virtual HRESULT GetMaximumLength(UINT* out) = 0;
    virtual HRESULT SetMaximumLength(UINT length) = 0;
    virtual HRESULT GetImplementationClassUid(KoString** out) = 0;
    virtual HRESULT SetImplementationClassUid(KoString* uid) = 0;
    virtual HRESULT GetImplementationVersionName(KoString** out) = 0;
    virtual HRESULT SetImplementationVersionName(KoString* name) = 0;
    // S_OK when an identity is held, S_FALSE otherwise; out must not be null
    // and is left alone.
    virtual HRESULT HasUserIdentity(ICredentials** out) = 0;
    // Null removes the identity. Request parameters take it from the
    // credentials (user and password, a Kerberos ticket, an access token);
    // response parameters only mark that the identity is answered.
    virtual HRESULT SetUserIdentity(ICredentials* credentials) = 0;
    // The context of the abstract syntax, made (with the next odd ID) when
    // absent; more than 128 contexts give E_BOUNDS.
    virtual HRESULT AddPresentationContext(KoString* abstractSyntax, IPresentationContext** out) = 0;
    // S_FALSE when no context has the abstract syntax.
    virtual HRESULT FindPresentationContext(KoString* abstractSyntax, IPresentationContext** out) = 0;
    virtual UINT GetPresentationContextCount() = 0;
    virtual HRESULT GetPresentationContext(UINT index, IPresentationContext** out) = 0;
    // E_NOINTERFACE unless the parameters are a rejection.
    virtual HRESULT GetRejection(BYTE* result, BYTE* source, BYTE* reason) = 0;
    virtual HRESULT SetAccepted() = 0;
    virtual HRESULT SetRejected(BYTE result, BYTE source, BYTE reason) = 0;

protected:
    ~IAssociationData() = default;
};

using AssociationData = Handle<IAssociationData>;

}  // namespace Ko::Dicom
