/*
 * Holds what the Stagewright dialogs share: the file paths, the teeth definition and the current
 * species. StartStagewright has to run before a dialog uses the definition, because the accessor
 * alone returns it unloaded.
 */
#include "progression_designer/stagewright_globals.h"

#include "platform/known_folders.h"
#include "utility_ui/background_set.h"
#include "utility/file_names.h"

CString GetProgressionFolder() { return CString(qm::platform::ProgramFolder(qm::platform::kBinFolderName).c_str()); }

CString GetTeethDefinitionPath() { return GetProgressionFolder() + "/OSP_TeethDefinition.TDF"; }

CString MakeNewProgressionPath(const char* name)
{
    return OSPMakeUniqueFilePath(GetProgressionFolder(), name, "Progression");
}

COSPTeethDefinition& theStagewrightTeethDefinition()
{
    static COSPTeethDefinition definition;
    return definition;
}

UINT& theStagewrightSpecies()
{
    // Returned by reference, so callers assign to it directly.
    static UINT species = 0;
    return species;
}

void StartStagewright()
{
    theStagewrightTeethDefinition().Load(GetTeethDefinitionPath());
    COSPBackgroundSet& backgrounds = OSPGetBackgroundSet();
    // The background is added only if missing, so a repeated start does not add a second one.
    if (backgrounds.Find(1, 0) == nullptr) {
        COSPBackground* background = backgrounds.Add(1, 0);
        background->SetBitmap(136);
        background->SetColor(kStagewrightGrey);
    }
}

