// Pixels between the shared library's bitmaps (top-down rows without
// padding) and the image library's images (bottom-up DIB rows padded to four
// bytes, blue-green-red; 16-bit grey samples), and the significant bits of a
// grey DICOM image.
#pragma once

#include "Ko/Bitmap.h"
#include "Ko/DicomImage.h"
#include "imaging/image.h"
#include "imaging/image_pair.h"
#include "platform/afx.h"

// An 8-bit grey-palette image becomes "Grayscale(8)", every other image (24,
// 8-bit colour, 1 bit) an "RGB" bitmap; reverse rows puts the image's bottom
// row last. Null for a null image; null with OSPLastError when the bitmap or
// the 24-bit copy cannot be made.
Ko::Bitmap CreateBitmapFromImage(const COIPImage* image, BOOL reverseRows);
// Grey bitmaps of more than 8 bits become a 16-bit image, other grey ones an
// 8-bit image with the grey palette, colour ones a 24-bit image. Rows are
// copied in the bitmap's order, so the picture arrives upside down.
BOOL ConvertBitmapToImages(const Ko::Bitmap& bitmap, COIPImagePair& pair);
// A new 8- or 24-bit image (16-bit grey reduced by the default mapping),
// still upside down unless reverseRows turns it the right way up in the
// same pass; null when the bitmap cannot be converted.
COIPImage* CreateImageFromBitmap(const Ko::Bitmap& bitmap, BOOL reverseRows = FALSE);
// 8, 16, 24 ... by pixel format; for 16-bit grey the highest bit used in
// frame 0 (1 to 16; 16 when the frame cannot be decoded); 0 for no image.
int GetImageSignificantBits(const Ko::Dicom::Image& image);
