// Query/retrieve information models as one 64-bit set, their preference
// orders, and the presentation contexts the services propose on their own:
// the storage classes of each GET model, the store service's storage set and
// the verification context.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "Ko/DicomAssociation.h"

namespace Vu::Dicom::Services {

// The bit of the model whose SOP class UID is exactly the text; 0 otherwise.
std::uint64_t ModelFromUid(std::string_view uid) noexcept;
// The UID of a single defined bit; empty for 0, combinations, undefined bits.
std::string_view ModelToUid(std::uint64_t model) noexcept;

// Bit numbers in preference order.
inline constexpr std::array<int, 12> kFindOrder = {0, 3, 6, 12, 13, 14, 17, 20, 23, 26, 29, 32};
inline constexpr std::array<int, 12> kGetOrder = {1, 4, 7, 10, 11, 15, 18, 21, 24, 27, 30, 33};
inline constexpr std::array<int, 11> kMoveOrder = {2, 5, 8, 9, 16, 19, 22, 25, 28, 31, 34};

inline constexpr std::uint64_t ModelBit(int bit) noexcept
{
    return std::uint64_t{1} << bit;
}

// The OR of ModelFromUid over the requested contexts' abstract syntaxes.
std::uint64_t ProposedModels(Ko::Dicom::IAssociationData& request);
// Nothing (true) when set and model share no bit; otherwise the model's
// context is found or added, given implicit then explicit VR little endian
// when it has no transfer syntax yet (false).
bool ProposeModel(Ko::Dicom::IAssociationData& request, std::uint64_t set, std::uint64_t model);
// 1 when the set lacks the model; E_FAIL (the bit cleared) when the peer did
// not accept its context; else 0.
HRESULT KeepAcceptedModel(Ko::Dicom::IAssociationData& response, std::uint64_t& set, std::uint64_t model);
bool PickModel(std::uint64_t set, std::uint64_t model, std::string& uid);

// The storage contexts one GET model retrieves into, each asking for the
// SCP role: the peer sends its C-STORE sub-operations on them.
void ProposeStorageForGet(Ko::Dicom::IAssociationData& request, std::uint64_t model);
// The store service's storage set, only when nothing was requested yet.
void ProposeStoreStorageSet(Ko::Dicom::IAssociationData& request);
// Verification with explicit then implicit VR little endian, unless proposed.
void ProposeVerification(Ko::Dicom::IAssociationData& request);

// Storage commitment push model with implicit then explicit VR little
// endian, unless proposed.
void ProposeCommitment(Ko::Dicom::IAssociationData& request);
// Unless either print management meta class is proposed: the grayscale and
// colour meta classes, annotation box, print job and printer configuration
// retrieval, each with implicit then explicit VR little endian.
void ProposePrintManagement(Ko::Dicom::IAssociationData& request);

// The image and document storage classes, in dictionary order.
std::span<const char* const> ImageStorageClasses();
std::span<const char* const> DocumentStorageClasses();

// The accepted context of the abstract syntax: 0 and its transfer syntax;
// service error 4 with DICOM error 11 (no context), 15 (rejected) or 10 (no
// transfer syntax) as its detail.
HRESULT FindAcceptedContext(Ko::Dicom::IAssociationData& response, std::string_view abstractSyntax,
                            std::string& transferSyntax);

}  // namespace Vu::Dicom::Services
