/*
 * Reads an image's standing from its image type, where ghosted outranks retaken and normal means
 * neither, and writes a chosen standing back to it.
 */
#include "pages/image_standing.h"

#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_type.h"

BOOL IsGhostedImage(const Ko::Dicom::Dataset& dataset)
{
    return !HasPrimaryOrSecondaryImageType(dataset) || IsImageGhosted(dataset);
}

// Looks at the term alone: an image both ghosted and retaken gives TRUE here but FALSE in
// IsRetakenImage.
BOOL HasRetakenTerm(const Ko::Dicom::Dataset& dataset) { return IsImageRetaken(dataset); }

BOOL IsRetakenImage(const Ko::Dicom::Dataset& dataset) { return !IsGhostedImage(dataset) && IsImageRetaken(dataset); }

BOOL IsNormalImage(const Ko::Dicom::Dataset& dataset) { return !IsGhostedImage(dataset) && !IsImageRetaken(dataset); }

// Derived means that a Referenced SOP Instance UID (0008,1155) is present.
BOOL IsDerivedImage(const Ko::Dicom::Dataset& dataset) { return !GetDicomString(dataset, 0x00081155).IsEmpty(); }

BOOL WriteImageStanding(const Ko::Dicom::Dataset& dataset, ImageStanding standing)
{
    CString value1, value2, value3;
    CStringArray extra;
    ParseImageType(dataset, value1, value2, value3, extra);
    if (value1.IsEmpty())
        value1 = "ORIGINAL";
    // Any other second value would make IsGhostedImage report ghosted even after Normal was
    // written.
    if (value2.CompareNoCase("PRIMARY") != 0 && value2.CompareNoCase("SECONDARY") != 0)
        value2 = "PRIMARY";
    CStringArray terms;
    // The parsed extra terms are dropped; Normal writes one empty term.
    terms.Add(standing == ImageStanding::Ghosted ? "GHOSTED" : standing == ImageStanding::Retaken ? "RETAKEN" : "");
    return WriteImageType(dataset, value1, value2, value3, terms);
}
