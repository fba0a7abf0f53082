// The extended demographics carried as one "PDATA{...}" value of an image's
// Patient Comments (0010,4000).
#pragma once

#include "Ko/DicomDataset.h"
#include "dicom_adapters/extended_demographics.h"
#include "platform/afx.h"

// The block is one value of (0010,4000), so ordinary comments can stand beside it in the same
// element.
BOOL WriteExtendedDemographicsToDataset(const Ko::Dicom::Dataset& dataset, const tagExtendedDemographics& record,
                                        BOOL includeIdentity, BOOL includeUnspecified);
BOOL ReadExtendedDemographicsFromDataset(const Ko::Dicom::Dataset& dataset, tagExtendedDemographics& record,
                                         BOOL fillIdentity);
// Takes the same two switches as the dataset write, but gives only text and touches no dataset.
CString FormatPrivateDataBlock(const tagExtendedDemographics& record, BOOL includeIdentity, BOOL includeUnspecified);
CString ExtractPrivateDataText(const char* value);
BOOL IsPrivateDataText(const char* value);
// Leaves the input as it is and returns a new string, whereas the array form below works on the
// caller's own values.
CString StripPrivateDataBlock(const char* value);
BOOL RemovePrivateDataBlock(CStringArray& values);
