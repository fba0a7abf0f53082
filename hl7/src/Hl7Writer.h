// Builds HL7 v2 message texts from segment arrays, writing as many fields per
// segment as the message's version defines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::Hl7 {

using SegmentArray = const char* const*;

// Fields the HL7 version defines for the segment (MSH-1 and MSH-2 included),
// 0 for names and versions outside the table.
unsigned FieldCount(const char* segmentName, uint32_t versionNumber);

// MSH array (element i = MSH-(i+2)) followed by the further segment arrays.
std::string WriteMessage(SegmentArray msh, const std::vector<SegmentArray>& further);

}  // namespace Orvane::Hl7
