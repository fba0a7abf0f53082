// The user list a permissions page imports: a text file of user IDs, one a
// line. Line breaks go, empty lines are skipped, each remaining line is one
// ID as written (blanks kept; a line past 4095 characters comes in pieces),
// and a later copy of an ID, compared with case, is dropped.
#pragma once

#include "platform/afx.h"

namespace qm::preferences {

// FALSE when the file cannot be opened (the reason in OSPLastError).
BOOL ReadUserListFile(const char* path, CStringArray& ids);

}  // namespace qm::preferences
