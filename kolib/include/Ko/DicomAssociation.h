// The parameters of a DICOM association as the caller fills and reads them:
// one A-ASSOCIATE request, accept or reject (IAssociationData) and the
// presentation contexts it proposes or accepts (IPresentationContext).
// Strings in are library strings (null is the empty text); strings out are new
// library strings the caller frees.
#pragma once

#include "Ko/Buffer.h"
#include "Ko/Credentials.h"
#include "Ko/DicomDataset.h"
#include "Ko/Error.h"
#include "Ko/Handle.h"
#include "Ko/Net.h"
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

// One association with a peer application entity. Every operation blocks the
// calling thread until its network steps are done; Abort may come from another
// thread and ends a blocked operation. The object also answers
// Ko::Net::ISocket, Ko::Net::ISocketInfo and Ko::IEventSource (sinks of
// IAssociationEvents and Ko::Net::ISocketEvents).
struct IAssociation : IUnknown {
    static constexpr GUID IID = {0xB6BC93CE, 0x735A, 0x4169, {0x89, 0xB1, 0x9F, 0xDF, 0x98, 0x20, 0x89, 0xD9}};
    using BaseInterface = IUnknown;

    // 1 while the association is established, else 0.
    virtual HRESULT IsEstablished() = 0;
    virtual HRESULT GetRequest(IAssociationData** out) = 0;
    virtual HRESULT GetResponse(IAssociationData** out) = 0;
    // Connects to the endpoint given at creation and negotiates: 0 accepted,
    // 1 rejected ("Association rejected" recorded), else the failure.
    virtual HRESULT Request() = 0;
    // Acceptor: answers the received request with the response parameters.
    virtual HRESULT Accept() = 0;
    // Acceptor: 1 once the rejection is sent.
    virtual HRESULT Reject() = 0;
    // One DIMSE message: a dataset made by this library (command group and
    // data set together); requests get the next Message ID.
    virtual HRESULT Send(IUnknown* message) = 0;
    // The next message (0), or null and 1 when the peer asked to release.
    virtual HRESULT Receive(IDataset** out) = 0;
    // The A-RELEASE exchange, then the connection is closed (the operation
    // after IUnknown's Release, hence its name). After Receive gave 1 either
    // side only answers the peer's request.
    virtual HRESULT ReleaseAssociation() = 0;
    // Closes the connection at once, from any thread.
    virtual HRESULT Abort() = 0;

protected:
    ~IAssociation() = default;
};

using Association = Handle<IAssociation>;

// What an association reports; sinks must not assume a thread.
struct IAssociationEvents : IUnknown {
    static constexpr GUID IID = {0x2BD64632, 0x04B8, 0x43B3, {0x87, 0x2F, 0xEC, 0xDC, 0x62, 0xC3, 0x8F, 0x46}};
    using BaseInterface = IUnknown;

    // The A-ASSOCIATE PDU this side wrote: the request, or the acceptor's answer.
    virtual void OnAssociateSent(IAssociation* association, IAssociationData* parameters) = 0;
    // The A-ASSOCIATE PDU this side read: the answer, or the acceptor's request.
    virtual void OnAssociateReceived(IAssociation* association, IAssociationData* parameters) = 0;
    virtual void OnMessageSent(IAssociation* association, IDataset* message, BYTE contextId) = 0;
    virtual void OnMessageReceived(IAssociation* association, IDataset* message, BYTE contextId) = 0;
    virtual void OnReleaseSent(IAssociation* association) = 0;
    virtual void OnReleaseReceived(IAssociation* association) = 0;
    virtual void OnAborted(IAssociation* association, BYTE source, BYTE reason) = 0;
    virtual void OnError(IAssociation* association, IError* error) = 0;

protected:
    ~IAssociationEvents() = default;
};

// The time limits of an association's steps, in milliseconds, 0 for none:
// connecting (15 s unless set), the negotiation and the release answer
// (30 s), and each DIMSE send or receive (none). A step that runs out aborts
// the connection and fails with WSAETIMEDOUT (10060).
struct IAssociationTimeouts : IUnknown {
    static constexpr GUID IID = {0x441A4589, 0xA8D0, 0x4604, {0x9F, 0x08, 0x42, 0xF6, 0xD3, 0x7D, 0x04, 0x22}};
    using BaseInterface = IUnknown;

    virtual HRESULT SetTimeouts(UINT connectMs, UINT acseMs, UINT dimseMs) = 0;
    // Any out-argument may be null.
    virtual HRESULT GetTimeouts(UINT* connectMs, UINT* acseMs, UINT* dimseMs) = 0;

protected:
    ~IAssociationTimeouts() = default;
};

}  // namespace Ko::Dicom

// An association for the peer at remote (null for one that a listening
// socket accepts into); credentials, when given, must be TLS credentials.
KO_API HRESULT Ko_CreateDicomAssociation(Ko::Net::IEndpoint* remote, Ko::ICredentials* credentials,
                                         Ko::Dicom::IAssociation** out);
