// The retrieved-images page's settings. Most live in the configuration
// store and are read from it where they are needed; the values below have no
// field in the configuration files yet, so they are program-wide values of
// this run with the defaults a new installation has. Read and changed on the
// user-interface thread, except multiThreaded and the CT values, which the
// extraction reads before it starts its workers.
#pragma once

#include <cstdint>

#include "platform/afx.h"

class CKoDicomImageWrapper;

namespace qm::pages {

enum ViewMode : int32_t {
    ViewCollection = 0,
    ViewThumbnails = 1,
    ViewAnatomical = 2,
    ViewMixedModality = 3,
};

struct RetrievedImagesSettings {
    int32_t viewMode = ViewThumbnails;
    BOOL showGhostedAndRetakes = FALSE;
    // Leaving goes to the start page instead of the page the images came from.
    BOOL homeOrBack = FALSE;
    // The single-image page's own choice.
    BOOL singleImageHomeOrBack = FALSE;
    // The single-image page's saving: 0 never save labels, 1 ask, 2 always;
    // and whether changes are kept only through Save Image.
    int32_t imageLabelSaving = 2;
    BOOL requireManualImageSave = FALSE;
    BOOL multiThreaded = TRUE;
    // 0 do not allow, 1 prompt if different day, 2 only on the same day, 3 always.
    int32_t intoSeriesRule = 1;
    // "Require the user to authenticate before each image capture".
    BOOL authenticateBeforeEachCapture = FALSE;
    BOOL progressionWindow = FALSE;
    // The floating progression's last screen rectangle (empty: never placed).
    RECT progressionWindowRect = {};
    BOOL includeLabelsInTemplates = FALSE;
};

RetrievedImagesSettings& GetRetrievedImagesSettings();

// From the configuration store: "How should CT volumes be displayed?" (0
// as individual images) and "Prevent CT image extraction and processing".
int32_t GetCtVolumeDisplay();
BOOL IsCtExtractionPrevented();
// Modality CT (ignoring case) while CT volumes are not shown as single images.
BOOL IsVolumeImage(const CKoDicomImageWrapper* wrapper);

}  // namespace qm::pages
