// The image entry of a dataset, as intake stores it, and the check that a
// UID taken from outside may name a file.
#pragma once

#include "Ko/DicomDataset.h"
#include "databases/image_entry.h"
#include "platform/afx.h"

// Clears the entry, then fills it from the dataset. FALSE for an empty
// dataset (no message) or when one of the Study, Series, SOP Instance or SOP
// Class UIDs is empty, or the Study or SOP Instance UID cannot serve as a file
// name; OSPLastError then holds that UID's "...UID error." text.
BOOL BuildImageEntryFromDataset(const Ko::Dicom::Dataset& dataset, _KRMImageEntry* entry);

// TRUE when the UID can be the base name of a file in one folder: 1 to 64
// characters, none a control character, "/" or "\", and not "." or "..".
BOOL IsUidUsableAsFileName(const char* uid);
