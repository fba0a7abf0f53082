// A dataset's pixel data as image objects: frames read the right way up with
// their resolution, images and bitmaps stored as new pixel data, frames
// copied and appended between datasets, pixel spacing as dots per inch, the
// window and pixel range of grey images, and small queries on the image.
// A null dataset gives the empty answer without a message; failures leave
// their reason in OSPLastError.
#pragma once

#include <cstdint>
#include <utility>

#include "Ko/Bitmap.h"
#include "Ko/DicomImage.h"
#include "imaging/image.h"
#include "platform/afx.h"
#include "platform/ole_date_time.h"

// The spacing of an image that states none: 25.4 / 150 mm, 150 dots per
// inch, a resolution of the order of an x-ray sensor's, so that a measurement
// reads a length of the order of the anatomy (the reverse, 150 / 25.4 mm, is
// 4 dots per inch and made a 160-pixel line a metre long).
constexpr double kDefaultPixelSpacing = 25.4 / 150.0;

UINT GetDatasetFrameCount(const Ko::Dicom::Dataset& dataset);
BOOL IsMultiFrameDataset(const Ko::Dicom::Dataset& dataset);
BOOL IsGrayscaleDatasetImage(const Ko::Dicom::Dataset& dataset);
Ko::Dicom::PresentationState GetDatasetPresentationState(const Ko::Dicom::Dataset& dataset);
UINT GetDatasetBitsPerPixel(const Ko::Dicom::Dataset& dataset);
// Bits per pixel of a pixel format (0 for one this program does not name).
UINT GetPixelFormatBitsPerPixel(unsigned long format);
// "None" without an image.
CString GetDatasetPixelFormatName(const Ko::Dicom::Dataset& dataset);
// Columns and Rows when both are set, else the size of decoded frame 0.
BOOL GetDatasetImageSize(const Ko::Dicom::Dataset& dataset, UINT& width, UINT& height);
std::pair<UINT, UINT> GetDatasetImageSizePair(const Ko::Dicom::Dataset& dataset);
BOOL IsDatasetImageLandscape(const Ko::Dicom::Dataset& dataset);

// A new 8- or 24-bit image of the frame, the right way up, with the
// resolution of the pixel spacing; null with OSPLastError on failure.
COIPImage* GetDatasetFrameImage(const Ko::Dicom::Dataset& dataset, UINT frame, BOOL applyPresentation,
                                UINT presentationFlags);
COIPImage* GetDatasetImage(const Ko::Dicom::Dataset& dataset, BOOL applyPresentation, UINT presentationFlags);
// Replaces all frames by the bitmap under the encodable form of the UID and
// sets the pixel value range (and the full-range window when asked).
BOOL SetDatasetBitmap(const Ko::Dicom::Dataset& dataset, const Ko::Bitmap& bitmap, const char* transferSyntax,
                      BOOL resetWindow);
BOOL SetDatasetBitmapKeepEncoding(const Ko::Dicom::Dataset& dataset, const Ko::Bitmap& bitmap, BOOL resetWindow);
BOOL SetDatasetImage(const Ko::Dicom::Dataset& dataset, const COIPImage* image, const char* transferSyntax,
                     BOOL resetWindow);
BOOL CopyFrameToDataset(const Ko::Dicom::Dataset& source, const Ko::Dicom::Dataset& target, UINT frame,
                        const char* transferSyntax, BOOL resetWindow);
BOOL AppendFrameToDataset(const Ko::Dicom::Dataset& source, const Ko::Dicom::Dataset& target, UINT frame,
                          BOOL asEncodedBytes);

// Spacing values that are not finite numbers above 0 count as 0; the dots
// per inch are limited to the 32-bit range.
BOOL ReadPixelSpacingPair(const Ko::Dicom::Dataset& dataset, uint32_t tag, double& rowSpacing,
                          double& columnSpacing);
BOOL GetPixelSpacingMillimetres(const Ko::Dicom::Dataset& dataset, double& columnSpacing, double& rowSpacing);
BOOL GetPixelSpacing(const Ko::Dicom::Dataset& dataset, long& dpiX, long& dpiY);
// 25.4 / spacing + 0.5 truncated, 0 for spacing 0 (GetPixelSpacing's rule).
long SpacingToDpi(double spacing);
// 1000 / spacing pixels per metre in dots per inch, 1 for spacing 0 (the
// resolution given to a decoded frame).
long SpacingToFrameResolution(double spacing);
BOOL SetPixelSpacingFromDpi(const Ko::Dicom::Dataset& dataset, long dpiX, long dpiY);
BOOL IsWindowOutOfRange(const Ko::Dicom::Dataset& dataset);
BOOL ResetWindowToFullRange(const Ko::Dicom::Dataset& dataset);
BOOL SetPixelValueRange(const Ko::Dicom::Dataset& dataset);
BOOL SetPresentationLutIdentity(const Ko::Dicom::Dataset& dataset);

BOOL IsDatasetModality(const Ko::Dicom::Dataset& dataset, const char* modality);
CString GetStudyInstanceUid(const Ko::Dicom::Dataset& dataset);
CString GetSeriesInstanceUid(const Ko::Dicom::Dataset& dataset);
BOOL PatientKeysMatch(BOOL strict, const char* referenceId, const char* referenceName, DATE referenceBirthDate,
                      const char* id, const char* name, DATE birthDate);
// -1, 0 or 1: study date-time, image date-time, then Instance Number.
int CompareImageDatasets(const Ko::Dicom::Dataset& a, const Ko::Dicom::Dataset& b);
// What CompareImageDatasets compares of one dataset, read once, for a sort
// that compares each dataset many times.
struct ImageDatasetOrder {
    DATE study = 0;
    DATE image = 0;
    long instanceNumber = 0;
};
ImageDatasetOrder GetImageDatasetOrder(const Ko::Dicom::Dataset& dataset);
// As CompareImageDatasets over the datasets the orders were read from.
int CompareImageDatasetOrders(const ImageDatasetOrder& a, const ImageDatasetOrder& b);
