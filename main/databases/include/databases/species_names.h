// The species names with which the image-algorithm rules show a species.
#pragma once

#include <cstdint>

#include "platform/afx.h"

constexpr uint32_t kSpeciesNameCount = 9;

// Translated; "<Unknown species %lu>" beyond the known species.
CString GetSpeciesName(uint32_t species);
