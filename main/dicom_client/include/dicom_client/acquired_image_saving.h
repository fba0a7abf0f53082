// Saving a newly acquired or edited image so that it is never lost: the
// image database through its store first, then the fall bin, and last a
// file the operator picks. The capture, the pages and the command line call
// it directly. Only the last step asks the operator, through the question
// the pages answer (unsaved_image_question.h); the steps leave their reason
// in OSPLastError. The fall bin names its files by the image's
// SOP Instance UID (GetFallbinFilePath), the one rule for DICOM names in a
// folder.
#pragma once

#include "Ko/DicomDataset.h"
#include "databases/image_store.h"
#include "platform/afx.h"

class CProgramConfiguration;

// FALSE at once for an empty dataset. The store runs in the caller's
// context, whose settings also say whether the fall bin takes the image.
// The stored path is filled only when the image database took the image;
// after a fall-back it is left alone. When the image database refused the
// image, its own message goes to storeMessage (and to OSPLastError), whatever
// the fall-backs then did.
BOOL SaveAcquiredImageToImagingPaths(const ImageStoreContext& store, const ImageStoreRequest& request,
                                     CString* storedPath = nullptr, CString* storeMessage = nullptr);

// Only with the fall bin switched on in the settings (FallbinEnabled).
BOOL SaveImageToFallbinFolder(const Ko::Dicom::Dataset& dataset, const CProgramConfiguration& settings);
// Asks for a file (GetUnsavedImageQuestion, offered LastImageSaveAsPath)
// and writes the image to it; the chosen file becomes LastImageSaveAsPath.
// FALSE when no file was chosen (the image discarded) or it was not written.
BOOL AskWhereToSaveImage(const Ko::Dicom::Dataset& dataset);
