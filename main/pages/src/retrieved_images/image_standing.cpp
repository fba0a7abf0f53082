#include "pages/image_standing.h"

#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_type.h"

BOOL IsGhostedImage(const Ko::Dicom::Dataset& dataset)
{
    return !HasPrimaryOrSecondaryImageType(dataset) || IsImageGhosted(dataset);
}

BOOL HasRetakenTerm(const Ko::Dicom::Dataset& dataset) { return IsImageRetaken(dataset); }

BOOL IsRetakenImage(const Ko::Dicom::Dataset& dataset) { return !IsGhostedImage(dataset) && IsImageRetaken(dataset); }

BOOL IsNormalImage(const Ko::Dicom::Dataset& dataset) { return !IsGhostedImage(dataset) && !IsImageRetaken(dataset); }

BOOL IsDerivedImage(const Ko::Dicom::Dataset& dataset) { return !GetDicomString(dataset, 0x00081155).IsEmpty(); }
