#include "pages/install.h"

#include "configuration/mixed_modality_block.h"
#include "pages/mixed_modality_map.h"

namespace qm::pages {

void InstallPages() { InstallMixedModalityBlock(&GetDisplayStudyMixedModalities()); }

void UninstallPages() { InstallMixedModalityBlock(nullptr); }

}  // namespace qm::pages
