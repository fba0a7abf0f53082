// A text file of links for the user tools' link list: read line by line in
// pieces of at most 2047 characters (a longer line gives several pieces),
// each without its carriage returns and line feeds and trimmed of blanks;
// empty pieces are left out. A file that cannot be opened gives none.
#pragma once

#include <vector>

#include "platform/afx.h"

std::vector<CString> ReadLinksFile(const char* path);
