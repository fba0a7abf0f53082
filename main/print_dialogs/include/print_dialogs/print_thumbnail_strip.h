// The strip of check-boxed thumbnails the list print dialogs (Windows and
// DICOM) show: filled from the image list's frames, the checks copied back
// into the frames' selection, and emptied when the dialog closes.
#pragma once

#include <cstdint>
#include <vector>

#include "dicom_adapters/image_wrapper_list.h"
#include "imaging_ui/thumbnail_ctrl.h"

// One column of the configured number of rows, several checks allowed.
void ConfigurePrintThumbnails(COIPThumbnailCtrl& strip);
// Every decoded frame of the list gets a thumbnail, checked when its frame
// is selected; with none selected every thumbnail is checked.
void FillPrintThumbnails(COIPThumbnailCtrl& strip, CKoDicomImageWrapperList* images,
                         CKoDicomImageWrapperFrameArray& frames);
int CountCheckedThumbnails(COIPThumbnailCtrl& strip);
// The frame of a thumbnail, or nothing for a thumbnail without one.
const _KoDicomImageWrapperImageConGlob* ThumbnailFrame(COIPThumbnailCtrl& strip, int index,
                                                       const CKoDicomImageWrapperFrameArray& frames);
// The frame keys of the checked thumbnails, in strip order.
std::vector<uint64_t> CheckedThumbnailFrameKeys(COIPThumbnailCtrl& strip, const CKoDicomImageWrapperFrameArray& frames);
void CopyThumbnailChecksToSelection(COIPThumbnailCtrl& strip, const CKoDicomImageWrapperFrameArray& frames);
// The loader stopped and the strip emptied before the frames it shows go.
void ReleasePrintThumbnails(COIPThumbnailCtrl& strip, CKoDicomImageWrapperList* images);
