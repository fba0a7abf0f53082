// The teeth definition every tooth chart of the designer starts from: read
// once at start from Bin/OSP_TeethDefinition.TDF, the file the main program
// uses. The image tile dialog takes a copy of it for its chart.
#pragma once

#include "controls/teeth_definition.h"
#include "platform/afx.h"

namespace plotwright {

COSPTeethDefinition& ProgramTeethDefinition();
// <data root>/Bin/OSP_TeethDefinition.TDF.
CString GetTeethDefinitionPath();
// Loads the file into ProgramTeethDefinition; a missing or bad file leaves
// the charts without teeth, which is all it means (FALSE is only for tests).
BOOL LoadProgramTeethDefinition();

}  // namespace plotwright
