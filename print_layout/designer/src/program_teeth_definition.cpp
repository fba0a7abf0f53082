/*
 * Holds the one teeth definition the program shares, created on first use and returned by
 * reference; loading fills that same object from the Bin folder.
 */
#include "plotwright/program_teeth_definition.h"

#include "platform/known_folders.h"

namespace plotwright {

COSPTeethDefinition& ProgramTeethDefinition()
{
    static COSPTeethDefinition definition;
    return definition;
}

CString GetTeethDefinitionPath()
{
    return CString(qm::platform::ProgramFolder(qm::platform::kBinFolderName).c_str()) + "/OSP_TeethDefinition.TDF";
}

BOOL LoadProgramTeethDefinition() { return ProgramTeethDefinition().Load(GetTeethDefinitionPath()); }

}  // namespace plotwright
