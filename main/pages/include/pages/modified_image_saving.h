// Writing the new and modified images of the main dialog's open image list:
// each goes to the imaging paths and the image database, leaves the fall bin,
// is queued for the storage servers the capture was meant for, and is
// recorded in the audit trail. The retrieved-images page runs it when the
// operator saves or leaves, and the single-image page's derived instances
// reach the image database through it.
#pragma once

#include <functional>
#include <vector>

#include "platform/afx.h"

class CKoDicomImageWrapperList;

namespace qm::pages {

struct ModifiedImageSaving {
    // The storage servers, by name, each saved image is queued for, in order.
    std::vector<CString> storageServers;
    // Clears the main dialog's unsaved flag once everything is saved.
    std::function<void()> clearUnsaved;
};

// TRUE when nothing was left unsaved by an error. A failed store stops at
// that image with a warning: the images before it stay saved, it and the
// later ones keep their modified flag. Stamp images are never saved here.
// Queueing failures do not change the result; they are listed, image and
// server, in one warning after the loop.
BOOL SaveModifiedImages(CKoDicomImageWrapperList& images, const ModifiedImageSaving& saving);

}  // namespace qm::pages
