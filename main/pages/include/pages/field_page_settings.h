// The bits of "Include In Drop-Down Lists:" of the capture choice, as the
// configuration's drop-list contents holds them. Every other option the
// field pages read comes from the configuration.
#pragma once

#include <cstdint>

#include "platform/afx.h"

namespace qm::pages {

enum CaptureDropDownBits : uint32_t {
    kDropDownModalities = 1,
    kDropDownProgressions = 2,
    kDropDownCaptureExtensions = 4,
    kDropDownCaptureScripts = 8,
};

}  // namespace qm::pages
