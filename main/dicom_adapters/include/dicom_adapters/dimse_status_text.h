// The texts of DIMSE status words.
#pragma once

#include <cstdint>

#include "Ko/ClientString.h"

// The text of a status; "Status %04X" for a status without one.
Ko::String DimseStatusText(uint32_t status);
