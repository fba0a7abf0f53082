// Vu::Dicom::PresentationContext: one presentation context of association
// parameters, with the role selection and extended negotiation that travel
// with it in the user information item.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Ko/DicomAssociation.h"
#include "kocore/object.h"
#include "kodicom/element.h"
#include "kodicom/transfer_syntax.h"

namespace Vu::Dicom {

class PresentationContext final : public Ko::Object<PresentationContext, Ko::Dicom::IPresentationContext> {
public:
    static constexpr std::uint8_t RoleMark = 0x54;
    static constexpr std::uint8_t ExtendedNegotiationMark = 0x56;

    // Result 0, no syntaxes, no roles, no extended negotiation; null on
    // allocation failure (recorded).
    static PresentationContext* Create(std::uint8_t itemType, std::string abstractSyntax, std::uint8_t id) noexcept;

    BYTE GetItemType() override { return itemType; }
    BYTE GetId() override { return id; }
    BYTE GetResult() override { return result; }
    HRESULT GetAbstractSyntax(KoString** out) override;
    UINT GetTransferSyntaxCount() override { return static_cast<UINT>(transferSyntaxes.size()); }
    HRESULT GetTransferSyntax(UINT index, KoString** out) override;
    HRESULT AddTransferSyntax(KoString* uid) override;
    INT FindTransferSyntax(KoString* uid) override;
    BOOL HasRoles() override { return roleMark != 0; }
    HRESULT GetRoles(BYTE* scu, BYTE* scp) override;
    HRESULT SetRoles(BYTE scu, BYTE scp) override;
    BOOL HasExtendedNegotiation() override { return extendedMark != 0; }
    HRESULT GetExtendedNegotiation(Ko::IBuffer** out) override;
    HRESULT SetExtendedNegotiation(const BYTE* bytes, UINT length) override;
    HRESULT AcceptTransferSyntax(UINT index) override;
    HRESULT RejectWithReason(BYTE reason) override;

    // The one syntax messages on this context travel in; null unless the
    // context is accepted with at least one syntax.
    const ko::dicom::transfer_syntax* Accepted() const noexcept
    {
        return result == 0 && !transferSyntaxes.empty() ? transferSyntaxes.front() : nullptr;
    }

    // Plain fields: the PDU writer and parser and the parameters read and
    // fill them directly.
    std::uint8_t itemType;
    std::uint8_t id;
    std::uint8_t result = 0;
    std::string abstractSyntax;
    std::vector<const ko::dicom::transfer_syntax*> transferSyntaxes;
    std::uint8_t roleMark = 0;
    std::uint8_t scuRole = 0;
    std::uint8_t scpRole = 0;
    std::uint8_t extendedMark = 0;
    std::vector<std::uint8_t> extendedNegotiation;

private:
    PresentationContext(std::uint8_t type, std::string abstract, std::uint8_t contextId) noexcept
        : itemType(type), id(contextId), abstractSyntax(std::move(abstract))
    {
    }
};

// One owned reference to a context.
using PresentationContextPtr = Ko::Handle<PresentationContext>;

}  // namespace Vu::Dicom
