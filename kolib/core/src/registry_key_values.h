// The registry form of a variant and back.
#pragma once

#include <string>
#include <vector>

#include "Ko/RegistryKey.h"

namespace Vu::System {

struct RegistryData {
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
};

// The registry type and bytes a variant is written as; a failure (a value
// with no text form, a Blob without buffer) is returned and nothing is made.
HRESULT EncodeRegistryValue(const Ko::Variant& value, RegistryData& data);

// The variant a stored value reads back as, into `out` (treated as empty).
HRESULT DecodeRegistryValue(DWORD type, const BYTE* bytes, std::size_t size, Ko::Variant& out);

}  // namespace Vu::System
