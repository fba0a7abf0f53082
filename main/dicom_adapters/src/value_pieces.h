// Cutting a text of several values at either of two delimiters.
#pragma once

#include "platform/afx.h"

namespace qm::dicom {

// Cuts at every occurrence of the separator or a backslash, whichever comes
// first each time, and trims each piece; the pieces are appended.
void SplitValueText(const char* text, const char* separator, CStringArray& pieces);

}  // namespace qm::dicom
