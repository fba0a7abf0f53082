// CPlotwrightApp: the print layout designer's start. It makes the layouts
// folder when it is missing, reads the teeth definition the image tile
// charts draw, registers the program background and runs the main window
// as the program's one modal loop; the program ends when it closes.
#pragma once

#include "platform/afx.h"

namespace plotwright {

class CPlotwrightApp {
public:
    // Always FALSE: there is nothing to run after the main window.
    BOOL InitInstance();
};

// <program file's folder>/Shipped/Bin/OSP_TeethDefinition.TDF: the teeth
// definition the build installs beside the program.
CString GetShippedTeethDefinitionPath();
// The shipped teeth definition copied into the layouts folder when that has
// none (as the main program's first start does); FALSE when none could be
// put there.
BOOL InstallTeethDefinition();
// Background (1, 0): picture 136 tiled from the top-level window over the
// light grey; being the only one, it is also the default every window asks for.
void RegisterProgramBackground();

}  // namespace plotwright
