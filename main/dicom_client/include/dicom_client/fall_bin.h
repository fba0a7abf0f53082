// The fall bin: a crash-safe DICOM copy of every newly acquired image, kept
// in a folder of this configuration until the image database holds the
// image, and offered for storing when copies survive an abnormal end.
//
// Copies are written whole under a temporary name and then linked under
// their final name, so a crash never leaves a part-written ".DIC" and two
// capture threads never take the same unique name. Only a UID of digits and
// dots names a file; any other text gets the unique "DICOM" name.
#pragma once

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

class CKoDicomImageWrapperList;

// "<expanded base folder>/<configuration name>", created when missing; a
// folder that cannot be made is reported in a warning box. The text is
// returned either way.
CString GetFallbinFolder();
// The copy's name for a UID: "<folder>/<uid>.DIC" for a UID of 1 to 64
// digits and dots, else the first free of DICOM.DIC, DICOM_2.DIC, ...
CString MakeFallbinFileName(const char* folder, const char* sopInstanceUid);
// The same rule for the dataset's own SOP Instance UID.
CString GetFallbinFilePath(const char* folder, const Ko::Dicom::Dataset& dataset);
// Whether the UID may name a fall bin file.
BOOL IsFallbinFileUid(const char* sopInstanceUid);

BOOL SaveToFallbin(const Ko::Dicom::Dataset& dataset);
BOOL RemoveFromFallbin(const Ko::Dicom::Dataset& dataset, BOOL toRecycleBin, BOOL checkDatabase);
BOOL RemoveListFromFallbin(const CKoDicomImageWrapperList* list, BOOL toRecycleBin, BOOL checkDatabase);
BOOL RenameInFallbin(const Ko::Dicom::Dataset& dataset, const char* newSopInstanceUid);
BOOL CheckFallbinFolder();
BOOL FallbinHasFiles();
// Asks whether to store the leftover copies; stores them into the image
// database and deletes each copy stored.
void RecoverFallbinImages();
