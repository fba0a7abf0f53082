// Names for files and archive entries that the writers make from datasets a
// peer sent: a UID names the file only when it is a plain UID, so that a
// crafted value ("../x", a separator, an overlong text) can never choose
// where a file lands or which entry it overwrites.
#pragma once

#include <string>
#include <string_view>

#include "kodicom/dataset.h"

namespace Vu::Dicom::Services {

// The DataWriter state failure the writers record (ERROR_INVALID_STATE).
inline constexpr HRESULT kInvalidState = static_cast<HRESULT>(0x8007139Fu);

// Digits and dots only, 1 to 64 of them.
bool IsPlainUid(std::string_view text) noexcept;

// The first plain UID of (0008,0018), (0000,1000), (0000,1001); empty when
// none is.
std::string InstanceFileStem(const Vu::Dicom::Dataset& dataset);

// A new unique identifier's text (Ko_MakeUniqueId); raises its failure.
std::string NewUniqueStem();

// "" stays "" only when `keepEmpty`; otherwise empty becomes ".dic", and a
// leading "." is put in front when missing.
std::string NormalisedExtension(std::string_view text);

}  // namespace Vu::Dicom::Services
