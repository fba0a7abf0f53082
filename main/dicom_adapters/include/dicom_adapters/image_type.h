// Image Type (0008,0008) and the program's own elements of group C000: the
// original/derived and ghost/retake markers, retake reasons, annotation
// labels, calibration and the stamp marker.
#pragma once

#include <cstdint>
#include <memory>

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

void ClassifyImageTypeTerm(const char* term, CString& value1, CString& value2, CStringArray& extraTerms);
BOOL ParseImageType(const Ko::Dicom::Dataset& dataset, CString& value1, CString& value2, CString& value3,
                    CStringArray& extraTerms);
BOOL ImageTypeMatches(const Ko::Dicom::Dataset& dataset, const char* value1, const char* value2, const char* value3,
                      const char* extraTerm);
BOOL HasOriginalOrDerivedImageType(const Ko::Dicom::Dataset& dataset);
BOOL HasPrimaryOrSecondaryImageType(const Ko::Dicom::Dataset& dataset);
BOOL IsImageOriginal(const Ko::Dicom::Dataset& dataset);
BOOL IsImageDerived(const Ko::Dicom::Dataset& dataset);
BOOL IsImagePrimary(const Ko::Dicom::Dataset& dataset);
BOOL IsImageGhosted(const Ko::Dicom::Dataset& dataset);
BOOL IsImageRetaken(const Ko::Dicom::Dataset& dataset);

BOOL WriteImageType(const Ko::Dicom::Dataset& dataset, const char* value1, const char* value2, const char* value3,
                    const CStringArray& extraTerms);
// Null values and a null array keep what the image has.
BOOL SetImageType(const Ko::Dicom::Dataset& dataset, const char* value1, const char* value2, const char* value3,
                  const CStringArray* extraTerms);
BOOL SetImageDerived(const Ko::Dicom::Dataset& dataset);
BOOL SetImageGhosted(const Ko::Dicom::Dataset& dataset);
BOOL SetImageRetaken(const Ko::Dicom::Dataset& dataset);
BOOL SetImageTypeTerm(const Ko::Dicom::Dataset& dataset, const char* term);
BOOL SetRetakenReason(const Ko::Dicom::Dataset& dataset, const char* reason, BOOL asSeparateValue);

BOOL HasImageLabelData(const Ko::Dicom::Dataset& dataset);
std::unique_ptr<BYTE[]> GetImageLabelData(const Ko::Dicom::Dataset& dataset, UINT& length);
BOOL SetImageLabelData(const Ko::Dicom::Dataset& dataset, const void* data, UINT length);
BOOL HasImageCalibrationScale(const Ko::Dicom::Dataset& dataset);
double GetImageCalibrationScale(const Ko::Dicom::Dataset& dataset);
BOOL SetImageCalibrationScale(const Ko::Dicom::Dataset& dataset, double scale);
// TRUE when the image held a calibration element and no longer does.
BOOL RemoveImageCalibrationScale(const Ko::Dicom::Dataset& dataset);
BOOL IsStampOrThumbnail(const Ko::Dicom::Dataset& dataset);
BOOL SetStampOrThumbnail(const Ko::Dicom::Dataset& dataset, BYTE flag);
// Program elements go at every depth; sequences stay and lose theirs.
void RemoveProgramGroupElements(const Ko::Dicom::Dataset& dataset);
