// Copying the patient, study, series and image attributes of one dataset
// into another, by fixed groups of tags.
#pragma once

#include <cstdint>
#include <vector>

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

BOOL IsElementMissingOrEmpty(const Ko::Dicom::Dataset& dataset, uint32_t tag, BOOL strict);
void CopyElement(const Ko::Dicom::Dataset& source, const Ko::Dicom::Dataset& target, uint32_t tag, BOOL onlyIfEmpty,
                 BOOL removeIfMissing);
void CopyElements(const Ko::Dicom::Dataset& source, const Ko::Dicom::Dataset& target,
                  const std::vector<uint32_t>& tags, BOOL onlyIfEmpty, BOOL removeIfMissing);
void CopyPatientAttributes(const Ko::Dicom::Dataset& source, const Ko::Dicom::Dataset& target, BOOL onlyIfEmpty,
                           BOOL removeIfMissing);
void CopyStudyAttributes(const Ko::Dicom::Dataset& source, const Ko::Dicom::Dataset& target, BOOL onlyIfEmpty,
                         BOOL removeIfMissing);
void CopySeriesAttributes(const Ko::Dicom::Dataset& source, const Ko::Dicom::Dataset& target, BOOL onlyIfEmpty,
                          BOOL removeIfMissing);
void CopySeriesIdentity(const Ko::Dicom::Dataset& source, const Ko::Dicom::Dataset& target, BOOL onlyIfEmpty,
                        BOOL removeIfMissing);
void CopyImageAttributes(const Ko::Dicom::Dataset& source, const Ko::Dicom::Dataset& target, BOOL onlyIfEmpty,
                         BOOL removeIfMissing);
void CopyPatientAndStudyData(const Ko::Dicom::Dataset& source, const Ko::Dicom::Dataset& target, BOOL onlyIfEmpty,
                             BOOL removeIfMissing);

const std::vector<uint32_t>& PatientAttributeTags();
