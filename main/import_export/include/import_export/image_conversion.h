// CONVERT: one image file to a JPEG (a DICOM file's first frame, with its
// dataset as XML beside the JPEG), or copied as it is when it already is a
// JPEG of the asked quality and no size is asked for. The result goes in
// under a temporary name in the target's folder and is renamed over the
// target only when whole, so a failed conversion leaves an old target as it
// was. The source is never changed.
#pragma once

#include "platform/afx.h"

class COIPImage;

namespace qm::import_export {

// width and height both non-zero fit the image into that box; a quality
// outside 1..100 is 100. FALSE with the reason in OSPLastError.
BOOL CopyOrConvertImageFile(const char* source, const char* target, int width, int height, int quality);

// The image, fitted into width x height when both are non-zero (unscaled
// when fitting fails), written as a JPEG.
BOOL SaveJpegFile(const char* target, COIPImage* image, int width, int height, int quality);

}  // namespace qm::import_export
