// The retrieved-images page's settings. The configuration store keeps them
// and they are read from it where they are needed (label saving, manual
// saving, multi-threaded processing, the series rule, the authentication
// before each capture, the image display mode, the floating progression view
// and its window's rectangle, whether leaving goes home or back, for this page
// and for the single-image page, whether ghosted and retaken images are
// shown). The values below are still program-wide
// values of this run with the defaults a new installation has. Read and changed on the
// user-interface thread, except the CT values, which the extraction reads
// before it starts its workers.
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
