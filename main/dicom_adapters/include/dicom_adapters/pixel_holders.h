// The dataset, bitmap and effect operations of the shared library's holders
// that its client header does not offer, in the form this program relies on.
#pragma once

#include <cstdint>

#include "Ko/Bitmap.h"
#include "Ko/DicomImage.h"
#include "platform/afx.h"

// New pixel data of one empty frame under the transfer syntax: (0002,0010)
// is set first and put back when no image results.
Ko::Dicom::Image CreateDatasetImage(const Ko::Dicom::Dataset& dataset, const char* transferSyntax, UINT width,
                                    UINT height, Ko::PixelFormat format, double dpiX, double dpiY);
// Re-encodes the image (success only for a result of exactly 0); without an
// image only (0002,0010) is set.
BOOL SetDatasetTransferSyntax(const Ko::Dicom::Dataset& dataset, const char* uid);
// Bytes of one bitmap row: width × channels × bits per channel / 8.
uint64_t GetBitmapRowBytes(UINT width, Ko::PixelFormat format);
uint64_t GetBitmapDataSize(const Ko::Bitmap& bitmap);
// A new bitmap from width, height, format, resolution and pixel memory.
Ko::Bitmap CopyBitmap(const Ko::Bitmap& bitmap);
Ko::Bitmap CreateBitmapFromPixels(UINT width, UINT height, Ko::PixelFormat format, double dpiX, double dpiY,
                                  const void* pixels, uint64_t length);

// The process-wide effect operations; each gives null (the error recorded)
// on failure. Invert works in place.
BOOL InvertBitmap(const Ko::Bitmap& bitmap, float maximum);
Ko::Bitmap RotateBitmap(const Ko::Bitmap& bitmap, int degrees);
Ko::Bitmap FlipBitmapHorizontal(const Ko::Bitmap& bitmap);
Ko::Bitmap FlipBitmapVertical(const Ko::Bitmap& bitmap);
Ko::Bitmap ResizeBitmap(const Ko::Bitmap& bitmap, UINT width, UINT height);
