// DICOM media: every DICOM file directly in a folder gathered into a new
// "<folder>/DICOMDIR", and the lookups over a directory object.
#pragma once

#include <cstdint>

#include "Ko/DicomDirectory.h"
#include "platform/afx.h"
#include "platform/collections.h"
#include "utility/status_model.h"

// A file ID of the file set as it stands: at most 8 characters of A-Z, 0-9
// and "_", no extension.
BOOL IsConformingFileId(const char* name);
// Files whose names conform are referenced in place; others are copied
// under the directory's own file IDs (namesChanged set), the originals
// staying where they are. The first file (sorted ignoring case) of an
// instance wins; non-DICOM files, the DICOMDIR and subfolders are skipped.
// A missing folder: false with OSPLastError; a failed write: false with the
// shared library's last error.
BOOL WriteDicomDirectory(const char* folder, BOOL& namesChanged, OSPPositionCallback progress);
// Depth first through PATIENT, STUDY and SERIES records, then a SERIES
// record's children; empty when no record holds the tag with the text.
Ko::Dicom::DirectoryRecord FindDirectoryRecord(const Ko::Dicom::Directory& directory, uint32_t tag,
                                               const char* value);
// The UIDs of every instance record under PATIENT/STUDY/SERIES, appended
// (duplicates kept); the array's count.
INT_PTR CollectDirectoryInstanceUids(const Ko::Dicom::Directory& directory, CStringArray& uids);
BOOL IsInstanceInDirectory(const Ko::Dicom::Directory& directory, const char* sopInstanceUid);
