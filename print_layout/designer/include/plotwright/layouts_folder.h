// Where Plotwright keeps the print image layouts: the main program's "Bin"
// folder under the data root (QUILLMOSS_DATA_ROOT when set), which the main
// program reads its layouts from at start.
#pragma once

#include "platform/afx.h"

namespace plotwright {

// <data root>/Bin.
CString GetLayoutsFolder();
// Makes the layouts folder when it is missing; FALSE when it cannot be made.
BOOL EnsureLayoutsFolder();

}  // namespace plotwright
