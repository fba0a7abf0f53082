// Encapsulated PDF reports and STL surface models: the document's bytes
// written to a file for the program registered for it, and the file name
// chosen from the stored Document Title.
#pragma once

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

// Writes (0042,0011) up to the recorded Encapsulated Document Length, so the
// file equals the document that was encapsulated (not its padded value).
// Only a dataset of another class sets a message.
BOOL ExtractEncapsulatedPdf(const Ko::Dicom::Dataset& dataset, const char* path);
BOOL ExtractEncapsulatedStl(const Ko::Dicom::Dataset& dataset, const char* path);
// A plain file name: the title's last path component (either separator)
// without control or invalid file-name characters, when it has the kind's
// extension; else "PDFDocument.PDF" or "STLImage.STL". Empty for other
// classes and a null dataset.
CString GetEncapsulatedDocumentFileName(const Ko::Dicom::Dataset& dataset);
