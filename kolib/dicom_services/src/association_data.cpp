/*
 * Stores the parameters of one associate PDU and gives clients access to them through HRESULT
 * methods, while the protocol code uses the fields directly. Strings pass through OutString and
 * InString, and contexts are handed out through OutObject with a reference for the caller. pduType
 * steers much of the behaviour: it decides how an identity is stored, which form new contexts take
 * and whether a rejection can be read. AddPresentationContext builds a request's list, and
 * PrepareResponse derives the answer's list from it.
 */
#include "association_data.h"

#include <algorithm>

#include "credentials.h"
#include <mutex>

#include "kocore/error.h"
#include "kocore/strings.h"
#include "security_status.h"

namespace Vu::Dicom {

namespace {

// Gives the caller a new string, so later changes to the field do not reach it. The result is
// nulled first, so a failed creation does not leave an old pointer behind.
HRESULT OutString(const std::string& text, KoString** out) noexcept
{
    if (!out)
        return Vu::SetError(E_POINTER);
    *out = nullptr;
    return Ko_CreateString(text.data(), static_cast<UINT>(text.size()), out);
}

// The assignment can allocate and throw; Guarded keeps the exception from leaving this noexcept
// function, which would end the process.
HRESULT InString(KoString* in, std::string& field) noexcept
{
    return Vu::Guarded([&] {
        field.assign(Vu::StringView(in));
        return S_OK;
    });
}

template <class I>
HRESULT OutObject(I* object, I** out) noexcept
{
    if (!out)
        return Vu::SetError(E_POINTER);
    object->AddRef();
    *out = object;
    return S_OK;
}

// Converts UTF-16 to UTF-8. It reports failure by throwing, so it has to be called inside Guarded.
std::string Utf8(const char16_t* text, std::uint32_t length)
{
    if (!text || length == 0)
        return {};
    KoString* converted = nullptr;
    if (Ko_CreateStringW(text, static_cast<INT>(length), &converted) < 0)
        throw std::bad_alloc();
    Vu::StringHolder holder(converted);
    return std::string(holder.View());
}

}  // namespace

// An answer starts without a context name; PrepareResponse copies the one the request proposed.
AssociationData::AssociationData(std::uint8_t type) : pduType(type)
{
    if (type == Ko::Dicom::AssociateRequest)
        applicationContextName = DicomApplicationContext;
}

// The constructor copies a string and may throw, so the catch covers that as well as the
// allocation of the object itself.
AssociationData* AssociationData::Create(std::uint8_t pduType) noexcept
{
    try {
        return new AssociationData(pduType);
    } catch (...) {
        Vu::SetError(E_OUTOFMEMORY);
        return nullptr;
    }
}

HRESULT AssociationData::GetCalledAeTitle(KoString** out) { return OutString(calledAeTitle, out); }
HRESULT AssociationData::SetCalledAeTitle(KoString* title) { return InString(title, calledAeTitle); }
HRESULT AssociationData::GetCallingAeTitle(KoString** out) { return OutString(callingAeTitle, out); }
HRESULT AssociationData::SetCallingAeTitle(KoString* title) { return InString(title, callingAeTitle); }
HRESULT AssociationData::GetApplicationContextName(KoString** out) { return OutString(applicationContextName, out); }
HRESULT AssociationData::SetApplicationContextName(KoString* name) { return InString(name, applicationContextName); }

HRESULT AssociationData::GetMaximumLength(UINT* out)
{
    if (!out)
        return Vu::SetError(E_POINTER);
    *out = maximumLength;
    return S_OK;
}

// Takes any value. 0, also the initial one, is how DICOM says that the length is not limited.
HRESULT AssociationData::SetMaximumLength(UINT length)
{
    maximumLength = length;
    return S_OK;
}

HRESULT AssociationData::GetImplementationClassUid(KoString** out) { return OutString(implementationClassUid, out); }
HRESULT AssociationData::SetImplementationClassUid(KoString* uid) { return InString(uid, implementationClassUid); }
HRESULT AssociationData::GetImplementationVersionName(KoString** out)
{
    return OutString(implementationVersionName, out);
}
HRESULT AssociationData::SetImplementationVersionName(KoString* name)
{
    return InString(name, implementationVersionName);
}

HRESULT AssociationData::HasUserIdentity(Ko::ICredentials** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    // Both codes are successes, so callers must compare with S_OK; SUCCEEDED is true either way.
    return identityMark ? S_OK : S_FALSE;
}

// Null removes the identity. On a request the credentials are turned into the identity fields
// according to their kind.
HRESULT AssociationData::SetUserIdentity(Ko::ICredentials* credentials)
{
    if (!credentials) {
        identityMark = 0;
        identity.primary.clear();
        identity.secondary.clear();
        return S_OK;
    }
    HRESULT hr = S_OK;
    const Ko::Handle<Vu::Credentials> ours = Vu::Credentials::From(credentials, hr);
    if (!ours)
        return Vu::SetError(E_INVALIDARG);
    // Anything but a request just records the mark; the contents of the credentials are not read.
    if (pduType != Ko::Dicom::AssociateRequest) {
        identityMark = AcceptIdentityMark;
        return S_OK;
    }
    identityMark = RequestIdentityMark;
    return Vu::Guarded([&]() -> HRESULT {
        switch (ours->Kind()) {
        case CredentialsKind::Network: {
            const auto* record = static_cast<NetworkCredentials*>(ours.Get())->Identity();
            if (!record)
                return Vu::SetError(ko::sec::E_NO_CREDENTIALS);
            // Both conversions finish before the identity fields are touched, so a throw in the
            // second does not leave a new user beside an old password.
            std::string user = Utf8(record->User, record->UserLength);
            std::string password = Utf8(record->Password, record->PasswordLength);
            identity.type = 2;
            identity.primary = std::move(user);
            identity.secondary = std::move(password);
            return S_OK;
        }
        case CredentialsKind::Sspi: {
            auto* sspi = static_cast<SspiCredentials*>(ours.Get());
            // Held until the output has been copied, because another step on the same context
            // could replace that buffer.
            std::lock_guard lock(sspi->Lock());
            ko::security_context& context = sspi->Context();
            // Each call advances the security context by one step. Only negative values are
            // failures: a positive status, such as SSPI's request to continue, still comes with a
            // token to send.
            const HRESULT status = context.step();
            if (status < 0)
                return Vu::SetError(status);
            identity.type = 3;
            // The token is binary and may contain zero bytes, so its length is passed explicitly.
            identity.primary.assign(reinterpret_cast<const char*>(context.output()), context.output_size);
            return S_OK;
        }
        default:
            // The access-token kind has no credentials object of its own yet.
            return Vu::SetError(E_NOTIMPL);
        }
    });
}

// Adding an abstract syntax twice returns the existing context. That lookup comes before the limit
// check, so it still works when the list is full.
HRESULT AssociationData::AddPresentationContext(KoString* abstractSyntax, Ko::Dicom::IPresentationContext** out)
{
    if (!out)
        return Vu::SetError(E_POINTER);
    *out = nullptr;
    const std::string_view abstract = Vu::StringView(abstractSyntax);
    if (PresentationContext* found = FindContext(abstract))
        return OutObject<Ko::Dicom::IPresentationContext>(found, out);
    // A 129th context would need ID 257, which one byte cannot carry.
    if (contexts.size() >= MaxContexts)
        return Vu::SetError(E_BOUNDS);
    return Vu::Guarded([&] {
        // The ID follows from the count: the first context gets 1, the second 3 and the 128th 255.
        // This relies on the list holding 1, 3, 5 and so on without gaps.
        PresentationContextPtr context = Adopt(PresentationContext::Create(
            Ko::Dicom::PresentationContextRequest, std::string(abstract),
            static_cast<std::uint8_t>(2 * contexts.size() + 1)));
        if (!context)
            return E_OUTOFMEMORY;
        // The list keeps its own reference. out was checked at the top, so OutObject cannot fail
        // once the context has been added.
        contexts.push_back(context);
        return OutObject<Ko::Dicom::IPresentationContext>(context.Get(), out);
    });
}

HRESULT AssociationData::FindPresentationContext(KoString* abstractSyntax, Ko::Dicom::IPresentationContext** out)
{
    if (!out)
        return Vu::SetError(E_POINTER);
    *out = nullptr;
    PresentationContext* found = FindContext(Vu::StringView(abstractSyntax));
    // Absence is not an error: the caller gets S_FALSE and a null pointer, so it must test one of
    // them before using the result.
    if (!found)
        return S_FALSE;
    return OutObject<Ko::Dicom::IPresentationContext>(found, out);
}

HRESULT AssociationData::GetPresentationContext(UINT index, Ko::Dicom::IPresentationContext** out)
{
    if (!out)
        return Vu::SetError(E_POINTER);
    *out = nullptr;
    // The index is a position from 0, not a context ID: in a list with IDs 1, 3 and 5, index 1
    // gives ID 3.
    if (index >= contexts.size())
        return Vu::SetError(E_BOUNDS);
    return OutObject<Ko::Dicom::IPresentationContext>(contexts[index].Get(), out);
}

HRESULT AssociationData::GetRejection(BYTE* result, BYTE* source, BYTE* reason)
{
    // The type is tested before the pointers, and nothing is written unless all three pointers are
    // given.
    if (pduType != Ko::Dicom::AssociateReject)
        return Vu::SetError(E_NOINTERFACE);
    if (!result || !source || !reason)
        return Vu::SetError(E_POINTER);
    *result = rejectResult;
    *source = rejectSource;
    *reason = rejectReason;
    return S_OK;
}

// Clears the rejection fields so that parameters rejected earlier carry no stale reason.
HRESULT AssociationData::SetAccepted()
{
    pduType = Ko::Dicom::AssociateAccept;
    rejectResult = rejectSource = rejectReason = 0;
    return S_OK;
}

// The three codes are stored unchecked. The new type also makes send_associate choose the reject
// encoding.
HRESULT AssociationData::SetRejected(BYTE result, BYTE source, BYTE reason)
{
    rejectResult = result;
    rejectSource = source;
    rejectReason = reason;
    pduType = Ko::Dicom::AssociateReject;
    return S_OK;
}

// Compares the whole text exactly. The pointer is borrowed from the list, without a reference of
// its own.
PresentationContext* AssociationData::FindContext(std::string_view abstract) const noexcept
{
    for (const PresentationContextPtr& context : contexts)
        if (context->abstractSyntax == abstract)
            return context.Get();
    return nullptr;
}

PresentationContext* AssociationData::FindContext(std::uint8_t id) const noexcept
{
    for (const PresentationContextPtr& context : contexts)
        if (context->id == id)
            return context.Get();
    return nullptr;
}

PresentationContext& AssociationData::ResetContext(std::uint8_t id)
{
    // Finds the first ID not below the wanted one, which is also where a new context belongs: with
    // 1, 3 and 7 in the list, ID 5 stops at 7 and goes in before it. This needs the list to be
    // sorted.
    auto at = std::find_if(contexts.begin(), contexts.end(), [id](const auto& c) { return c->id >= id; });
    if (at == contexts.end() || (*at)->id != id) {
        const std::uint8_t form = pduType == Ko::Dicom::AssociateRequest ? Ko::Dicom::PresentationContextRequest
                                                                         : Ko::Dicom::PresentationContextAccept;
        // A context made here has an empty abstract syntax, which the caller has to fill in if it
        // is needed.
        PresentationContextPtr made = Adopt(PresentationContext::Create(form, {}, id));
        if (!made)
            throw std::bad_alloc();
        // Inserting may move the vector's storage, so the iterator is replaced by the one insert
        // returns.
        at = contexts.insert(at, std::move(made));
    }
    (*at)->transferSyntaxes.clear();
    return *at->Get();
}

// Leaves pduType, the maximum length, the implementation fields and the identity as they are; the
// acceptor sets those itself. The request must be another object, since this one's contexts are
// cleared before the proposed ones are read. If memory runs out it throws, with the list partly
// filled.
void AssociationData::PrepareResponse(const AssociationData& request)
{
    calledAeTitle = request.calledAeTitle;
    callingAeTitle = request.callingAeTitle;
    applicationContextName = request.applicationContextName;
    contexts.clear();
    for (const PresentationContextPtr& proposed : request.contexts) {
        PresentationContextPtr accepted = Adopt(
            PresentationContext::Create(Ko::Dicom::PresentationContextAccept, proposed->abstractSyntax, proposed->id));
        if (!accepted)
            throw std::bad_alloc();
        // Copied into a new context rather than shared, so changing the answer's contexts does not
        // alter the request.
        accepted->transferSyntaxes = proposed->transferSyntaxes;
        accepted->roleMark = proposed->roleMark;
        accepted->scuRole = proposed->scuRole;
        accepted->scpRole = proposed->scpRole;
        contexts.push_back(std::move(accepted));
    }
}

}  // namespace Vu::Dicom
