// Which of the vendor's filters an image wants: intraoral ("IO"),
// panoramic ("PX") or cephalometric ("DX"), from its size in inches, its
// proportions and its teeth selection.
#pragma once

#include "platform/global_memory.h"

struct tagOSPTeethSelection;

namespace tintfilter {

const char* DetermineImageKind(HGLOBAL dib, const tagOSPTeethSelection* teeth);

}  // namespace tintfilter
