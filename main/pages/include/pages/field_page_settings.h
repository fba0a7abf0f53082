// Options the field pages read: program-wide values of this run with the
// defaults a new installation has, not yet joined to the configuration fields
// that carry them (the "All Dental Modalities" options). What the capture
// drop-down lists include and the capture extension limit are read from the
// configuration. User-interface thread only.
#pragma once

#include <cstdint>

#include "platform/afx.h"

namespace qm::pages {

// "Include In Drop-Down Lists:" of the capture choice, the bits of the
// configuration's drop-list contents.
enum CaptureDropDownBits : uint32_t {
    kDropDownModalities = 1,
    kDropDownProgressions = 2,
    kDropDownCaptureExtensions = 4,
    kDropDownCaptureScripts = 8,
};

struct FieldPageSettings {
    // "Include a 'All Dental Modalities' option".
    BOOL includeAllDentalModalities = FALSE;
    // "Default selection to the 'All Dental Modalities' option".
    BOOL defaultToAllDentalModalities = FALSE;
};

FieldPageSettings& GetFieldPageSettings();

}  // namespace qm::pages
