// Small operations over image datasets that several subsystems share: the
// dates an image is shown and sorted by, the patient's age, the exam
// description, modality and SOP class tests, text comparison and merging,
// patient ID changes, media file names and storage commitment reports.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Ko/DicomDataset.h"
#include "dicom_adapters/dicom_values.h"
#include "platform/afx.h"

DATE GetPatientBirthDateTime(const Ko::Dicom::Dataset& dataset);
DATE GetImageDateTime(const Ko::Dicom::Dataset& dataset);
DATE GetStudyOrLaterDateTime(const Ko::Dicom::Dataset& dataset);
DATE GetAcquisitionDateTime(const Ko::Dicom::Dataset& dataset);
DATE GetScheduledStepDateTime(const Ko::Dicom::Dataset& dataset, DicomDateRange* range);
int CompareDicomDate(const Ko::Dicom::Dataset& dataset, uint32_t tag, DATE date);
int CompareDicomDate(const Ko::Dicom::Dataset& dataset, DATE date);
CString FormatImageDateTime(const Ko::Dicom::Dataset& dataset, const char* defaultText);
CString FormatPatientAge(const Ko::Dicom::Dataset& dataset);
BOOL SetContentDateTimeToNow(const Ko::Dicom::Dataset& dataset);

CString GetModality(const Ko::Dicom::Dataset& dataset);
BOOL IsModality(const Ko::Dicom::Dataset& dataset, const char* modality);
CString GetSopClassUid(const Ko::Dicom::Dataset& dataset);
BOOL IsSopClass(const Ko::Dicom::Dataset& dataset, const char* uid);
CString GetExamDescription(const Ko::Dicom::Dataset& dataset);
int CompareDicomText(const Ko::Dicom::Dataset& first, const Ko::Dicom::Dataset& second, uint32_t tag, BOOL exact);
int CompareDicomTextIfPresent(const Ko::Dicom::Dataset& first, const Ko::Dicom::Dataset& second, uint32_t tag,
                              BOOL exact);
BOOL NormalisePatientName(const Ko::Dicom::Dataset& dataset);
BOOL UppercaseText(CString& text);

BOOL CopyDicomElement(const Ko::Dicom::Dataset& source, const Ko::Dicom::Dataset& target, uint32_t tag);
void MergeDicomText(const Ko::Dicom::Dataset& source, const Ko::Dicom::Dataset& target, uint32_t tag,
                    const char* separator);
void MergeDicomText(const Ko::Dicom::Dataset& source, const Ko::Dicom::Dataset& target,
                    const std::vector<uint32_t>& tags, const char* separator);
BOOL ChangePatientId(const Ko::Dicom::Dataset& dataset, const char* newId);
BOOL AddModalitiesInStudy(const Ko::Dicom::Dataset& dataset, const char* text, BOOL create, BOOL sort);
// The same with the text's codes split already (as AddModalitiesInStudy
// splits them, empty codes skipped): the codes of several texts go in at
// once as they would one text after the other.
BOOL AddModalityCodesInStudy(const Ko::Dicom::Dataset& dataset, const CStringArray& codes, BOOL create, BOOL sort);
// The codes of a modality text, as AddModalitiesInStudy takes them.
void SplitModalityCodes(const char* text, CStringArray& codes);
Ko::Dicom::Dataset AddSequenceItem(const Ko::Dicom::Dataset& dataset, uint32_t tag);
// Maximum 0: no limit; 1 to 9 are refused.
BOOL ShortenTextValues(const Ko::Dicom::Dataset& dataset, uint32_t tag, int maximumLength);

CString NewMediaFileName(const char* folder, const Ko::Dicom::Dataset& dataset);
// The numbers a run of new media file names in one folder has reached, per
// prefix: each name is looked for from there on, since the run's own files
// hold the numbers below it.
using MediaFileNumbers = std::map<std::string, unsigned long>;
CString NewMediaFileName(const char* folder, const Ko::Dicom::Dataset& dataset, MediaFileNumbers& numbers);

BOOL IsStorageCommitmentSuccess(const Ko::Dicom::Dataset& report);
CString GetCommitmentFailureText(const Ko::Dicom::Dataset& report);
