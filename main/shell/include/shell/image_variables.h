// The image and patient variables of other applications' command lines
// ("<<LastName>>", "<<ImageUID>>" ...) and the image files that file
// specifications ("<<TEMPFILE(JPEG; UNIQUEFILENAME; NONE; KRMExport.JPG)>>")
// make for a launch: temporary copies the temporary-file tracker deletes at
// the end, permanent exports, and folders of single-frame DICOM slices.
#pragma once

#include <cstdint>

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

// The compression kind of a file specification's compression word: -1 keeps
// the dataset's, 1 RLE, 2 JPEG lossless, 6 JPEG 2000 lossless, else 0.
int32_t GetCompressionKindFromKeyword(const char* keyword);

// The expansion hook (OSPVariableHook) over a dataset; userValue is a
// const Ko::Dicom::Dataset* or 0 for none.
int ExpandImageVariableHook(CString& output, const char* name, BOOL sample, uintptr_t userValue);
// 1, or for a file specification 1 when its file was made and 0 when not
// (the output then empty, the reason in OSPLastError). Never negative.
int ExpandImageVariable(CString& output, const char* name, BOOL sample, const Ko::Dicom::Dataset* dataset);
// In sample mode only the path is made; nothing is written.
bool CreateImageFileForSpecification(const char* specification, BOOL sample, const Ko::Dicom::Dataset* dataset,
                                     CString& output);
// The file's folder and its missing parents; false for a path without folder.
bool CreateFolderForFile(const char* path);
