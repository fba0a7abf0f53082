// Preparing and writing exported images: a copy of the shown image with the
// active real-time filter, the selected section and the resize box of the
// export settings applied, written as JPEG (quality 100), TIFF, BMP or as a
// DICOM object derived from the source (new SOP Instance UID, the source in
// its Source Image Sequence), optionally with the dataset as an XML file
// "<export path>_XML_DICOM_Info" beside it. Whole CT objects are written
// unchanged or split into single-frame files.
//
// Every file goes in under a temporary name beside its target and takes the
// target's name only when complete. The source image, the wrapper and its
// dataset are never changed. Failures leave a translated reason in
// OSPLastError; only PrepareImageForExport shows its messages itself.
#pragma once

#include <cstdint>

#include "platform/afx.h"

class CKoDicomImageWrapper;
class COIPImage;

namespace qm::import_export {

// A new image owned by the caller, or null after a warning was shown. An
// empty rectangle never crops.
COIPImage* PrepareImageForExport(const COIPImage* image, CKoDicomImageWrapper* wrapper, const RECT& selection,
                                 BOOL applyRealTimeFilter);
// In the format of ExportImageFormat.
BOOL SaveExportImage(const COIPImage* prepared, CKoDicomImageWrapper* wrapper, const char* path);
// The wrapper's object itself, re-encoded with ExportDicomCompression (the
// SOP Instance UID stays); split into "<name>0001.<ext>" ... when
// ExportSplitMultiFrameCT is on. Only the DICOM formats are accepted.
// splitFrames off keeps a multi-frame object in one file whatever the
// split setting says (it names CT objects only).
BOOL SaveExportDataset(CKoDicomImageWrapper* wrapper, const char* path, BOOL splitFrames = TRUE);
// The Bits Stored of a one-sample image deeper than the 8 bits an exported
// picture keeps; 0 for an 8-bit, colour or unreadable image.
uint32_t DeepStoredBits(const CKoDicomImageWrapper* wrapper);
// Whether the export settings change an image's pixels on the way out
// (resizing to a box of at least 50 x 50, an active real-time filter with
// filtered exports on); a DICOM export then writes a derived 8-bit copy.
bool ExportSettingsChangePixels();
// A plain file for another program: frame 0 as JPEG, TIFF or BMP, or the
// dataset unchanged for the DICOM codes.
BOOL SaveImageFileOfWrapper(const char* path, CKoDicomImageWrapper* wrapper, int32_t format);
// The format code a file name's extension stands for (JPEG for any other).
int32_t GetExportFormatForPath(const char* path);

}  // namespace qm::import_export
