// DICOMDIR directories seen from the program: writing a directory to its
// media file and reading the instances that a SERIES record lists.
#pragma once

#include <cstdint>

#include "Ko/DicomDirectory.h"
#include "platform/afx.h"
#include "platform/collections.h"

// False when the shared library gives no file image or the write fails.
BOOL WriteDicomDirectoryFile(const char* path, const Ko::Dicom::Directory& directory);

// The SOP instance UIDs the children of a SERIES record refer to, appended
// in record order; the number of children, 0 for any other record type.
int GetSeriesRecordInstanceUids(const Ko::Dicom::DirectoryRecord& record, CStringArray& uids);

// The SERIES record itself or its first child whose dataset holds the tag
// with the text; an empty record otherwise.
Ko::Dicom::DirectoryRecord FindSeriesRecordWithText(const Ko::Dicom::DirectoryRecord& record, uint32_t tag,
                                                    const char* text);
