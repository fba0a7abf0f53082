// Merging images of one patient into the oldest of their studies or series,
// and writing corrected images back. Every change is recorded in the image's
// revision history with the current user's name; only changed images are
// written, each to its file first and then its database entry, and a failed
// image is reported and never stops the others. The file is replaced only
// when it was written whole, so an image is always either as it was or as
// merged, and running a merge again over the same images completes it.
#pragma once

#include "databases/image_store_batch.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "utility/status_model.h"

namespace qm::import_export {

// Its file, then (only when that worked) its database entry; each failure
// in its warning box. TRUE when both worked. `run`: the run of stores the
// image's store joins (one note for all the images a merge writes back).
BOOL WriteCorrectedImage(CKoDicomImageWrapper* wrapper, ImageStoreBatch* run = nullptr);

// The survivor is the image of the oldest study (by study date and time;
// none counts as oldest; the first loaded wins a tie). Every other image
// takes its study attributes; every image's Series Number becomes its
// series' place among the sorted series UIDs. The number of images written.
INT_PTR MergeIntoOldestStudy(CKoDicomImageWrapperList& images, OSPPositionCallback progress = nullptr);
// The same by series date and time: every image joins the survivor's study
// and series, the instances are numbered 1, 2, 3, ... in load order, and a
// series of mixed modalities keeps its intraoral images while the others
// move to the UID with their modality's suffix.
INT_PTR MergeIntoOldestSeries(CKoDicomImageWrapperList& images, OSPPositionCallback progress = nullptr);

}  // namespace qm::import_export
