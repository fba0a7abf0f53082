// Whole-dataset operations over the values by tag: emptiness, copying,
// pruning empty elements before data leave the workstation, and value tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Ko/DicomDataset.h"
#include "platform/afx.h"
#include "platform/ole_date_time.h"

// Numbers count only with numbersCount; raw bytes are never empty.
BOOL IsElementEmpty(const Ko::Dicom::Element& element, BOOL numbersCount);
BOOL IsDatasetEmpty(const Ko::Dicom::Dataset& dataset, BOOL numbersCount);

void CopyDicomElements(const Ko::Dicom::Dataset& source, const Ko::Dicom::Dataset& target, BOOL replace,
                       BOOL onlyIntoEmpty);
void CopyDicomElements(const Ko::Dicom::Dataset& source, const std::vector<Ko::Dicom::Dataset>& targets,
                       BOOL replace, BOOL onlyIntoEmpty);

// Always 0.
int RemoveEmptyElementsExcept(const Ko::Dicom::Dataset& dataset, const uint32_t* exemptTags, size_t count);
// Keeps (0040,0555), (0040,0556) and 0x000000AF.
int RemoveEmptyElements(const Ko::Dicom::Dataset& dataset);

BOOL DicomTextEquals(const Ko::Dicom::Dataset& dataset, uint32_t tag, const char* text, BOOL exact);
BOOL DicomInt64Equals(const Ko::Dicom::Dataset& dataset, uint32_t tag, int64_t value);
// Compares the first seven decimals (both scaled by 10^7, truncated).
BOOL DicomDoubleEquals(const Ko::Dicom::Dataset& dataset, uint32_t tag, double value);
BOOL DicomDateEquals(const Ko::Dicom::Dataset& dataset, uint32_t tag, DATE date);
BOOL DicomTimeEquals(const Ko::Dicom::Dataset& dataset, uint32_t tag, DATE time, BOOL seconds);
BOOL DicomDateTimeEquals(const Ko::Dicom::Dataset& dataset, uint32_t tag, DATE dateTime, BOOL seconds);
BOOL DicomDateRangeEquals(const Ko::Dicom::Dataset& dataset, uint32_t tag, DATE start, DATE end);
BOOL IsQueryRetrieveLevel(const Ko::Dicom::Dataset& dataset, const char* level);
