// Stamps: beside each image file of the local image database a DICOM file of
// its own holding a reduced copy of the image (its middle frame, scaled to
// fit a square, baseline JPEG, (C000,000E) 1, no empty elements). Strips and
// query results show stamps instead of decoding the full images.
#pragma once

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

// The image path with its extension replaced by ".STAMP"; only a dot in the
// file name counts, so a dotless name in a dotted folder gets ".STAMP"
// appended (and never a path in the parent folder).
CString GetStampImagePath(const char* imagePath);
// Writes a stamp made from a copy of the dataset; the caller's dataset is
// never changed. `flushLater`: a new stamp's flush is the caller's, made
// with the other files of its run (Ko_WriteDicomFileLeavingFlush).
BOOL SaveStampImage(const Ko::Dicom::Dataset& dataset, const char* stampPath, UINT maximumSide,
                    BOOL flushLater = FALSE);
// The stamp file's dataset, else a stamp made from the image file (written
// to the stamp path with the save flag; a failed write keeps the message in
// OSPLastError and still returns the stamp). Null on failure.
Ko::Dicom::Dataset LoadStampImage(const char* imagePath, BOOL save, UINT maximumSide);
