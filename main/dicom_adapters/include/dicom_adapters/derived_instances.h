// New instances derived from existing ones, identifiers and dates that
// outside datasets lack, query levels, and text fix-ups.
#pragma once

#include <cstdint>

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

// The const reference fixes only the handle. The BOOL is the sole return, so the derived instance
// can reach the caller only through the dataset passed in.
BOOL MakeDerivedInstance(const Ko::Dicom::Dataset& dataset, BOOL stampStationAndOperator, const char* uidRoot);
// Both arguments have the same type, so a swapped source and target still compile.
BOOL AddSourceImageReference(const Ko::Dicom::Dataset& source, const Ko::Dicom::Dataset& target);
BOOL GetReferencedImageUid(const Ko::Dicom::Dataset& dataset, CString* uid);
// Returns nothing, so a caller that must know whether the identifiers are there has to read them
// back from the dataset.
void CompleteMissingIdentifiers(const Ko::Dicom::Dataset& dataset, const char* uidRoot);
BOOL SetAcquisitionDateTimeIfNoDate(const Ko::Dicom::Dataset& dataset);
BOOL CleanStudySeriesDescriptions(const Ko::Dicom::Dataset& dataset);
BOOL CleanImageComments(const Ko::Dicom::Dataset& dataset);
BOOL IsStudyLevel(const Ko::Dicom::Dataset& dataset);
BOOL IsSeriesLevel(const Ko::Dicom::Dataset& dataset);
BOOL IsImageLevel(const Ko::Dicom::Dataset& dataset);
BOOL HasQueryRetrieveLevel(const Ko::Dicom::Dataset& dataset);
BOOL AddInstanceModalityToStudy(const Ko::Dicom::Dataset& study, const Ko::Dicom::Dataset& instance, BOOL create,
                                BOOL sort);
// BOOL and char convert to each other implicitly, so the last two arguments compile in either
// order.
BOOL RemoveCharacterFromElement(const Ko::Dicom::Dataset& dataset, uint32_t tag, BOOL singleValue, char character);
