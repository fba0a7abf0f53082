// The vendor SDK's own report texts: the companion library that failed to
// load (message 0x900) and the vendor error codes (message 0x901), as the
// vendor words them. Untranslated here; callers translate.
#pragma once

#include <cstdint>

namespace tintfilter {

// The text for a companion library index; indexes 8 and above share one.
const char* VendorLibraryText(uintptr_t index);
// True for the indexes whose failure stops the SDK (5, 6 and 9 on).
bool VendorLibraryFailureCounts(uintptr_t index);
// The text of a vendor error code; empty for codes without one.
const char* VendorErrorText(uintptr_t code);

}  // namespace tintfilter
