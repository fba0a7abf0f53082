// Options the field pages read that have no field in the configuration
// files: program-wide values of this run with the defaults a new
// installation has. User-interface thread only.
#pragma once

#include <cstdint>

#include "platform/afx.h"

namespace qm::pages {

// "Include In Drop-Down Lists:" of the capture choice.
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
    uint32_t captureDropDown = kDropDownModalities | kDropDownProgressions | kDropDownCaptureExtensions |
                               kDropDownCaptureScripts;
    // "Limit IXDLLs To:": file names; empty offers every extension.
    CStringArray limitCaptureExtensionsTo;
};

FieldPageSettings& GetFieldPageSettings();

}  // namespace qm::pages
