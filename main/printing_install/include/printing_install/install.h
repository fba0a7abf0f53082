// Start-up of the printing libraries: the program's main calls this before
// the start-up sequence, so every install point below the program holds its
// real implementation by the time a page asks for one.
#pragma once

namespace qm::printing {

void InstallPrinting();

}  // namespace qm::printing
