// Multi-frame datasets and series of single-frame datasets: the split of a
// multi-frame dataset into single-frame files or datasets, and the assembly
// of retrieved single-frame CT series into one volume in the wrapper list.
// Failures leave their reason in OSPLastError.
#pragma once

#include "Ko/DicomDataset.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "platform/afx.h"
#include "platform/collections.h"
#include "utility/status_model.h"

using CKoDicomDatasetArray = CArray<Ko::Dicom::Dataset>;

// Files "<folder>/<prefix>0001.<extension>" on (no dot without an
// extension); files written before a failure stay. Each frame gets the
// source's UID with ".<n>" (a new UID when that would pass 64 characters),
// Instance Number n, and a z or slice location stepped by the thickness.
BOOL SplitMultiFrameDataset(const Ko::Dicom::Dataset& source, const char* folder, const char* prefix,
                            const char* extension, OSPPositionCallback progress, BOOL increasePosition,
                            int32_t compressionKind);
// The array's size afterwards; 0 on failure.
INT_PTR SplitMultiFrameDatasetToArray(const Ko::Dicom::Dataset& source, CKoDicomDatasetArray& datasets,
                                      OSPPositionCallback progress, BOOL increasePosition, int32_t compressionKind);
void SortDatasetsByInstanceNumber(CKoDicomDatasetArray& datasets, BOOL descending);
double GetSliceSpacing(const CKoDicomDatasetArray& datasets);
void ReverseDatasetArray(CKoDicomDatasetArray& datasets);
// Instance numbers 1, 2, 3 ... without gaps.
BOOL CheckInstanceSequence(const CKoDicomDatasetArray& datasets);
// The target becomes a copy of the first slice (in rising position) with the
// frames of the others appended. Fails, with the reason, unless every slice
// has one frame and the first slice's size, samples, bits, pixel
// representation, photometric interpretation and transfer syntax.
BOOL MergeDatasetsToMultiFrame(CKoDicomDatasetArray& datasets, Ko::Dicom::Dataset& target,
                               OSPPositionCallback progress);
Ko::Dicom::Dataset BuildMultiFrameDataset(CKoDicomDatasetArray& datasets, OSPPositionCallback progress);
BOOL HasSingleFrameCT(const CKoDicomImageWrapperList& list);
CKoDicomImageWrapper* FindSingleFrameCT(const CKoDicomImageWrapperList& list);
// 1 when a series was assembled and none failed, 0 with nothing to do, -1
// when a series failed (one line per failed series in OSPLastError). Every
// single-frame CT series leaves the list; assembled ones come back as one
// wrapper.
int LoadCTSeries(CKoDicomImageWrapperList& list, OSPPositionCallback progress);
