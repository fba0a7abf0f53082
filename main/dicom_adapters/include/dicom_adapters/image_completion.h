// An image dataset made complete before it leaves the workstation: the file
// meta, image pixel, presentation and digital x-ray attributes it lacks get
// fixed defaults, a few values are normalised, the workstation's own
// elements are dropped and an anatomic region is recorded; with it the
// conversion to computed radiography, the SOP class replacement and the
// empty placeholders of a captured image.
#pragma once

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

// A value the library refuses is skipped; a null dataset is left alone.
void CompleteImageDataset(const Ko::Dicom::Dataset& dataset);
// PX, DX and IO images become CR of the given class.
void ConvertToComputedRadiography(const Ko::Dicom::Dataset& dataset, const char* sopClassUid);
// Replaces a present, different SOP Class UID; an absent one stays absent.
BOOL ReplaceSopClassUid(const Ko::Dicom::Dataset& dataset, const char* sopClassUid);
// Empty Modality, patient, study and scheduled-step elements where absent.
void AddMissingCaptureElements(const Ko::Dicom::Dataset& dataset);
