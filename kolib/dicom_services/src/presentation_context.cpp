/*
 * Implements the state of one presentation context, from the list of proposed transfer syntaxes to
 * the accepted or rejected outcome. Accepting narrows the list to one entry and rejecting empties
 * it, which is what Accepted() relies on. Roles and extended negotiation are optional: their mark
 * bytes tell whether they are present, and the getters answer S_FALSE when they are not.
 */
#include "presentation_context.h"

#include <algorithm>
#include <cstring>

#include "kocore/error.h"
#include "kocore/strings.h"

namespace Vu::Dicom {

namespace {

// The known transfer syntax a string argument names: E_INVALIDARG for a
// string without text pointer and for an unknown UID.
HRESULT KnownSyntax(KoString* uid, const ko::dicom::transfer_syntax*& syntax) noexcept
{
    if (uid && !uid->data)
        return Vu::SetError(E_INVALIDARG);
    syntax = ko::dicom::find_transfer_syntax(Vu::StringView(uid));
    if (!syntax)
        return Vu::SetError(E_INVALIDARG);
    return S_OK;
}

HRESULT ContextOutString(std::string_view text, KoString** out) noexcept
{
    if (!out)
        return Vu::SetError(E_POINTER);
    *out = nullptr;
    if (text.empty())
        return Ko_CreateString("", 0, out);
    *out = Vu::NewString(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

PresentationContext* PresentationContext::Create(std::uint8_t itemType, std::string abstractSyntax,
                                                 std::uint8_t id) noexcept
{
    return new PresentationContext(itemType, std::move(abstractSyntax), id);
}

HRESULT PresentationContext::GetAbstractSyntax(KoString** out)
{
    return ContextOutString(abstractSyntax, out);
}

HRESULT PresentationContext::GetTransferSyntax(UINT index, KoString** out)
{
    if (!out)
        return Vu::SetError(E_POINTER);
    if (index >= transferSyntaxes.size())
        return Vu::SetError(E_BOUNDS);
    const ko::dicom::transfer_syntax* syntax = transferSyntaxes[index];
    // An empty slot is an error, while a syntax without a UID succeeds with a null string.
    if (!syntax)
        return Vu::SetError(static_cast<HRESULT>(0x80070490u));
    if (!syntax->uid) {
        *out = nullptr;
        return S_OK;
    }
    return ContextOutString(syntax->uid, out);
}

HRESULT PresentationContext::AddTransferSyntax(KoString* uid)
{
    const ko::dicom::transfer_syntax* syntax = nullptr;
    if (const HRESULT hr = KnownSyntax(uid, syntax); hr < 0)
        return hr;
    // Entries are compared by address, not by UID text. Adding one twice succeeds and changes
    // nothing, so existing indexes stay valid.
    if (std::find(transferSyntaxes.begin(), transferSyntaxes.end(), syntax) != transferSyntaxes.end())
        return S_OK;
    return Vu::Guarded([&] {
        transferSyntaxes.push_back(syntax);
        return S_OK;
    });
}

// Any negative value means not found: -1 for a known syntax missing from the list, an error
// HRESULT for a bad or unknown UID.
INT PresentationContext::FindTransferSyntax(KoString* uid)
{
    const ko::dicom::transfer_syntax* syntax = nullptr;
    if (const HRESULT hr = KnownSyntax(uid, syntax); hr < 0)
        return hr;
    const auto found = std::find(transferSyntaxes.begin(), transferSyntaxes.end(), syntax);
    return found == transferSyntaxes.end() ? -1 : static_cast<INT>(found - transferSyntaxes.begin());
}

HRESULT PresentationContext::GetRoles(BYTE* scu, BYTE* scp)
{
    // Tested before the pointers, so without roles the outputs stay untouched and may even be
    // null.
    if (!roleMark)
        return S_FALSE;
    if (!scu || !scp)
        return Vu::SetError(E_POINTER);
    *scu = scuRole;
    *scp = scpRole;
    return S_OK;
}

HRESULT PresentationContext::SetRoles(BYTE scu, BYTE scp)
{
    // Any nonzero value becomes 1: SetRoles(5, 0) stores 1 and 0. The mark is set even for 0 and
    // 0, so the role item is still written.
    scuRole = scu ? 1 : 0;
    scpRole = scp ? 1 : 0;
    roleMark = RoleMark;
    return S_OK;
}

HRESULT PresentationContext::GetExtendedNegotiation(Ko::IBuffer** out)
{
    if (!out)
        return Vu::SetError(E_POINTER);
    *out = nullptr;
    if (!extendedMark)
        return S_FALSE;
    const HRESULT hr = Ko_AllocBuffer(nullptr, static_cast<UINT>(extendedNegotiation.size()), out);
    if (hr < 0)
        return hr;
    if (!extendedNegotiation.empty())
        std::memcpy((*out)->GetData(), extendedNegotiation.data(), extendedNegotiation.size());
    return S_OK;
}

HRESULT PresentationContext::SetExtendedNegotiation(const BYTE* bytes, UINT length)
{
    // Empty input removes the negotiation altogether instead of storing an empty one.
    if (!bytes || length == 0) {
        extendedMark = 0;
        extendedNegotiation.clear();
        return S_OK;
    }
    return Vu::Guarded([&] {
        // The mark follows the copy, so a failed allocation does not announce data that was not
        // stored.
        extendedNegotiation.assign(bytes, bytes + length);
        extendedMark = ExtendedNegotiationMark;
        return S_OK;
    });
}

HRESULT PresentationContext::AcceptTransferSyntax(UINT index)
{
    if (index >= transferSyntaxes.size())
        return Vu::SetError(E_BOUNDS);
    // Copied out first, because assign replaces the element it comes from.
    const ko::dicom::transfer_syntax* chosen = transferSyntaxes[index];
    transferSyntaxes.assign(1, chosen);
    result = 0;
    return S_OK;
}

HRESULT PresentationContext::RejectWithReason(BYTE reason)
{
    // With the list empty, Accepted() stays null even for reason 0.
    transferSyntaxes.clear();
    result = reason;
    return S_OK;
}

}  // namespace Vu::Dicom
