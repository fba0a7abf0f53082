// Writing an image's dataset to its place in a database folder. A direct
// write replaces the file only once the new one is complete; when it fails
// (the share refuses the replacement, say), the dataset is written to a file
// of this user's own in the temporary folder and copied to the place instead.
#pragma once

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

// FALSE with OSPLastError set to the "could not be saved" text of the step
// that failed; no temporary file is left behind either way. On success the
// file is on the disk under its name, its folder's entry included. `direct`,
// when given, tells whether the file was written in its folder rather than
// copied from the temporary folder. `writtenAhead`, when not -1, is the
// dataset written already into an unnamed file (Ko_WriteUnnamedDicomFile),
// which is then named at the path instead (and closed either way); when it
// cannot be, the dataset is written anew.
BOOL KRMSaveImageDataset(const Ko::Dicom::Dataset& dataset, const char* path, BOOL* direct = nullptr,
                         int writtenAhead = -1);

// Creates "<folder>/~~TempSave.DIC" (or "~~TempSave_<n>.DIC", the first free
// number) exclusively, readable by this user only, so that nobody can have
// placed a link under the name beforehand. Empty on failure.
CString KRMCreateExclusiveTempFile(const char* folder);

// Writes the 192-pixel stamp beside the image file, made from the file as
// written (a stamp of an earlier version of the image is replaced).
BOOL KRMWriteStampOfImageFile(const char* imagePath);
