// Importing the DICOM files of a folder (and, when asked, its subfolders)
// into the image database: plain Part 10 files and enciphered containers
// (interactively, with a password asked once for all containers that share
// it). DICOMDIR, stamp and non-DICOM files are skipped, every file is logged
// in a "COPYLog" file, and an outside caller gets a report line per file.
#pragma once

#include "databases/image_store_context.h"
#include "platform/afx.h"

namespace qm::import_export {

struct ImageImportRequest {
    CString folder;
    CString pattern = "*.*";
    BOOL subfolders = FALSE;
    // Off: AddAcquiredImagesToToStore reads false while the import runs.
    BOOL keepAddingToStore = TRUE;
    BOOL updateCompression = TRUE;
    // Stored as they are, without any of the updates.
    BOOL asIs = FALSE;
    // Asks a new ID per patient; the former ID moves into Other Patient IDs.
    BOOL updatePatientIds = FALSE;
    // No questions, no boxes; enciphered files are skipped.
    BOOL unattended = FALSE;
    // Receives one line per skipped, imported or failed file; may be null.
    CString* report = nullptr;
};

// The number of images imported into the image database, each stored in
// the given context; 0 also after the operator stopped it.
UINT ImportImages(const ImageStoreContext& store, const ImageImportRequest& request);

// The password last typed for an enciphered file in this run of the program.
CString& LastImportPassword();

}  // namespace qm::import_export
