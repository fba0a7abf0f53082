// The start page's tools that later subsystems do the work of: the
// preferences dialog, data correction, image import, the patient-list and
// worklist imports through their plug-ins, the purge of forwarded images and
// the image desktop. A tool whose slot is empty is left out of the tools
// list (the layout reload, the plug-in rescan and the progression reload are
// only skipped). The start page opens the auto-match and recently used
// patient lists itself.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/afx.h"

class CWnd;

namespace qm::shell {

// Data correction allowances that the page works out from the permissions.
struct DataCorrectionAllowances {
    BOOL patient = FALSE;
    BOOL imageInformation = FALSE;
    BOOL imageOperations = FALSE;
    BOOL takenDates = FALSE;
    BOOL imageTypeChanges = FALSE;
};

// The four import options in their list order.
struct ImportImageOptions {
    BOOL addToStore = FALSE;
    BOOL updateCompression = TRUE;
    BOOL asIs = FALSE;
    BOOL updatePatientIds = FALSE;
};

struct StartPageTools {
    // Runs the preferences dialog modally over the owner.
    std::function<void(CWnd* owner)> preferences;
    std::function<void(CWnd* owner, const DataCorrectionAllowances& allowances)> dataCorrection;
    // Imports from the folder with the pattern, recursing when asked.
    std::function<void(CWnd* owner, const char* folder, const char* pattern, BOOL recurse,
                       const ImportImageOptions& options)>
        importImages;
    // Asks for confirmation itself.
    std::function<void(CWnd* owner)> purgeImages;
    // Shows (refreshes) the image desktop after its display option is on.
    std::function<void()> refreshImageDesktop;
    // The patient-list and worklist imports: the plug-in chosen when there
    // are several, its entries stored in the patients or worklist database.
    std::function<void(CWnd* owner)> importPatientList;
    std::function<void(CWnd* owner)> importWorklist;
    // How many patient-list and worklist plug-ins are loaded: the tools list
    // offers an import only while one is.
    std::function<int()> patientListExtensionCount;
    std::function<int()> worklistExtensionCount;
    // Scans the program folder for patient-list and worklist plug-ins added
    // since the last scan.
    std::function<void()> rescanImportExtensions;
    // Adds the progression files added to the Bin folder since the last scan.
    std::function<void()> reloadProgressions;
    // Rereads the study layouts the mixed-modality map names, so layout
    // files changed on disk are what the preferences show and use.
    std::function<void()> reloadMixedModalityLayouts;
};

StartPageTools& GetStartPageTools();

}  // namespace qm::shell
