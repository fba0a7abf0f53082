// The word processor's "Search": a bounded walk of a few folder trees for
// the program file, so that a search from the preferences always ends. Links
// are never followed, folders that cannot be read are skipped, and the walk
// stops at a depth and after a number of folders.
#pragma once

#include <string>
#include <vector>

#include "platform/afx.h"

namespace qm::preferences {

// The folders of PATH, then the program folder of Debian's LibreOffice.
std::vector<std::string> WordProcessorSearchRoots();
// Replaces the roots (tests); empty gives the standard ones back.
void SetWordProcessorSearchRoots(std::vector<std::string> roots);

// The first "Winword.EXE" (in any case) under any root, else the first
// "soffice"; the full path, or empty when neither is found.
CString FindWordProcessor();

}  // namespace qm::preferences
