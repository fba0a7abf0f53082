// Start-up installation of the annotations library: the label manager
// factory and the defaults holders of the label kinds built here. The
// program calls it before the start-up sequence reads the label defaults.
#pragma once

namespace qm::annotations {

void InstallAnnotations();

}  // namespace qm::annotations
