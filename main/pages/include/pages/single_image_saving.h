// Saving what was changed on the single-image page: the viewer's pending
// adjustments become operations, the operator is asked, and the working
// image, the operations (as the image's processing history), the labels
// and the result go into the wrapper's dataset and the local image database's
// file, overwritten or as a new derived instance that the retrieved-images
// page stores with the other new images. The page hands its parts over
// through SingleImageSaving; the steps touch nothing else of it.
#pragma once

#include <functional>

#include "platform/afx.h"

class CKoDicomImageWrapper;
class CKoDicomImageWrapperList;
class CLabelManagerImg;
class COIPImage;
class CUndoRedoManager;

namespace qm::pages {

struct SingleImageSaving {
    CKoDicomImageWrapper* wrapper = nullptr;
    // The page's working image, its slot: every save prompt leaves it null
    // (the image handed to the wrapper or deleted).
    COIPImage** workingImage = nullptr;
    BOOL* imageModified = nullptr;
    BOOL* datasetModified = nullptr;
    CUndoRedoManager* history = nullptr;
    CLabelManagerImg* labels = nullptr;  // null: no labels on the page
    // The viewer's adjustments not yet applied; applyAdjustments runs them
    // as the page's operations "Adjust Brightness/Contrast" and "Adjust
    // Gamma" (undo entries, image-modified flag).
    BOOL pendingBrightnessContrast = FALSE;
    BOOL pendingGamma = FALSE;
    std::function<void(BOOL brightnessContrast, BOOL gamma)> applyAdjustments;
    // The main dialog's open images and whether they came from the query page.
    CKoDicomImageWrapperList* openImages = nullptr;
    BOOL retrievedSource = FALSE;
    // The page's thumbnails after the wrapper's frames were reloaded.
    std::function<void()> rebuildThumbnails;
};

enum class SingleImageSaveResult {
    NothingToSave,  // nothing changed, or the settings keep nothing
    Declined,       // the operator said No or lacks the permission
    Failed,         // reported in a warning; the dataset keeps what was done
    NotWritten,     // the database names no existing file: only reloaded
    Overwritten,
    Derived,        // a new instance, marked modified in the open list
};

// Whether there is anything to save; applies the pending adjustments.
BOOL CommitViewerAdjustments(SingleImageSaving& saving, BOOL explicitSave);
// The save prompt. noReload when the page is being left; explicitSave for
// the Save Image command.
SingleImageSaveResult SaveSingleImageChanges(SingleImageSaving& saving, BOOL noReload, BOOL explicitSave);
// Save Image: the permission, the audit, the prompt, and then the saved
// image as the new working image with clean flags and an empty history, so
// the next prompt neither asks again nor records the operations twice.
SingleImageSaveResult SaveImageCommand(SingleImageSaving& saving);

}  // namespace qm::pages
