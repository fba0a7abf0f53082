// C-FIND and C-GET/C-MOVE identifiers, built level by level: the return keys
// of a level (elements without a value), then the matching keys the user
// typed. The identifier is the caller's dataset handle.
#pragma once

#include <cstdint>

#include "Ko/DicomDataset.h"
#include "platform/afx.h"
#include "platform/ole_date_time.h"

struct tagOSPTeethSelection;

// With reset the handle first gets a new, empty dataset; keys already
// present are overwritten with the empty value.
void SetPatientLevelKeys(Ko::Dicom::Dataset& identifier, BOOL reset);
void SetStudyLevelKeys(Ko::Dicom::Dataset& identifier, BOOL reset);
void SetSeriesLevelKeys(Ko::Dicom::Dataset& identifier, BOOL reset);
void SetImageLevelKeys(Ko::Dicom::Dataset& identifier, BOOL reset);
void SetSeriesLevelKeysForStudy(Ko::Dicom::Dataset& identifier, const Ko::Dicom::Dataset& study);
void SetImageLevelKeysForSeries(Ko::Dicom::Dataset& identifier, const Ko::Dicom::Dataset& series);
void SetImageLevelKeysForUIDs(Ko::Dicom::Dataset& identifier, const char* studyUid, const char* seriesUid);

// Text keys: ";" separates several values. Nothing happens to a null identifier.
void SetQueryKeyString(const Ko::Dicom::Dataset& identifier, uint32_t tag, const char* value);
void SetQueryKeyPatientID(const Ko::Dicom::Dataset& identifier, const char* value);
void SetQueryKeyPatientName(const Ko::Dicom::Dataset& identifier, const char* value);
void SetQueryKeyOtherPatientIDs(const Ko::Dicom::Dataset& identifier, const char* value);
void SetQueryKeyPatientSex(const Ko::Dicom::Dataset& identifier, const char* value);
void SetQueryKeyResponsiblePerson(const Ko::Dicom::Dataset& identifier, const char* value);
void SetQueryKeyResponsiblePersonRole(const Ko::Dicom::Dataset& identifier, const char* value);
void SetQueryKeyStudyInstanceUID(const Ko::Dicom::Dataset& identifier, const char* value);
void SetQueryKeySeriesInstanceUID(const Ko::Dicom::Dataset& identifier, const char* value);
void SetQueryKeySOPInstanceUID(const Ko::Dicom::Dataset& identifier, const char* value);
void SetQueryKeyAccessionNumber(const Ko::Dicom::Dataset& identifier, const char* value);
void SetQueryKeyStudyID(const Ko::Dicom::Dataset& identifier, const char* value);
void SetQueryKeyStudyDescription(const Ko::Dicom::Dataset& identifier, const char* value);
void SetQueryKeyModalitiesInStudy(const Ko::Dicom::Dataset& identifier, const char* value);
void SetQueryKeyReferringPhysician(const Ko::Dicom::Dataset& identifier, const char* value);

// Dates are OLE day counts; 0 is none.
void SetQueryKeyDate(const Ko::Dicom::Dataset& identifier, uint32_t tag, DATE date);
void SetQueryKeyPatientBirthDate(const Ko::Dicom::Dataset& identifier, DATE date);
void SetQueryKeyStudyDate(const Ko::Dicom::Dataset& identifier, DATE date);
// Both dates: the range; only one: that exact date; neither: no value.
void SetQueryKeyDateRange(const Ko::Dicom::Dataset& identifier, uint32_t tag, DATE from, DATE to);
void SetQueryKeyStudyDateRange(const Ko::Dicom::Dataset& identifier, DATE from, DATE to);
// The species and breed by their codes: descriptions and code sequences.
void SetQueryKeyPatientSpecies(const Ko::Dicom::Dataset& identifier, const char* speciesCode);
void SetQueryKeyPatientBreed(const Ko::Dicom::Dataset& identifier, const char* breedCode);
void SetQueryKeyTeeth(const Ko::Dicom::Dataset& identifier, const tagOSPTeethSelection* teeth);

// TRUE when none of the keys that narrow a query has a value.
BOOL IsQueryWithoutCriteria(const Ko::Dicom::Dataset& identifier);
void CopyStudyUID(const Ko::Dicom::Dataset& identifier, const Ko::Dicom::Dataset& source);
void CopyStudyAndSeriesUIDs(const Ko::Dicom::Dataset& identifier, const Ko::Dicom::Dataset& source);
