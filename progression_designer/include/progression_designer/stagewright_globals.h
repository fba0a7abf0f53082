// What Stagewright's dialogs share: the folders of the progression files and
// of the teeth definition (the main program's "Bin" folder under the data
// root, so both programs see the same files), the teeth definition loaded
// once at start, the species the charts carry from one dialog to the next,
// and the program background every dialog and control paints.
#pragma once

#include "controls/designer_dialog_helpers.h"
#include "controls/teeth_definition.h"
#include "platform/afx.h"
#include "platform/ui/dialog.h"

// <data root>/Bin.
CString GetProgressionFolder();
// <data root>/Bin/OSP_TeethDefinition.TDF.
CString GetTeethDefinitionPath();
// A path in the progression folder that no file has yet: the name made safe
// for a file name (spaces and dots kept) with ".Progression", else with
// "_2", "_3", ... before the extension.
CString MakeNewProgressionPath(const char* name);

// The teeth definition of every chart; the list dialog's chart uses it
// itself, the other dialogs take copies.
COSPTeethDefinition& theStagewrightTeethDefinition();
// The species the charts show: 0 human, 1 general veterinary, 2 feline,
// 3 canine, 4 equine. Human at every start; never stored.
UINT& theStagewrightSpecies();

// Start-up: the teeth definition from GetTeethDefinitionPath (a missing or
// bad file only leaves the charts without teeth) and the program background
// (identifier pair 1, 0: picture 136 tiled over RGB(192,192,192)), which,
// being the only one, is also the default every window asks for.
void StartStagewright();

// The colours the designer's dialogs share.
inline constexpr COLORREF kStagewrightNavy = qm::controls::kDesignerNavy;
inline constexpr COLORREF kStagewrightBlue = qm::controls::kDesignerBlue;
inline constexpr COLORREF kStagewrightGrey = qm::controls::kDesignerGrey;
