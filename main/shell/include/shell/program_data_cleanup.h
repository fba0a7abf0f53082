// The weekly clean-up of the program data folder: at most once in seven
// days it deletes the folder's immediate entries (folders with everything in
// them, then files) except the fall bin and every name that holds "Fallbin".
// A folder that is, holds or lies inside a kept folder (the data root, a
// configured database folder, the fall bin) is never deleted, whatever its
// name: both sides are compared after resolving links.
#pragma once

#include <vector>

#include "platform/afx.h"

namespace qm::shell {

struct ProgramDataCleanup {
    CString folder;           // the program data folder
    CString fallbinFolder;    // path variables expanded
    std::vector<CString> keptFolders;
    double lastCleanUp = 0;   // OLE date
};

// Seven days or more between the last clean-up and now (either direction).
bool IsProgramDataCleanupDue(double lastCleanUp, double now);
// Deletes as above; the entries deleted go to `deleted`.
void CleanUpProgramData(const ProgramDataCleanup& cleanup, std::vector<CString>* deleted = nullptr);

}  // namespace qm::shell
