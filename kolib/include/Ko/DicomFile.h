// DICOM Part 10 files and encoded datasets of the export interface: reading
// bytes or a file into a new dataset, and writing a dataset into a new buffer
// or a file.
#pragma once

#include <cstddef>

#include "Ko/Buffer.h"
#include "Ko/DicomDataset.h"
#include "Ko/Export.h"
#include "Ko/Path.h"

// Reads a Part 10 stream (or a bare dataset) of `length` bytes into a new
// dataset. No bytes, a length of 0 or no output: E_INVALIDARG.
KO_API HRESULT Ko_ReadDicomDataset(const void* data, UINT length, Ko::Dicom::IDataset** out);
// Reads a Part 10 file into a new dataset whose path is the file's.
KO_API HRESULT Ko_ReadDicomFile(Ko::IPath* path, Ko::Dicom::IDataset** out);
// Reads the Part 10 file as Ko_ReadDicomFile does. When values of `sibling`
// (a dataset read from the same file earlier, changed since or not) still
// lie in that file's view and the file is the one the view shows, neither
// replaced nor written since, the file is parsed again from that view
// rather than opened and mapped anew: a rewrite of a loaded image reads
// what its file holds at the cost of the parse alone. A null sibling, or
// one whose values are all in memory, reads the file.
KO_API HRESULT Ko_ReadDicomFileBesides(Ko::IPath* path, Ko::Dicom::IDataset* sibling, Ko::Dicom::IDataset** out);
// Encodes the dataset as a Part 10 stream into a new buffer of exactly the
// encoded size.
KO_API HRESULT Ko_WriteDicomDataset(Ko::Dicom::IDataset* dataset, Ko::IBuffer** out);
// Writes the dataset as a Part 10 file. The file is replaced only once the
// new one is complete on disk: on any failure the previous file stays.
KO_API HRESULT Ko_WriteDicomFile(Ko::Dicom::IDataset* dataset, Ko::IPath* path);
// As Ko_WriteDicomFile, but a new file (none stood at the path) is named
// without its flush: the caller flushes it later, as a run of files is
// flushed together at the run's end. A file that replaces another is flushed
// before it takes the old one's place, as Ko_WriteDicomFile does.
KO_API HRESULT Ko_WriteDicomFileLeavingFlush(Ko::Dicom::IDataset* dataset, Ko::IPath* path);
// Ko_WriteDicomFile in two halves, so that a file can be written ahead of
// the moment it is to replace its target. First the file without a name in
// the folder (where the target lies, or on its file system): nothing is
// seen of it, and nothing is left of it when its descriptor (in `fd`, the
// caller's to close or name) is closed or the program ends. An error where
// the file system has no unnamed files. Nothing is flushed yet.
KO_API HRESULT Ko_WriteUnnamedDicomFile(Ko::Dicom::IDataset* dataset, Ko::IPath* folder, int* fd);
// Then the file is flushed and named at the path as Ko_WriteDicomFile names
// its new file (replacing the one there only once it is complete on disk).
// The descriptor is closed whatever comes; on a failure the target stays as
// it was.
KO_API HRESULT Ko_NameDicomFile(int fd, Ko::IPath* path);
// Names the program in every file written from now on (Implementation Class
// UID and Version Name of the file meta information) and in associations
// whose server definition names no identity of its own. A null or empty
// UID returns to the library's own identity; a UID that is not a valid
// DICOM UID, or a version name longer than 16 characters: E_INVALIDARG.
KO_API HRESULT Ko_SetDicomImplementation(KoString* classUid, KoString* versionName);
