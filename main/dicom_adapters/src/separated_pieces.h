// Cutting a text at every occurrence of a separator string, the form of the
// mask and flag lists of the demographics text (", ").
#pragma once

#include <vector>

#include "platform/afx.h"

namespace qm::dicom {

// Pieces in order, untrimmed; an empty separator gives the whole text.
std::vector<CString> SplitAtSeparator(const char* text, const char* separator);

// Trimmed of blanks, tabs, carriage returns and line feeds at both ends.
CString Trimmed(const CString& text);

}  // namespace qm::dicom
