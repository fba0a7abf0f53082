// What a retrieve's answer must say when not every image it asked for has
// arrived: an image-level retrieve names its instances, so each one missing
// is named; at any level the server's final response counts the
// sub-operations it completed, failed and warned of, and those must agree
// with the images received. A warning status ("one or more failures") is no
// success for the images that failed.
#pragma once

#include <vector>

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

// Empty when everything the identifier asked for arrived; otherwise the
// translated text naming what did not. `finalResponse` may be empty (no
// counts to go by); `arrived` are the instances received for this retrieve.
CString DescribeMissingImages(const Ko::Dicom::Dataset& identifier, const Ko::Dicom::Dataset& finalResponse,
                              const std::vector<Ko::Dicom::Dataset>& arrived);
